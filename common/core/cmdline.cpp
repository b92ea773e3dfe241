/*
 * Joins separate arguments into one command line that the standard Windows parser splits back into
 * the same list, quoting only where needed and separating arguments with one space.
 */
#include "cmdline.hpp"

namespace nivra {

std::string quoteArgument(std::string_view arg) {
    // An empty argument falls through here and comes out as "".
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos)
        return std::string(arg);
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only in front of a quote: there they are doubled.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    // Trailing backslashes come right before the closing quote, so they are doubled: `a b\`
    // becomes `"a b\\"`.
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

std::string joinCommandLine(const std::vector<std::string>& args) {
    std::string line;
    for (const auto& arg : args) {
        if (!line.empty()) line += ' ';
        line += quoteArgument(arg);
    }
    return line;
}

}  // namespace nivra
