#pragma once
// Uninstall.exe's own search for the application folder. It differs from the
// updater's findApp on purpose, so it lives here and is called qualified.
#include <string>

namespace nivra::uninstall {

// The folders the updater's findApp tries, in its order, tested for
// bin\nivra.js alone; never empty: the start folder itself when no
// candidate has it.
std::string findApp(const std::string& start);

}  // namespace nivra::uninstall
