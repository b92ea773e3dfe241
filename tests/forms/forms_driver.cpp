/*
 * Finds and drives the controls of another process's window through the window system alone. Each
 * search enumerates the windows anew and turns every child into a Control snapshot with read,
 * which takes the class, text, visibility, enabled state and screen rectangle. The kind comes only
 * from the class name, matched as a dotted segment in any letter case. The wait helpers poll at
 * fixed intervals until a deadline, so a snapshot is never carried from one poll to the next.
 * click posts its message and returns at once, while typeInto sends and waits for an answer within
 * a bounded time.
 */
#include "forms_driver.hpp"

#include <algorithm>
#include <cstdint>
#include <thread>

#include "core/text.hpp"
#include "gui_bench.hpp"
#include "win/fs.hpp"
#include "win/wide.hpp"

namespace nivra::forms {

namespace {

using namespace std::chrono_literals;

constexpr UINT kMessageTimeout = 5000;  // another process's window answers within this

std::string classOf(HWND window) {
    wchar_t name[256] = {};
    int length = GetClassNameW(window, name, 256);
    // A failed call returns 0, which gives an empty name.
    return narrow(std::wstring(name, length > 0 ? length : 0));
}

// Windows Forms names its window classes "WindowsForms10.<system class>.app...";
// The system class part is written in any letter case ("Button", "BUTTON").
Kind kindOf(const std::string& className) {
    // Dots at both ends let a part match even at the start or end of the name; for example,
    // "Button" becomes ".button." and matches ".button.".
    const std::string name = "." + toLower(className) + ".";
    auto has = [&](const char* part) { return name.find(part) != std::string::npos; };
    if (has(".button.")) return Kind::Button;  // check boxes too: flat ones are owner-drawn
    if (has(".edit.")) return Kind::Edit;
    if (has(".static.")) return Kind::Label;
    return Kind::Other;
}

Control read(HWND window) {
    Control control;
    control.window = window;
    control.className = classOf(window);
    control.kind = kindOf(control.className);
    control.text = textOf(window);
    control.visible = IsWindowVisible(window) != FALSE;
    control.enabled = IsWindowEnabled(window) != FALSE;
    GetWindowRect(window, &control.bounds);
    return control;
}

struct TopSearch {
    std::wstring title;
    DWORD processId;
    HWND found = nullptr;
};

BOOL CALLBACK matchTop(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<TopSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // A processId of 0 accepts windows of every process.
    if (search->processId && owner != search->processId) return TRUE;
    if (!IsWindowVisible(window)) return TRUE;
    // The whole title must match exactly, compared in UTF-16.
    if (wide(textOf(window)) != search->title) return TRUE;
    search->found = window;
    // Returning FALSE stops EnumWindows at the first match.
    return FALSE;
}

BOOL CALLBACK collect(HWND window, LPARAM data) {
    // Returning TRUE continues the enumeration, so every descendant is collected, not only direct
    // children.
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
    return TRUE;
}

}  // namespace

std::string textOf(HWND window) { return gui::windowText(window); }

std::optional<HWND> waitForWindow(const std::string& title, DWORD processId, milliseconds timeout) {
    // Polls every 200 ms; only sleep time is counted, so the real wait runs longer by the time the
    // searches take.
    for (auto waited = 0ms; waited <= timeout; waited += 200ms) {
        TopSearch search{wide(title), processId};
        EnumWindows(matchTop, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        std::this_thread::sleep_for(200ms);
    }
    return std::nullopt;
}

bool windowGone(HWND window, milliseconds timeout) {
    for (auto waited = 0ms; waited <= timeout; waited += 100ms) {
        // A destroyed window and a hidden one both count as gone.
        if (!IsWindow(window) || !IsWindowVisible(window)) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

std::vector<Control> controlsOf(HWND top) {
    std::vector<HWND> windows;
    EnumChildWindows(top, collect, reinterpret_cast<LPARAM>(&windows));
    std::vector<Control> controls;
    for (HWND window : windows) controls.push_back(read(window));
    return controls;
}

// Only visible controls count; unlike the waitFor overload, a disabled control is still returned.
std::optional<Control> find(HWND top, Kind kind, const std::string& text) {
    for (auto& control : controlsOf(top))
        if (control.kind == kind && control.visible && control.text == text) return control;
    return std::nullopt;
}

std::optional<Control> waitFor(HWND top, const std::function<bool(const Control&)>& test, milliseconds timeout) {
    for (auto waited = 0ms; waited <= timeout; waited += 200ms) {
        for (auto& control : controlsOf(top))
            if (test(control)) return control;
        std::this_thread::sleep_for(200ms);
    }
    return std::nullopt;
}

std::optional<Control> waitFor(HWND top, Kind kind, const std::string& text, milliseconds timeout) {
    // The control must also be enabled, so a greyed-out button keeps the wait going.
    return waitFor(top, [&](const Control& c) { return c.kind == kind && c.visible && c.enabled && c.text == text; },
                   timeout);
}

std::vector<std::string> textsOf(HWND top, Kind kind) {
    std::vector<std::string> texts;
    for (auto& control : controlsOf(top))
        if (control.kind == kind && control.visible) texts.push_back(control.text);
    return texts;
}

bool click(const Control& control) {
    if (!IsWindowVisible(control.window) || !IsWindowEnabled(control.window)) return false;
    // The message is posted, not sent, so the call returns before the button runs its click
    // handling, and a modal window that handling opens does not block the caller.
    return PostMessageW(control.window, BM_CLICK, 0, 0) != FALSE;
}

bool typeInto(const Control& control, const std::string& text) {
    if (!IsWindowVisible(control.window) || !IsWindowEnabled(control.window)) return false;
    std::wstring value = wide(text);
    DWORD_PTR result = 0;
    // Success needs both an answer within kMessageTimeout and TRUE from the control; a hung target
    // ends the call instead of blocking it.
    return SendMessageTimeoutW(control.window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()), SMTO_ABORTIFHUNG,
                               kMessageTimeout, &result) &&
           result == TRUE;
}


}  // namespace nivra::forms
