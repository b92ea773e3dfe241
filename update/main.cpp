// Update.exe: applies an update package to an installed Nivra.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "driver.hpp"
#include "win/host.hpp"
#include "win/wide.hpp"

namespace {

// A fault that no C++ handler catches ends the run like any other
// unexpected failure: work folder removed, "panic" logged, message shown.
LONG WINAPI onFault(EXCEPTION_POINTERS* info) {
    char text[64];
    std::snprintf(text, sizeof text, "exception 0x%08lx",
                  static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode));
    nivra::update::panicOnFault(text);
    ExitProcess(0);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    nivra::restrictDllSearch();
    SetUnhandledExceptionFilter(onFault);
    std::vector<std::string> args;
    for (int i = 1; i < __argc; ++i) args.push_back(nivra::narrow(__wargv[i]));
    nivra::SystemHost host;
    return nivra::update::runUpdater(host, args);
}
