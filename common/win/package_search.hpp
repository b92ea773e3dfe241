#pragma once
// Finding an update package "Nivra-Update-Package-*.zip" by its name.
#include <string>
#include <vector>

namespace nivra {

// Whole-name match, case-sensitive, "*" standing for any run of characters.
bool matchesPattern(const std::string& name, const std::string& pattern);
// The first argument (two-hyphen flags passed over) with the extension
// ".zip" in any case that names an existing file, made absolute.
std::string zipFromArgs(const std::vector<std::string>& args);
// The package with the greatest lower-cased name in the application folder,
// its parent and grandparent, the working folder, Desktop and Downloads.
std::string findZipNear(const std::string& appFolder);

namespace setup {
// The pack folder alone, with the looser second pattern only when the first finds nothing.
std::string findZip(const std::string& packFolder);
}

}  // namespace nivra
