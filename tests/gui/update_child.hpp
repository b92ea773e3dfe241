#pragma once
// Starts the real Update.exe the way a user's session would: its own
// profile, temporary and settings folders, a working folder, arguments.
#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/error.hpp"
#include "win/handle.hpp"

namespace nivra::gui {

// A fresh user profile under the test's temporary folder, named as our
// users' often are: Persian letters, a blank and an apostrophe. Holds
// AppData\Roaming, AppData\Local\Temp, an empty Desktop and Downloads.
// Removed with everything in it when the test ends.
class UserProfile {
public:
    UserProfile();
    ~UserProfile();
    UserProfile(const UserProfile&) = delete;
    UserProfile& operator=(const UserProfile&) = delete;

    const std::string& home() const { return home_; }
    std::string temp() const;
    std::string runLogPath() const;  // %TEMP%\Nivra-Update.log
    // TEMP, TMP, APPDATA, LOCALAPPDATA and USERPROFILE for this profile.
    std::vector<std::pair<std::string, std::string>> environment() const;
    // Makes a folder (with its parents) below the profile; returns its path.
    std::string folder(const std::string& relative) const;

private:
    std::string root_;
    std::string home_;
};

class ChildProcess {
public:
    ChildProcess(Handle process, DWORD id) : process_(std::move(process)), id_(id) {}
    ChildProcess(ChildProcess&&) = default;
    // A child still running when its test ends is killed, so one failed
    // test never leaves a box on the display for the next.
    ~ChildProcess();

    DWORD id() const { return id_; }
    // The exit code, or nothing when the process is still running at the deadline.
    std::optional<DWORD> waitForExit(std::chrono::milliseconds timeout);

private:
    Handle process_;
    DWORD id_;
};

struct ChildLaunch {
    std::string program;
    std::vector<std::string> args;
    std::string workFolder;
    std::vector<std::pair<std::string, std::string>> environment;  // set or replaced
};

// The process, or the error that kept it from starting.
std::optional<ChildProcess> startChild(const ChildLaunch& launch, Error& error);

// A path the build passes as a Linux path, as Wine shows it: the Linux root is drive Z:.
std::string windowsPath(const std::string& given);

// The lines of a run log, CR LF ends removed; empty when it cannot be read.
std::vector<std::string> readLines(const std::string& path);

// A zip archive of stored entries (name, content), written as any tool would.
Error writeStoredZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace nivra::gui
