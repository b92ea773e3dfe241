#pragma once
// Setup.exe's own searches. They differ from the updater's on purpose, so
// they live here under their own names and are called qualified.
#include <string>

namespace nivra::setup {

// The pack folder alone, with the looser second pattern only when the first finds nothing.
std::string findZip(const std::string& packFolder);
// The application folder in the unpacked package: as the updater's
// findAppRoot, but the walk enters every folder, node_modules and .git too.
std::string findAppRoot(const std::string& payload);
// The application folder beside the pack folder: the updater's findApp.
std::string findNearbyApp(const std::string& packFolder);

}  // namespace nivra::setup
