#pragma once
// What the Windows tests share: a fake host with scripted answers, a
// scratch tree under a Persian user name with an apostrophe, environment
// variables set for one test, and small archives made on the spot.
#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "win/host.hpp"

namespace nivra::test {

struct ShownBox {
    std::string text;
    unsigned flags;
};

class FakeHost : public Host {
public:
    std::optional<std::string> exePath;
    std::deque<int> answers;  // for each box in turn; IDNO when none is left
    std::vector<ShownBox> boxes;
    ui::FileDialogResult dialogAnswer{false, "", "The operation completed successfully."};
    std::vector<ui::FileDialogRequest> dialogs;
    std::vector<ProcessSpec> detached, collected;
    std::function<ProcessOutcome(const ProcessSpec&)> onCollect;
    std::function<void(const std::string&)> onBox;
    std::function<void(const ProcessSpec&)> onDetach;
    std::function<void()> onPause;  // at each pause, before it is counted
    Error detachResult;
    int pauses = 0;

    std::optional<std::string> executablePath() override { return exePath; }
    int messageBox(const std::string& text, unsigned flags) override;
    ui::FileDialogResult openFileDialog(const ui::FileDialogRequest& request) override;
    Error startDetached(const ProcessSpec& command) override;
    ProcessOutcome runCollecting(const ProcessSpec& command) override;
    Error runWithOutput(const ProcessSpec& command, void* outputHandle) override;
    void pause(std::chrono::milliseconds) override {
        if (onPause) onPause();
        ++pauses;
    }
};

// Sets environment variables for the life of the object.
class EnvGuard {
public:
    void set(const std::string& name, const std::optional<std::string>& value);
    ~EnvGuard();

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// A fresh folder for one test, removed afterwards.
class ScratchTree {
public:
    ScratchTree();
    ~ScratchTree();
    const std::string& root() const { return root_; }
    std::string operator/(const std::string& relative) const;

private:
    std::string root_;
};

void writeText(const std::string& path, const std::string& text);  // parents made
std::string readText(const std::string& path);
void makeApp(const std::string& folder, const std::string& version);  // package.json + bin\nivra.js

struct ZipItem {
    std::string name;
    std::string data;
    bool folder = false;
    bool badCrc = false;
    std::optional<uint32_t> declaredSize = std::nullopt;  // a size the directory claims instead of the real one
};
std::string makeZip(const std::vector<ZipItem>& items);  // stored entries
std::string sha256Hex(const std::string& bytes);

// Makes `link` a symbolic link to the folder `target`. Under Wine the link
// is made on the Linux side, where Wine shows it as a reparse point, as
// Windows shows a junction. False when links cannot be made here.
bool makeFolderLink(const std::string& target, const std::string& link);

// Every file below `folder` with its content, by relative path; folders
// end in "\\" and have no content. Links are listed, not entered.
std::map<std::string, std::string> treeOf(const std::string& folder);

// The run log's lines without their time stamps.
std::vector<std::string> logLines(const std::string& logPath);

}  // namespace nivra::test
