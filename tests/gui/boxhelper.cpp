// boxhelper.exe: reads and answers the updater's boxes and dialog by hand.
//   boxhelper box    [--pid N] [--timeout MS] [--press ok|yes|no|cancel|ID]
//   boxhelper dialog --title TITLE [--pid N] [--timeout MS] [--open PATH | --cancel]
// Prints what it saw as one JSON object; exit code 0 when the window was
// found (and answered, when asked to), 1 otherwise, 2 on a usage error.
#include <windows.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "gui_bench.hpp"
#include "win/wide.hpp"

namespace {

using nivra::gui::milliseconds;

// Parsed command line: `command` is the first argument, and every later argument is a key in
// `values`.
struct Options {
    std::string command;
    std::map<std::string, std::string> values;  // "--name" -> value ("" for a bare flag)
    // Gives the fallback only when the name never appeared; a name given without a value yields
    // "".
    std::string value(const std::string& name, const std::string& fallback = {}) const {
        auto found = values.find(name);
        return found == values.end() ? fallback : found->second;
    }
    bool has(const std::string& name) const { return values.count(name) != 0; }
};

// Each argument after the command is taken as a name, and the one after it as its value; e.g. "box
// --press yes --pid 42" gives {"--press": "yes", "--pid": "42"}.
Options readOptions(int argc, wchar_t** argv) {
    Options options;
    if (argc > 1) options.command = nivra::narrow(argv[1]);
    for (int i = 2; i < argc; ++i) {
        std::string name = nivra::narrow(argv[i]);
        // "--cancel" never takes a value, so a following argument is read as the next name; any
        // other name takes the next argument, even one starting with "--", and a name in last
        // place gets "".
        bool takesValue = name != "--cancel" && i + 1 < argc;
        options.values[name] = takesValue ? nivra::narrow(argv[++i]) : std::string();
    }
    return options;
}

// ok, cancel, yes and no map to the Win32 button ids; anything else is read by atoi, so "7" gives
// 7 (IDNO) and an unknown word gives 0.
int buttonId(const std::string& name) {
    static const std::map<std::string, int> named = {{"ok", IDOK}, {"cancel", IDCANCEL}, {"yes", IDYES}, {"no", IDNO}};
    auto found = named.find(name);
    return found != named.end() ? found->second : std::atoi(name.c_str());
}

// Writes the report to stdout as JSON with a two-space indent and turns `ok` into the exit code: 0
// for true, 1 for false.
int print(const nlohmann::json& report, bool ok) {
    std::string text = report.dump(2) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return ok ? 0 : 1;
}

// Waits up to `timeout` for a message box of `pid`, which stays 0 unless --pid was given, and
// reports its caption, text, icon name and each button's id and text.
int onBox(const Options& options, DWORD pid, milliseconds timeout) {
    auto box = nivra::gui::waitForMessageBox(pid, timeout);
    if (!box) return print({{"found", false}}, false);
    nlohmann::json buttons = nlohmann::json::array();
    for (const auto& button : box->buttons) buttons.push_back({{"id", button.id}, {"text", button.text}});
    nlohmann::json report = {{"found", true},         {"pid", box->processId}, {"caption", box->caption},
                             {"text", box->text},     {"icon", nivra::gui::iconName(box->icon)},
                             {"buttons", buttons}};
    // Without --press, finding the box is the whole job and the exit code is 0.
    if (!options.has("--press")) return print(report, true);
    // The same timeout bounds both the wait for the box and the press.
    bool pressed = nivra::gui::pressButton(*box, buttonId(options.value("--press")), timeout);
    report["pressed"] = pressed;
    return print(report, pressed);
}

// --title is required; without it the exit code is 2 and nothing is printed.
int onDialog(const Options& options, DWORD pid, milliseconds timeout) {
    if (!options.has("--title")) return 2;
    auto dialog = nivra::gui::waitForFileDialog(options.value("--title"), pid, timeout);
    if (!dialog) return print({{"found", false}}, false);
    nlohmann::json report = {{"found", true}, {"pid", dialog->processId}, {"title", dialog->title},
                             {"filters", dialog->filters}};
    bool answered = true;
    // `answered` keeps the result of the last action run, so when both --open and --cancel are
    // given, the cancel result sets the exit code.
    if (options.has("--open")) answered = report["opened"] = nivra::gui::openPath(*dialog, options.value("--open"), timeout);
    if (options.has("--cancel")) answered = report["canceled"] = nivra::gui::cancelDialog(*dialog, timeout);
    return print(report, answered);
}

}  // namespace

// --pid defaults to 0 and --timeout to 10000 ms; a missing or unknown command prints the usage and
// exits with 2.
int wmain(int argc, wchar_t** argv) {
    Options options = readOptions(argc, argv);
    const DWORD pid = static_cast<DWORD>(std::stoul(options.value("--pid", "0")));
    const milliseconds timeout(std::stoul(options.value("--timeout", "10000")));
    if (options.command == "box") return onBox(options, pid, timeout);
    if (options.command == "dialog") return onDialog(options, pid, timeout);
    std::fputs("usage: boxhelper box [--pid N] [--timeout MS] [--press ok|yes|no|cancel|ID]\n"
               "       boxhelper dialog --title TITLE [--pid N] [--timeout MS] [--open PATH | --cancel]\n",
               stderr);
    return 2;
}
