#pragma once
#include <string_view>

#include "win/host.hpp"

namespace nivra::uninstall {

// What Uninstall.exe carries: its script (UTF-8) and the two faces its window uses.
struct Payload {
    std::string_view script;
    std::string_view regularFont;
    std::string_view boldFont;
};

// The whole run of Uninstall.exe; returns the exit code.
int runUninstall(Host& host, const Payload& payload);

}  // namespace nivra::uninstall
