// A Node.js too old for the application, for the prerequisite screen: it
// answers "-v" with its version and does nothing else.
#include <cstdio>

int wmain() {
    std::fputs("v16.20.2\n", stdout);
    return 0;
}
