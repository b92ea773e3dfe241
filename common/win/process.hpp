#pragma once
// Child processes. A bare program name is looked up on the search path
// (PATH) only: never in the current or the program's own folder, which for
// a download can be a Downloads folder that anyone may have written to.
#include <windows.h>

#include <string>
#include <vector>

#include "core/error.hpp"

namespace nivra {

struct ProcessSpec {
    std::string program;            // a path, or a bare name to look up on PATH
    std::vector<std::string> args;  // after the program name, quoted by the standard rules
    std::string workFolder;         // empty: the caller's own
    bool hiddenWindow = false;
};

struct ProcessOutcome {
    Error error;         // not started, or "exit status N"
    std::string output;  // standard output and error together
};

Error findProgram(const std::string& program, std::string& resolved);
// Starts and lets go: no wait, no handle kept.
Error startDetached(const ProcessSpec& command);
// Starts, collects standard output and error together, waits for the end.
ProcessOutcome runCollecting(const ProcessSpec& command);
// Starts with standard output and error on `output` (the null device when
// it is null) and standard input on the null device, and waits without limit.
Error runWithOutput(const ProcessSpec& command, HANDLE output);

}  // namespace nivra
