#pragma once
// Data carried inside Uninstall.exe, made at build time from
// uninstall/scripts/ and from the Vazirmatn package in uninstall/fonts/.
#include <string_view>

namespace nivra::embedded {
std::string_view uninstallScript();  // UTF-8, as the file held it
std::string_view vazirmatnRegular();
std::string_view vazirmatnBold();
}  // namespace nivra::embedded
