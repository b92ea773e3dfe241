#pragma once
// Finding the application folder: a folder that holds package.json and
// bin\nivra.js. An empty string means that nothing was found.
#include <string>

namespace nivra {

bool appOK(const std::string& folder);
// The start folder, its Nivra subfolder, its parent, the parent's Nivra subfolder.
std::string findApp(const std::string& start);
// The start folder, its Nivra subfolder, then the first application folder in
// a walk of the tree below (node_modules and .git never entered).
std::string findAppRoot(const std::string& start);
// The application folder that the settings file names.
std::string appFromConfig();
std::string settingsFilePath();

namespace setup {
// The same walk, entering every folder.
std::string findAppRoot(const std::string& start);
std::string findNearbyApp(const std::string& start);
}  // namespace setup

namespace uninstall {
// Candidates as findApp, tested for bin\nivra.js alone; never empty: the
// start folder itself when no candidate has it.
std::string findApp(const std::string& start);
}  // namespace uninstall

}  // namespace nivra
