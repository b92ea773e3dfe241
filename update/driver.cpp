#include "driver.hpp"

#include <cstdio>
#include <exception>
#include <optional>

#include "core/format.hpp"
#include "core/text.hpp"
#include "core/version.hpp"
#include "core/winpath.hpp"
#include "messages.hpp"
#include "steps.hpp"
#include "win/env.hpp"
#include "win/fs.hpp"
#include "win/locate.hpp"
#include "win/package_search.hpp"
#include "win/run_lock.hpp"
#include "win/signature_check.hpp"
#include "win/unpack.hpp"

namespace nivra::update {

namespace {

constexpr auto kStopPause = std::chrono::milliseconds(1200);
constexpr const char* kWorkerFlag = "--worker";
constexpr const char* kSourceDirFlag = "--source-dir";

struct Arguments {
    bool worker = false;
    std::string sourceDir;  // trimmed; empty when not given
};

Arguments readArguments(const std::vector<std::string>& args) {
    Arguments parsed;
    bool sourceDirTaken = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == kWorkerFlag) parsed.worker = true;
        if (args[i] == kSourceDirFlag && !sourceDirTaken && i + 1 < args.size()) {
            parsed.sourceDir = trimSpace(args[i + 1]);
            sourceDirTaken = true;
        }
    }
    return parsed;
}

class UpdateRun {
public:
    UpdateRun(Host& host, std::vector<std::string> args)
        : host_(host),
          args_(std::move(args)),
          log_(env::inTempFolder("Nivra-Update.log")),
          workFolder_(env::inTempFolder("Nivra-Update-Work")) {}

    int run();
    void panic(const std::string& failure);

private:
    int fail(const std::string& message) {
        host_.messageBox(message, ui::kErrorBox);
        return 1;
    }
    bool ask(const std::string& question) { return host_.messageBox(question, ui::kQuestionBox) == ui::kIdYes; }

    bool handedToWorker(const Arguments& arguments, const std::string& ownPath);
    std::string locateApplication(const Arguments& arguments, const std::string& ownPath);
    PackageFile locatePackage(const std::string& appFolder);
    std::optional<int> checkAndUnpack(PackageFile package, const std::string& payload);
    std::optional<int> makeWorkFolder();
    int replaceFiles(const std::string& appFolder, const std::string& payloadRoot);
    int lockRun();
    int restoreAndFail(const std::string& appFolder, const char* restoredMessage);
    std::string keepRollback();
    std::string rollback() const { return path::join(workFolder_, "rollback"); }
    std::string keepMarker() const { return path::join(workFolder_, "rollback.keep"); }

    Host& host_;
    std::vector<std::string> args_;
    RunLog log_;
    std::string workFolder_;  // empty when there is no temporary folder
    bool workFolderMade_ = false;
    RunLock lock_;
    PackageFile* heldPackage_ = nullptr;  // while checkAndUnpack holds it, for a fault that skips unwinding
    bool replacing_ = false;              // from the copy's start until the application is whole again
};

bool UpdateRun::handedToWorker(const Arguments& arguments, const std::string& ownPath) {
    if (arguments.worker) return false;
    std::string candidate = findApp(path::parent(ownPath));
    if (candidate.empty()) candidate = appFromConfig();
    if (candidate.empty() || !isUnder(ownPath, candidate)) return false;
    Error err = relaunchWorker(host_, ownPath, candidate, args_);
    if (!err) return true;
    log_.logf("relaunch err=%v — in-process", {err.text()});
    return false;
}

std::string UpdateRun::locateApplication(const Arguments& arguments, const std::string& ownPath) {
    std::string app = arguments.sourceDir;
    if (app.empty()) app = findApp(path::parent(ownPath));
    if (app.empty()) app = appFromConfig();
    if (!appOK(app)) {
        log_.logf("app not found (source-dir=%q exe=%q)", {app, ownPath});
        return {};
    }
    log_.logf("app=%s", {app});
    return app;
}

// The package found, named but not open yet; an empty path when none.
PackageFile UpdateRun::locatePackage(const std::string& appFolder) {
    std::string package = zipFromArgs(args_);
    if (package.empty()) package = findZipNear(appFolder);
    if (package.empty()) package = pickZip(host_, log_);
    if (!package.empty()) log_.logf("zip=%s", {package});
    return PackageFile(package);
}

// From the package's check to the end of its unpacking. The package is
// opened as its check begins and held (readable by others, not writable
// or removable) until this returns, so the bytes checked are the bytes
// unpacked and nothing of ours stays open in the work folder afterwards.
// An exit code, or none to go on.
std::optional<int> UpdateRun::checkAndUnpack(PackageFile package, const std::string& payload) {
    struct Holding {
        PackageFile*& slot;
        ~Holding() { slot = nullptr; }
    } holding{heldPackage_ = &package};
    (void)package.open();  // a package that cannot be opened fails its check, or its unpacking
    if (Error err = verifySHA(log_, package)) {
        if (err == kSignatureRefused) return fail(kSignatureRefusedText);
        if (err == kHashMismatch) return fail(kChecksumMismatchText);
        if (err == kNoChecksum) {
            if (!ask(kNoChecksumQuestion)) return 0;
        } else {
            log_.logf("sha err=%v", {err.text()});
            return fail(kCheckFailedText);
        }
    }
    if (auto code = makeWorkFolder()) return code;

    Unwrapped unwrapped = unwrapPackage(log_, package, workFolder_);
    if (unwrapped.error == kSignatureRefused) return fail(kSignatureRefusedText);
    if (unwrapped.error) {
        log_.logf("unwrap err=%v", {unwrapped.error.text()});
        return fail(kPackageInvalidText);
    }
    if (!unwrapped.note.empty()) log_.logf("%s", {unwrapped.note});

    if (fs::makeDirs(payload)) return fail(kTempFolderFailedText);
    if (Error err = unzip(package, payload)) {
        log_.logf("unzip err=%v", {err.text()});
        return fail(kUnpackFailedText);
    }
    return std::nullopt;
}

// A fresh work folder. A rollback that a failed restore left behind is the
// only copy of the old files and is moved aside, never removed; a link
// planted where the work folder belongs is removed as a link, never written
// through.
std::optional<int> UpdateRun::makeWorkFolder() {
    if (!fs::linkStatus(workFolder_).link && fs::exists(keepMarker()) && fs::existsDir(rollback()) &&
        keepRollback() == rollback())
        return fail(kTempFolderFailedText);  // it could not be moved aside: nothing is removed
    (void)fs::removeAll(workFolder_);
    if (fs::linkStatus(workFolder_).link || fs::makeDirs(workFolder_)) return fail(kTempFolderFailedText);
    workFolderMade_ = true;
    return std::nullopt;
}

// Moves the rollback snapshot out of the work folder, where the next run
// would remove it. The folder it now lies in; when it cannot be moved, a
// marker keeps the next run from removing it and its place in the work
// folder is returned.
std::string UpdateRun::keepRollback() {
    const LocalTime t = env::localTime();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    const std::string base = path::join(env::tempFolder(), std::string("Nivra-Update-Saved-") + stamp);
    std::string saved = base;
    for (int n = 2; fs::linkStatus(saved).found && n < 100; ++n) saved = base + "-" + std::to_string(n);
    if (!fs::linkStatus(saved).found && !fs::rename(rollback(), saved)) {
        (void)fs::removeFile(keepMarker());
        return saved;
    }
    (void)fs::writeFile(keepMarker(), "");
    return fs::existsDir(rollback()) ? rollback() : std::string();
}

// The snapshot is taken whole or the update stops before the copy, with
// the application as it was; a restore that fails says so, with the folder
// that holds the old files.
int UpdateRun::replaceFiles(const std::string& appFolder, const std::string& payloadRoot) {
    if (Error err = copyTree(host_, appFolder, rollback())) {
        log_.logf("snapshot err=%v", {err.text()});
        log_.logf("no complete snapshot: stopped before the copy, the application is unchanged");
        return fail(kRestoredCloseProgramText);
    }
    replacing_ = true;
    if (Error err = copyTree(host_, payloadRoot, appFolder)) {
        log_.logf("copy err=%v", {err.text()});
        return restoreAndFail(appFolder, kRestoredCloseProgramText);
    }
    if (!appOK(appFolder)) return restoreAndFail(appFolder, kRestoredText);
    replacing_ = false;
    return 0;
}

// One run per work folder. The lock lies beside the work folder and is
// taken by the process that does the work, after the hand-over to the
// worker copy, so the first process never holds what its worker needs.
int UpdateRun::lockRun() {
    if (workFolder_.empty()) return fail(kTempFolderFailedText);
    (void)fs::makeDirs(path::parent(workFolder_));
    switch (lock_.take(workFolder_ + ".lock")) {
        case RunLock::Outcome::Taken: return 0;
        case RunLock::Outcome::Busy:
            log_.logf("another run holds %s", {workFolder_ + ".lock"});
            return fail(kAnotherUpdateRunningText);
        case RunLock::Outcome::Failed: break;
    }
    return fail(kTempFolderFailedText);
}

int UpdateRun::restoreAndFail(const std::string& appFolder, const char* restoredMessage) {
    Error err = restoreTree(host_, rollback(), appFolder);
    replacing_ = false;
    if (!err) return fail(restoredMessage);
    log_.logf("restore err=%v", {err.text()});
    return fail(formatText(kRestoreFailedText, {keepRollback()}));
}

int UpdateRun::run() {
    auto executable = host_.executablePath();
    if (!executable) return fail(kOwnPathUnknownText);
    auto cwd = env::currentFolder();
    const std::string ownPath = cwd ? path::absolute(*executable, *cwd) : *executable;

    const Arguments arguments = readArguments(args_);
    if (handedToWorker(arguments, ownPath)) return 0;
    log_.logf(std::string("Update.exe ") + kProgramVersion + " worker started");
    if (int code = lockRun()) return code;

    const std::string appFolder = locateApplication(arguments, ownPath);
    if (appFolder.empty()) return fail(kAppNotFoundText);

    PackageFile package = locatePackage(appFolder);
    if (package.path().empty()) return fail(kPackageNotFoundText);
    const std::string payload = path::join(workFolder_, "payload");
    if (auto code = checkAndUnpack(std::move(package), payload)) return *code;

    const std::string payloadRoot = findAppRoot(payload);
    // A root the copy would pass over (a folder named Prerequisites, say)
    // would replace nothing and still count as done.
    if (!appOK(payloadRoot) || skipName(path::base(payloadRoot))) {
        log_.logf("payload incomplete under %s", {payload});
        return fail(kPackageInvalidText);
    }

    const std::string installed = readVersion(appFolder), incoming = readVersion(payloadRoot);
    log_.logf("version %s <- %s", {installed, incoming});
    if (incoming.empty()) return fail(kNoIncomingVersionText);
    const bool downgrade = !installed.empty() && cmpVer(installed, incoming) > 0;
    const std::string question = downgrade ? formatText(kDowngradeQuestion, {installed, incoming})
                                           : formatText(kInstallQuestion, {installed.empty() ? "—" : installed, incoming});
    if (!ask(question)) return 0;

    stopNivra(host_, log_);
    host_.pause(kStopPause);
    if (int code = replaceFiles(appFolder, payloadRoot)) return code;

    updateConfigVersion(log_, incoming);
    log_.logf("ok version=%s", {incoming});
    if (ask(formatText(kDoneStartQuestion, {incoming}))) startNivra(host_, log_, appFolder);
    (void)fs::removeAll(workFolder_);
    return 0;
}

// Nothing of ours stays open in the work folder when it is removed; a
// snapshot taken for a copy that did not finish is kept, as the only copy
// of the old files.
void UpdateRun::panic(const std::string& failure) {
    if (heldPackage_) heldPackage_->close();
    if (replacing_) (void)keepRollback();
    if (workFolderMade_) (void)fs::removeAll(workFolder_);
    log_.logf("panic: %v", {failure});
    host_.messageBox(kUnexpectedFailureText, ui::kErrorBox);
}

UpdateRun* activeRun = nullptr;

}  // namespace

void panicOnFault(const std::string& failure) {
    if (activeRun) activeRun->panic(failure);
}

int runUpdater(Host& host, const std::vector<std::string>& args) {
    UpdateRun run(host, args);
    struct Active {
        explicit Active(UpdateRun& run) { activeRun = &run; }
        ~Active() { activeRun = nullptr; }  // a later fault finds no run to end
    } active(run);
    try {
        return run.run();
    } catch (const std::exception& e) {
        run.panic(e.what());
    } catch (...) {
        run.panic("unexpected failure");
    }
    return 0;
}

}  // namespace nivra::update
