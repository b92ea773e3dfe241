#include "core/winpath.hpp"
#include "steps.hpp"
#include "win/env.hpp"
#include "win/fs.hpp"

namespace nivra::update {

bool isUnder(const std::string& p, const std::string& folder) {
    auto cwd = env::currentFolder();
    return path::isUnder(p, folder, cwd.value_or(""));
}

// Copies the running program out of the application folder and starts the
// copy on the same folder, so no file of the folder is held by a running updater.
Error relaunchWorker(Host& host, const std::string& ownPath, const std::string& appFolder,
                     const std::vector<std::string>& args) {
    std::string base = env::get("LOCALAPPDATA");
    if (base.empty()) base = env::get("APPDATA");
    if (base.empty()) return Error::failure("no appdata");
    const std::string folder = path::join(base, "NivraSoft");
    if (Error err = fs::makeDirs(folder)) return err;
    const std::string worker = path::join(folder, "NivraUpdate.exe");
    if (Error err = copyFile(ownPath, worker)) return err;

    std::vector<std::string> workerArgs{"--worker", "--source-dir", appFolder};
    for (const auto& arg : args)
        if (arg != "--worker" && arg != "--source-dir") workerArgs.push_back(arg);
    return host.startDetached({worker, workerArgs, appFolder, false});
}

}  // namespace nivra::update
