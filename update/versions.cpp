#include "core/settings.hpp"
#include "core/winpath.hpp"
#include "steps.hpp"
#include "win/fs.hpp"
#include "win/locate.hpp"

namespace nivra::update {

std::string readVersion(const std::string& folder) {
    std::string text;
    if (fs::readFile(path::join(folder, "package.json"), text)) return {};
    return decodePackageVersion(text);
}

// The settings file is written beside itself, flushed, and renamed over
// the old one, so a crash, a power cut or a full disk mid-write never
// leaves half a file or an empty one.
void updateConfigVersion(const std::string& version) {
    const std::string file = settingsFilePath();
    std::string text;
    if (file.empty() || fs::readFile(file, text)) return;
    auto rewritten = withAppVersion(text, version);
    if (!rewritten) return;
    (void)fs::replaceDurably(file, file + ".tmp", *rewritten);
}

}  // namespace nivra::update
