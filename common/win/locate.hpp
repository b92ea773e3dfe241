#pragma once
// Finding the application folder: a folder that holds package.json and
// bin\nivra.js. An empty string means that nothing was found.
#include <string>
#include <vector>

namespace nivra {

bool appOK(const std::string& folder);
// The start folder, its Nivra subfolder, its parent, the parent's Nivra
// subfolder (the last two only when the start folder has a parent).
std::vector<std::string> nearbyFolders(const std::string& start);
// The first of the nearby folders that passes appOK.
std::string findApp(const std::string& start);
// Whether a walk of the tree enters node_modules and .git folders.
enum class DependencyFolders { Skipped, Entered };
// The start folder, its Nivra subfolder, then the first application folder in
// a walk of the tree below.
std::string findAppRoot(const std::string& start, DependencyFolders dependencies = DependencyFolders::Skipped);
// The application folder that the settings file names.
std::string appFromConfig();
std::string settingsFilePath();

}  // namespace nivra
