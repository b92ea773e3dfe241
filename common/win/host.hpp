#pragma once
// Everything a program shows the user or reaches outside its own process
// with: message boxes, the file-open dialog, child processes and pauses.
// The programs take it as an interface, so tests drive whole flows
// in-process with scripted answers while the file system stays real.
#include <chrono>
#include <optional>
#include <string>

#include "process.hpp"
#include "ui.hpp"

namespace nivra {

class Host {
public:
    virtual ~Host() = default;
    virtual std::optional<std::string> executablePath() = 0;
    virtual int messageBox(const std::string& text, unsigned flags) = 0;
    virtual ui::FileDialogResult openFileDialog(const ui::FileDialogRequest& request) = 0;
    virtual Error startDetached(const ProcessSpec& command) = 0;
    virtual ProcessOutcome runCollecting(const ProcessSpec& command) = 0;
    // Output on the handle (or the null device), input on the null device.
    virtual Error runWithOutput(const ProcessSpec& command, void* outputHandle) = 0;
    virtual void pause(std::chrono::milliseconds duration) = 0;
};

// The host of a real run: the system itself.
class SystemHost final : public Host {
public:
    std::optional<std::string> executablePath() override;
    int messageBox(const std::string& text, unsigned flags) override;
    ui::FileDialogResult openFileDialog(const ui::FileDialogRequest& request) override;
    Error startDetached(const ProcessSpec& command) override;
    ProcessOutcome runCollecting(const ProcessSpec& command) override;
    Error runWithOutput(const ProcessSpec& command, void* outputHandle) override;
    void pause(std::chrono::milliseconds duration) override;
};

// Lets a program load DLLs from the system folder only; call first thing.
void restrictDllSearch();

}  // namespace nivra
