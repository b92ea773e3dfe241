/*
 * Finds the update package in the pack folder, trying the looser name pattern only when the first
 * matches nothing and choosing by greatestName, and finds the application folder through the
 * updater's searches.
 */
#include "search.hpp"

#include <vector>

#include "win/locate.hpp"
#include "win/package_search.hpp"

namespace nivra::setup {

std::string findZip(const std::string& packFolder) {
    std::vector<std::string> matches;
    searchFolder(packFolder, kPackagePattern, matches);
    if (matches.empty()) searchFolder(packFolder, "Nivra-Update-Package*.zip", matches);
    return greatestName(matches);
}

std::string findAppRoot(const std::string& payload) {
    return nivra::findAppRoot(payload, DependencyFolders::Entered);
}

std::string findNearbyApp(const std::string& packFolder) { return nivra::findApp(packFolder); }

}  // namespace nivra::setup
