#include "launcher.hpp"

#include "core/winpath.hpp"
#include "messages.hpp"
#include "search.hpp"
#include "win/env.hpp"
#include "win/fs.hpp"
#include "win/package_file.hpp"
#include "win/run_lock.hpp"
#include "win/run_log.hpp"
#include "win/script_launch.hpp"
#include "win/signature_check.hpp"
#include "win/unpack.hpp"

namespace nivra::setup {

namespace {

class SetupRun {
public:
    SetupRun(Host& host, std::string_view script)
        : host_(host),
          script_(script),
          temp_(env::tempFolder()),
          log_(env::inTempFolder("Nivra-Setup.log")),
          payload_(env::inTempFolder("Nivra-Setup-Payload")) {}

    int run();

private:
    int fail(const char* message) {
        host_.messageBox(message, ui::kErrorBox);
        return 1;
    }
    void note(const std::string& line) const { appendLog(log_, line); }

    bool stageScript(const std::string& packDir);
    enum class Unpacked { Done, Mismatch, Unsigned, NoFolder, Failed };
    Unpacked checkPublisher(PackageFile& file);
    Unpacked unpackPackage(const std::string& package);
    std::string chooseAppFolder(const std::string& package, const std::string& packDir);

    Host& host_;
    std::string_view script_;
    std::string temp_, log_, payload_;
    std::string stagedPath_;
    fs::File stagedHeld_;  // the staged script, kept unchangeable until it has run
    RunLock lock_;         // the payload folder is this run's until the script has ended
};

// The temporary folder first; the pack folder when that cannot be written.
bool SetupRun::stageScript(const std::string& packDir) {
    const std::string stagingDir = path::join(temp_, "Nivra-Setup");
    (void)fs::makeDirs(stagingDir);
    for (const std::string& candidate :
         {path::join(stagingDir, "installer-gui.ps1"), path::join(packDir, "nivra-installer-gui.ps1")}) {
        fs::File held;
        if (!writePS1(candidate, script_, held)) {
            stagedPath_ = candidate;
            stagedHeld_ = std::move(held);
            return true;
        }
    }
    return false;
}

// One open package from its check to the end of unpacking, so the bytes
// that passed are the bytes unpacked.
SetupRun::Unpacked SetupRun::unpackPackage(const std::string& package) {
    PackageFile file(package);
    (void)file.open();  // a package that cannot be opened fails its check or its unpacking
    if (Unpacked refused = checkPublisher(file); refused != Unpacked::Done) return refused;
    if (verifyChecksum(file, MissingChecksum::Accepted, nullptr)) return Unpacked::Mismatch;
    (void)fs::removeAll(payload_);
    if (fs::makeDirs(payload_)) return Unpacked::NoFolder;
    if (Error err = unzip(file, payload_)) {
        note("unzip err=" + err.text());
        return Unpacked::Failed;
    }
    return Unpacked::Done;
}

// Only with the publisher's keys built in: a package without a good
// signature by one of them goes no further.
SetupRun::Unpacked SetupRun::checkPublisher(PackageFile& file) {
    if (publisherKeys().empty()) return Unpacked::Done;
    std::string detail;
    Error err = checkSignature(file, file.path(), publisherKeys(), detail);
    if (!err) {
        note("signature key=" + detail);
        return Unpacked::Done;
    }
    if (err != kSignatureRefused) return Unpacked::Mismatch;  // the package cannot be read: as a failed check
    note("signature refused: " + detail);
    return Unpacked::Unsigned;
}

std::string SetupRun::chooseAppFolder(const std::string& package, const std::string& packDir) {
    std::string found = package.empty() ? "" : setup::findAppRoot(payload_);
    if (found.empty()) found = setup::findNearbyApp(packDir);
    return found.empty() ? packDir : found;
}

int SetupRun::run() {
    auto ownPath = host_.executablePath();
    if (!ownPath || ownPath->empty()) return fail(kOwnPathUnknownText);
    const std::string packDir = path::parent(*ownPath);
    note("pack=" + packDir);
    // Without a temporary folder every path below would land in the working folder.
    if (temp_.empty()) return fail(kTempFolderFailedText);
    // A second Setup.exe would empty the payload the first one's installer
    // is reading. A lock that cannot be made at all (a temporary folder that
    // cannot be written) stops nothing: staging falls back to the pack folder.
    if (lock_.take(payload_ + ".lock") == RunLock::Outcome::Busy) {
        note("busy=" + payload_ + ".lock");
        return fail(kAnotherSetupRunningText);
    }

    if (!stageScript(packDir)) return fail(kScriptNotWrittenText);
    note("ps1=" + stagedPath_);

    const std::string package = setup::findZip(packDir);
    note("zip=" + package);
    if (!package.empty()) {
        switch (unpackPackage(package)) {
            case Unpacked::Mismatch: return fail(kChecksumMismatchText);
            case Unpacked::Unsigned: return fail(kSignatureRefusedText);
            case Unpacked::NoFolder: return fail(kTempFolderFailedText);
            case Unpacked::Failed: return fail(kUnpackFailedText);
            case Unpacked::Done: break;
        }
    }

    const std::string appDir = chooseAppFolder(package, packDir);
    note("app=" + appDir);
    if (package.empty() && !fs::exists(path::join(appDir, "bin\\nivra.js"))) return fail(kNothingToInstallText);

    const std::string powerShell = powerShellPath();
    note("ps=" + powerShell);
    if (Error err = runPS1(host_, {powerShell, stagedPath_, appDir, packDir, log_})) {
        note("run err=" + err.text());
        return fail(kWindowNotOpenedText);
    }
    return 0;
}

}  // namespace

int runSetup(Host& host, std::string_view installerScript) { return SetupRun(host, installerScript).run(); }

}  // namespace nivra::setup
