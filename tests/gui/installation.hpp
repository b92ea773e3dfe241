#pragma once
// A user's machine with Nivra installed, for whole update runs of the real
// Update.exe: the install root with the application, company data and the
// settings file; the update package with its checksum file beside it; the
// stand-in netstat first on the search path; the running application and a
// browser tab connected to it, as real processes.
#include <windows.h>

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "gui_bench.hpp"
#include "update_child.hpp"
#include "win/handle.hpp"

namespace nivra::gui {

// Relative path (backslashes) -> content, for every file below a folder.
using Tree = std::map<std::string, std::string>;

// The files below `folder`; links are neither followed nor listed.
Tree readTree(const std::string& folder);
void writeTree(const std::string& folder, const Tree& files);
// The payload as the copy leaves it: entries with a name the copy skips
// (node_modules, .git, Setup.exe, Prerequisites) and all below them left out.
Tree withoutSkippedNames(const Tree& files);
// What the application folder must hold after a complete update.
Tree afterUpdate(const Tree& installed, const Tree& incoming);
// Files of `tree` whose name ends in ".part".
std::vector<std::string> partFiles(const Tree& tree);

// Where the built programs are; set by the test's main.
struct BuiltPrograms {
    std::string updateExe, netstatExe, portHelperExe;
};
extern BuiltPrograms built;

// A process the test started and does not wait for; killed when the test ends.
class Helper {
public:
    Helper(ChildProcess process, DWORD pid) : process_(std::move(process)), pid_(pid) {}
    DWORD pid() const { return pid_; }
    bool running() { return !process_.waitForExit(std::chrono::milliseconds(0)); }
    bool endsWithin(std::chrono::milliseconds timeout) { return process_.waitForExit(timeout).has_value(); }

private:
    ChildProcess process_;
    DWORD pid_;
};

// Another process found by its number (the worker copy, whose box the test sees).
struct OtherProcess {
    Handle handle;
    DWORD id = 0;
    std::string imagePath() const;
    std::optional<DWORD> waitForExit(std::chrono::milliseconds timeout) const;
    bool kill() const;
};
std::optional<OtherProcess> openProcess(DWORD id);

// True while something accepts connections on 127.0.0.1:8787.
bool portAccepts();

class Installation {
public:
    static constexpr const char* kInstalledVersion = "0.33.0";
    static constexpr const char* kIncomingVersion = "0.34.0";

    Installation();

    const UserProfile& profile() const { return profile_; }
    const std::string& root() const { return root_; }  // ...\NivraSoft
    const std::string& app() const { return app_; }    // ...\NivraSoft\App
    std::string settingsPath() const;
    std::string workFolder() const;  // %TEMP%\Nivra-Update-Work
    std::string packagePath() const { return packagePath_; }
    std::string packageDigest() const { return packageDigest_; }

    // The application as the installer leaves it, with node_modules, .git,
    // the Update.exe the user starts and the launcher that leaves a mark.
    Tree installedApplication(const std::string& version) const;
    // What the package brings: new contents, a new file, a newer Update.exe,
    // its own node_modules and .git (which must never land).
    Tree incomingApplication(const std::string& version) const;
    // The same with `count` more files spread over folders, for a copy that
    // takes a noticeable time.
    static Tree withManyFiles(Tree app, int count, const std::string& version);

    void install(const Tree& application);  // replaces App; writes DBs and settings
    void writeSettings(const std::string& appVersion);
    // The package and its checksum file in the install root, or inside the
    // application folder (write it again after each install()).
    void writePackage(const Tree& payload, bool insideApp = false);

    // "Update.exe" double-clicked in the application folder.
    ChildProcess startUpdateFromApp() const;

    // The running application on port 8787 and a browser tab connected to
    // it; the stand-in netstat names both.
    Helper startListener();
    Helper startClient();

    std::string launcherMark() const;  // what Nivra.vbs wrote, empty before it ran

private:
    Helper startPortHelper(const char* mode, const char* role);

    UserProfile profile_;
    std::string root_, app_, standins_;
    std::string packagePath_, packageDigest_;
    std::map<std::string, std::string> pids_;  // netstat.pids: role -> number
};

}  // namespace nivra::gui
