#pragma once
#include <string_view>

#include "win/host.hpp"

namespace nivra::setup {

// The whole run of Setup.exe with the installer script it carries; returns
// the exit code.
int runSetup(Host& host, std::string_view installerScript);

}  // namespace nivra::setup
