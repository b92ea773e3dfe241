/*
 * Finds the application folder, one holding package.json and bin\nivra.js, in three ways: by
 * testing a few fixed folders near a start folder, by walking the tree below a start folder, or by
 * following the paths stored in the settings file. appOK is the one test that every search
 * applies. findApp tries the nearby folders in order, and findAppRoot tries the start folder and
 * its Nivra subfolder before walking. Each search returns the empty string when nothing is found.
 */
#include "locate.hpp"

#include <functional>
#include <vector>

#include "core/settings.hpp"
#include "core/text.hpp"
#include "core/winpath.hpp"
#include "env.hpp"
#include "fs.hpp"

namespace nivra {

namespace {

bool hasServer(const std::string& folder) { return fs::exists(path::join(folder, "bin", "nivra.js")); }

// Candidates are tried in vector order and the first that passes wins, so callers list them from
// most to least preferred.
std::string firstMatching(const std::vector<std::string>& candidates,
                          const std::function<bool(const std::string&)>& test) {
    for (const auto& candidate : candidates)
        if (test(candidate)) return candidate;
    return {};
}

bool isDependencyFolder(const std::string& name) {
    // Compared in lower case, so "Node_Modules" or ".GIT" is skipped as well.
    std::string lower = toLower(name);
    return lower == "node_modules" || lower == ".git";
}

// Depth first, a folder before its contents, names in byte-wise order, links
// and junctions not entered. Stops at the first folder that passes appOK.
std::string walkForApp(const std::string& folder, DependencyFolders dependencies) {
    // The test is on the folder's own base name, so a start folder that is itself named
    // node_modules yields nothing when dependencies are skipped.
    if (dependencies == DependencyFolders::Skipped && isDependencyFolder(path::base(folder))) return {};
    if (appOK(folder)) return folder;
    std::vector<fs::DirEntry> entries;
    // A folder that cannot be listed ends only its own branch, and the walk goes on with its
    // siblings.
    if (fs::listDir(folder, entries)) return {};
    for (const auto& entry : entries) {
        if (!entry.folder || entry.reparsePoint) continue;
        std::string found = walkForApp(path::join(folder, entry.name), dependencies);
        if (!found.empty()) return found;
    }
    return {};
}

}  // namespace

bool appOK(const std::string& folder) {
    return !folder.empty() && fs::exists(path::join(folder, "package.json")) && hasServer(folder);
}

std::vector<std::string> nearbyFolders(const std::string& start) {
    std::vector<std::string> candidates{start, path::join(start, "Nivra")};
    std::string parentFolder = path::parent(start);
    // At a root such as "C:\" the parent is the folder itself, so only two candidates are
    // returned; "C:\Tools" gives four.
    if (parentFolder != start) {
        candidates.push_back(parentFolder);
        candidates.push_back(path::join(parentFolder, "Nivra"));
    }
    return candidates;
}

std::string findApp(const std::string& start) { return firstMatching(nearbyFolders(start), appOK); }

std::string findAppRoot(const std::string& start, DependencyFolders dependencies) {
    std::string direct = firstMatching({start, path::join(start, "Nivra")}, appOK);
    if (!direct.empty()) return direct;
    // linkStatus looks at the start folder itself, so a start that is a link or junction is
    // refused before any walk.
    fs::Status root = fs::linkStatus(start);
    if (!root.found || !root.folder || root.reparsePoint) return {};
    return walkForApp(start, dependencies);
}

std::string settingsFilePath() {
    // Without APPDATA there is no settings file: a relative path would read
    // whatever lies in the working folder.
    std::string appData = env::get("APPDATA");
    return appData.empty() ? std::string() : path::join(appData, "Nivra", "config.json");
}

std::string appFromConfig() {
    std::string file = settingsFilePath(), text;
    // A missing or unreadable settings file reads as no application.
    if (file.empty() || fs::readFile(file, text)) return {};
    auto paths = decodeConfigPaths(text);
    if (!paths) return {};
    // The stored application folder wins; the App folder under the install root is only the
    // fallback.
    if (appOK(paths->appDir)) return paths->appDir;
    if (!paths->installRoot.empty()) {
        std::string app = path::join(paths->installRoot, "App");
        if (appOK(app)) return app;
    }
    return {};
}

}  // namespace nivra
