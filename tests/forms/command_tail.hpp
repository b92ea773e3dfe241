#pragma once
// The command line after the program's name, as CommandLineToArgvW splits
// it off: a quoted name ends at the next quote, an unquoted one at a blank.
// The rest is given untouched, with its leading blank.
#include <windows.h>

namespace nivra::forms {

inline const wchar_t* argumentsOf(const wchar_t* line) {
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"') ++line;
        if (*line) ++line;
    } else {
        while (*line && *line != L' ' && *line != L'\t') ++line;
    }
    return line;
}

}  // namespace nivra::forms
