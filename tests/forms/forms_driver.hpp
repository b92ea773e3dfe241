#pragma once
// Drives a real Windows Forms window from another process, as a person at
// the screen would: the window found by its title, its controls read back
// through the window system (class, text, visible, enabled, bounds), a
// button pressed, a text box typed into, the screen photographed.
//
// Every Windows Forms control is a window of its own, so the test sees
// exactly what is on the display and changes nothing in the process under
// test: the scripts run as Setup.exe and Uninstall.exe start them, with no
// driver loaded beside them (a driver inside the same PowerShell would need
// another command line), and without UI Automation, which Wine implements
// only in part. A press is BM_CLICK: the button gets the mouse press and
// release on itself and runs its own click handling, as for a real mouse.
#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui_bench.hpp"

namespace nivra::forms {

using std::chrono::milliseconds;

enum class Kind { Button, Edit, Label, Other };  // Button: push buttons and check boxes

struct Control {
    HWND window = nullptr;
    Kind kind = Kind::Other;
    std::string className;
    std::string text;
    bool visible = false;
    bool enabled = false;
    RECT bounds{};  // on the screen
};

// The visible top-level window with this title (of any process when
// processId is 0), or nothing at the deadline.
std::optional<HWND> waitForWindow(const std::string& title, DWORD processId, milliseconds timeout);
bool windowGone(HWND window, milliseconds timeout);

std::string textOf(HWND window);
// Every control below the window, in the window system's order.
std::vector<Control> controlsOf(HWND top);
// The first visible control of that kind whose text is `text`.
std::optional<Control> find(HWND top, Kind kind, const std::string& text);
// Waits until a control of the window satisfies `test`; gives it.
std::optional<Control> waitFor(HWND top, const std::function<bool(const Control&)>& test, milliseconds timeout);
std::optional<Control> waitFor(HWND top, Kind kind, const std::string& text, milliseconds timeout);
// The visible texts of one kind, in the window system's order.
std::vector<std::string> textsOf(HWND top, Kind kind);

// Presses a button or check box as a user would; refused, like a user's
// click, when it is hidden or disabled. Does not wait for what it starts.
bool click(const Control& control);
// Replaces the text of a text box, as typing over it would; the box tells
// its owner of the change.
bool typeInto(const Control& control, const std::string& text);

using gui::savePicture;

}  // namespace nivra::forms
