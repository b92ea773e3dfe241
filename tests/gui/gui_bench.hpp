#pragma once
// Reads and answers the updater's windows from another process, as a person
// at the screen would: the message boxes captioned "نیورا" and the
// file-open dialog. Text is UTF-8 here; UTF-16 stays at the Win32 calls.
#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nivra::gui {

using std::chrono::milliseconds;

constexpr const char* kBoxCaption = "نیورا";

// A window's text through WM_GETTEXT, also of another process's window;
// empty when it does not answer in time.
std::string windowText(HWND window);

enum class BoxIcon { None, Error, Question, Warning, Information, Unknown };
const char* iconName(BoxIcon icon);

struct BoxButton {
    int id = 0;
    std::string text;  // as shown, without the mnemonic's "&"
};

struct MessageBoxView {
    HWND window = nullptr;
    DWORD processId = 0;
    std::string caption;
    std::string text;
    BoxIcon icon = BoxIcon::None;
    std::vector<BoxButton> buttons;  // left to right on the screen
};

// A PNG of the window's area on the screen (the whole screen for nullptr).
bool savePicture(HWND window, const std::string& path);

// From now on every box that waitForMessageBox reads is also photographed
// into the folder, as name() + ".png" (nothing for an empty folder).
void photographBoxes(const std::string& folder, std::function<std::string()> name);

// Waits for a visible top-level dialog captioned "نیورا" of the process
// (any process when processId is 0) and reads it.
std::optional<MessageBoxView> waitForMessageBox(DWORD processId, milliseconds timeout);
// Presses the button with this id and waits until the box has closed.
bool pressButton(const MessageBoxView& box, int buttonId, milliseconds timeout);

struct FileDialogView {
    HWND window = nullptr;
    DWORD processId = 0;
    std::string title;
    std::vector<std::string> filters;  // the file-type list, top to bottom
};

std::optional<FileDialogView> waitForFileDialog(const std::string& title, DWORD processId, milliseconds timeout);
// Types the path into the file-name box, presses Open, waits until the dialog has closed.
bool openPath(const FileDialogView& dialog, const std::string& path, milliseconds timeout);
bool cancelDialog(const FileDialogView& dialog, milliseconds timeout);

// True once no window of the process is a visible dialog any more (used to
// prove that nothing else is shown).
bool processShowsNoDialog(DWORD processId);

}  // namespace nivra::gui
