#include "core/settings.hpp"
#include "core/winpath.hpp"
#include "steps.hpp"
#include "win/fs.hpp"
#include "win/locate.hpp"

namespace nivra::update {

namespace {

// A package.json is a few kilobytes; a larger one is treated as unreadable,
// so a hostile package cannot make the updater hold gigabytes.
constexpr size_t kMaxPackageJson = 1024 * 1024;

}  // namespace

std::string readVersion(const std::string& folder) {
    std::string text;
    if (fs::readFileAtMost(path::join(folder, "package.json"), kMaxPackageJson, text)) return {};
    return decodePackageVersion(text);
}

// The settings file is written beside itself, flushed, and renamed over
// the old one, so a crash, a power cut or a full disk mid-write never
// leaves half a file or an empty one. A file nested too deeply to rewrite
// is left untouched, and the log says why.
void updateConfigVersion(const RunLog& log, const std::string& version) {
    const std::string file = settingsFilePath();
    std::string text;
    if (file.empty() || fs::readFile(file, text)) return;
    Rewrite rewritten = withAppVersion(text, version);
    if (rewritten.tooDeep)
        log.logf("config not rewritten: nested deeper than %s levels", {std::to_string(kMaxSettingsDepth)});
    if (!rewritten.text) return;
    (void)fs::replaceDurably(file, file + ".tmp", *rewritten.text);
}

}  // namespace nivra::update
