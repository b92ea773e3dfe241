#pragma once
#include <string>
#include <vector>

#include "build_version.hpp"
#include "win/host.hpp"

namespace nivra::update {

inline constexpr const char* kProgramVersion = NIVRA_VERSION;

// The whole run of Update.exe; returns the exit code. `args` are the
// arguments after the program name.
int runUpdater(Host& host, const std::vector<std::string>& args);
// For a fault that no C++ handler sees (an access violation): the same end
// as any other unexpected failure of the run in progress.
void panicOnFault(const std::string& failure);

}  // namespace nivra::update
