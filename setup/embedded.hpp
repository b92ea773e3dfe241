#pragma once
// Data carried inside Setup.exe, made at build time from setup/scripts/.
#include <string_view>

namespace nivra::embedded {
std::string_view installerScript();  // UTF-8, as the file held it
}
