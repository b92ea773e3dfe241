/*
 * Finds an update package either among the command-line arguments or by scanning a fixed list of
 * folders for names that match kPackagePattern. findZipNear builds the folder list, passes over
 * folders that are missing or already scanned, collects the matches through searchFolder, and lets
 * greatestName choose one.
 */
#include "package_search.hpp"

#include <set>

#include "core/text.hpp"
#include "core/winpath.hpp"
#include "env.hpp"
#include "fs.hpp"

namespace nivra {

void searchFolder(const std::string& folder, const std::string& pattern, std::vector<std::string>& matches) {
    std::vector<fs::DirEntry> entries;
    // A folder that cannot be listed adds nothing.
    if (fs::listDir(folder, entries)) return;
    for (const auto& entry : entries)
        if (matchesPattern(entry.name, pattern)) matches.push_back(path::join(folder, entry.name));
}

std::string greatestName(const std::vector<std::string>& matches) {
    if (matches.empty()) return {};
    std::string choice = matches.front();
    for (const auto& match : matches)
        if (toLower(path::base(match)) > toLower(path::base(choice))) choice = match;
    return choice;
}

bool matchesPattern(const std::string& name, const std::string& pattern) {
    size_t star = pattern.find('*');
    // Without a star the name must equal the pattern. Only the first star is special, so any later
    // star in the suffix is compared literally.
    if (star == std::string::npos) return name == pattern;
    std::string prefix = pattern.substr(0, star), suffix = pattern.substr(star + 1);
    // The length check stops the prefix and suffix from overlapping: "aba" starts with "ab" and
    // ends with "ba" but is shorter than 4, so it does not match "ab*ba".
    return name.size() >= prefix.size() + suffix.size() && startsWith(name, prefix) && endsWith(name, suffix);
}

std::string zipFromArgs(const std::vector<std::string>& args) {
    for (const auto& arg : args) {
        if (startsWith(arg, "--")) continue;
        if (toLower(path::extension(arg)) != ".zip" || !fs::exists(arg)) continue;
        if (path::isAbsolute(arg)) return path::clean(arg);
        auto cwd = env::currentFolder();
        // When the working folder is unknown, a relative argument is returned as given.
        return cwd ? path::absolute(arg, *cwd) : arg;
    }
    return {};
}

std::string findZipNear(const std::string& appFolder) {
    std::vector<std::string> candidates{appFolder, path::parent(appFolder), path::parent(path::parent(appFolder))};
    if (auto cwd = env::currentFolder()) candidates.push_back(*cwd);
    std::string profile = env::get("USERPROFILE");
    if (!profile.empty()) {
        candidates.push_back(path::join(profile, "Desktop"));
        candidates.push_back(path::join(profile, "Downloads"));
    }
    std::set<std::string> searched;
    std::vector<std::string> matches;
    for (const auto& folder : candidates) {
        if (folder.empty() || !fs::existsDir(folder)) continue;
        // Folders are keyed in lower case, so "C:\Apps" and "c:\apps", or a root that is its own
        // parent, are scanned only once.
        if (!searched.insert(toLower(folder)).second) continue;
        searchFolder(folder, kPackagePattern, matches);
    }
    return greatestName(matches);
}

}  // namespace nivra
