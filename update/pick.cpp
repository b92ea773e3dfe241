/*
 * Lets the user choose the update package in a file-open dialog; a cancel or a failure is logged
 * and gives an empty path.
 */
#include "core/text.hpp"
#include "steps.hpp"
#include "win/fs.hpp"

namespace nivra::update {

std::string pickZip(Host& host, const RunLog& log) {
    ui::FileDialogRequest request;
    request.filters = {"بسته بهروزرسانی (*.zip)", "Nivra-Update-Package-*.zip;*.zip", "همه فایلها (*.*)", "*.*"};
    request.title = "انتخاب بسته بهروزرسانی نیورا";
    request.defaultExtension = "zip";
    ui::FileDialogResult result = host.openFileDialog(request);
    if (!result.accepted) {
        log.logf("pick canceled or failed: %v", {result.failure});
        return {};
    }
    std::string chosen = trimSpace(result.path);
    // The path is trimmed; an empty or missing path returns empty, as a cancel does.
    return !chosen.empty() && fs::exists(chosen) ? chosen : std::string();
}

}  // namespace nivra::update
