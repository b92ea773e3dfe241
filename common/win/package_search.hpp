#pragma once
// Finding an update package "Nivra-Update-Package-*.zip" by its name.
#include <string>
#include <vector>

namespace nivra {

inline constexpr const char* kPackagePattern = "Nivra-Update-Package-*.zip";

// Whole-name match, case-sensitive, "*" standing for any run of characters.
bool matchesPattern(const std::string& name, const std::string& pattern);
// The first argument (two-hyphen flags passed over) with the extension
// ".zip" in any case that names an existing file, made absolute.
std::string zipFromArgs(const std::vector<std::string>& args);
// The package with the greatest lower-cased name in the application folder,
// its parent and grandparent, the working folder, Desktop and Downloads.
std::string findZipNear(const std::string& appFolder);
// Adds the files of one folder whose names match the pattern.
void searchFolder(const std::string& folder, const std::string& pattern, std::vector<std::string>& matches);
// The match with the greatest lower-cased file name; the earlier one on a tie.
std::string greatestName(const std::vector<std::string>& matches);

}  // namespace nivra
