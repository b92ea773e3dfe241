// The whole journey of one user, on the real Windows Forms: the download
// in Downloads, Setup.exe, the prerequisite screen passed with the real
// node.exe, the location screen, the install run with Wine's robocopy, the
// application started and answering on 8787, Update.exe with a newer
// package, Setup.exe again with a newer pack (the update in place) and with
// the first, older one (refused), and Uninstall.exe from the application folder, cancelled once and then
// confirmed. Every window is read and pressed from here, as a person at the screen would.
// Run as (in the bench prefix, see tools/forms-journey.sh):
//   journey_tests.exe --release DIR --update-release DIR --newer-release DIR --netstat-exe P --old-node-exe P
//                     [--screens DIR]
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>
#include <winsock2.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/text.hpp"
#include "core/winpath.hpp"
#include "expected_texts.hpp"
#include "forms_driver.hpp"
#include "gui_bench.hpp"
#include "update_child.hpp"
#include "win/fs.hpp"
#include "win/wide.hpp"

namespace nivra::forms {
namespace {

using namespace std::chrono_literals;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using gui::ChildProcess;
using gui::ChildLaunch;
using gui::UserProfile;
using gui::startChild;

// Paths from the command line, filled in by wmain before any test runs; an empty screens means no
// pictures are taken.
struct Inputs {
    std::string release, updateRelease, newerRelease, netstatExe, oldNodeExe, screens;
};
// Process-wide, shared by every test.
Inputs given;

constexpr auto kWindowTimeout = 90s;  // a cold .NET start under Wine on a busy machine
// The longest wait for an install, update or removal run to end.
constexpr auto kRunTimeout = 180s;
// Three versions in rising order: the first pack, the Update.exe package and the newer pack. The
// refusal step relies on kInstalled being the lowest.
constexpr const char* kInstalled = "0.33.29";
constexpr const char* kUpdated = "0.34.0";
constexpr const char* kNewer = "0.35.0";

// What the windows show, character for character.
constexpr const char* kInstallerTitle = "نصب نرمافزار حسابداری نیورا";
constexpr const char* kUninstallTitle = "حذف نیورا";
// Only a prefix of the label: the rest holds the found version, which is checked separately for
// "v22.".
constexpr const char* kRuntimeReady = "✓    پیشنیاز اجرا نصب است        —        ";
constexpr const char* kNext = "مرحله بعد  ◄";
constexpr const char* kStartInstall = "شروع نصب";
constexpr const char* kRunNivra = "اجرای نیورا";
constexpr const char* kClose = "بستن";
constexpr const char* kRetry = "تلاش دوباره";
constexpr const char* kUpdate = "بهروزرسانی";
constexpr const char* kConfirmRemoval = "تأیید و حذف";
constexpr const char* kCancel = "انصراف";
constexpr const char* kCheckAgain = "بررسی دوباره";
constexpr const char* kInstallRuntime = "نصب پیشنیاز";

// ---- the machine ---------------------------------------------------------------

void copyTree(const std::string& from, const std::string& to) {
    // These fs calls report failure by returning something true, hence ASSERT_FALSE on success.
    ASSERT_FALSE(fs::makeDirs(to));
    std::vector<fs::DirEntry> entries;
    ASSERT_FALSE(fs::listDir(from, entries)) << from;
    for (const auto& entry : entries) {
        const std::string source = path::join(from, entry.name), target = path::join(to, entry.name);
        if (entry.folder) {
            // A fatal assertion inside this void helper returns only from that call, not from the
            // test that called it.
            copyTree(source, target);
        } else {
            // FALSE lets CopyFileW overwrite an existing target.
            ASSERT_TRUE(CopyFileW(wide(source).c_str(), wide(target).c_str(), FALSE)) << source;
        }
    }
}

std::string readText(const std::string& file) {
    std::string content;
    // readFile reports failure as true; a failed read gives an empty string, the same as an empty
    // file.
    return fs::readFile(file, content) ? std::string() : content;
}

// With exceptions off, malformed or empty text yields a discarded value instead of throwing, so
// callers can test is_object.
nlohmann::json readJson(const std::string& file) { return nlohmann::json::parse(readText(file), nullptr, false); }

std::string packageName(const std::string& version) { return "Nivra-Update-Package-" + version + ".zip"; }

// A box text with its "%s" filled in, in order.
std::string fillIn(std::string text, const std::vector<std::string>& values) {
    // Each value replaces the next remaining "%s", so "from %s to %s" with {a, b} gives "from a to
    // b".
    for (const auto& value : values) text.replace(text.find("%s"), 2, value);
    return text;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Splits only on CRLF. The text after the last separator is always added, so "a\r\nb" gives
    // two lines and a trailing CRLF gives a final empty line.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

std::vector<DWORD> processesNamed(const std::string& name) {
    std::vector<DWORD> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    // Collects every running process with that image name, compared without regard to letter case.
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (equalFold(narrow(entry.szExeFile), name)) found.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return found;
}

// The page the application serves on 127.0.0.1:8787, or empty.
std::string fetchPage() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(8787);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    DWORD wait = 5000;
    // A 5 s receive timeout keeps a silent server from stalling the polling loop.
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof wait);
    std::string page;
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // HTTP/1.0 has the server close the connection after its reply, which is what ends the
        // recv loop.
        const char request[] = "GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        send(s, request, sizeof request - 1, 0);
        char buffer[4096];
        // Reads until the peer closes (0), or an error or the timeout (negative); the page keeps
        // the status line and headers.
        for (int got; (got = recv(s, buffer, sizeof buffer, 0)) > 0;) page.append(buffer, got);
    }
    closesocket(s);
    return page;
}

std::string waitForPageWith(const std::string& text, std::chrono::seconds timeout) {
    std::string page;
    // Polls every 500 ms and returns the last page fetched even without the text, so the caller's
    // matcher prints what was actually served.
    for (auto waited = 0ms; waited <= timeout; waited += 500ms) {
        page = fetchPage();
        if (page.find(text) != std::string::npos) return page;
        std::this_thread::sleep_for(500ms);
    }
    return page;
}

struct Shortcut {
    std::string target, arguments, workFolder;
};

// Loads the .lnk through the shell's own link object, so the values are the ones Windows would
// use. It gives nothing when COM is not initialised or the file does not load; SetUp initialises
// COM for each test.
std::optional<Shortcut> readShortcut(const std::string& file) {
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return std::nullopt;
    std::optional<Shortcut> read;
    IPersistFile* persist = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
        if (SUCCEEDED(persist->Load(wide(file).c_str(), STGM_READ))) {
            wchar_t target[MAX_PATH * 2] = {}, arguments[2048] = {}, folder[MAX_PATH * 2] = {};
            // The item list keeps the whole name; the path kept beside it is
            // in the ANSI code page under Wine, with "?" for Persian letters.
            PIDLIST_ABSOLUTE item = nullptr;
            if (FAILED(link->GetIDList(&item)) || !item || !SHGetPathFromIDListW(item, target))
                link->GetPath(target, MAX_PATH * 2, nullptr, SLGP_RAWPATH);
            // CoTaskMemFree ignores null, so this also covers a failed GetIDList.
            CoTaskMemFree(item);
            link->GetArguments(arguments, 2048);
            link->GetWorkingDirectory(folder, MAX_PATH * 2);
            read = Shortcut{narrow(target), narrow(arguments), narrow(folder)};
        }
        persist->Release();
    }
    link->Release();
    return read;
}

// ---- the user at the screen ------------------------------------------------------

// The user's desktop folder as the registry names it, set for a while. The
// windows ask the system for the desktop, and Wine answers from the
// registry, not from USERPROFILE, which is all the test profile changes.
class RegisteredDesktop {
public:
    explicit RegisteredDesktop(const std::string& folder) {
        // For each key, first remembers the current Desktop value or its absence, then writes the
        // test folder.
        for (const wchar_t* key : kKeys) {
            wchar_t value[MAX_PATH * 2] = {};
            DWORD size = sizeof value;
            // RRF_NOEXPAND keeps a value such as one with %USERPROFILE% exactly as stored, so it
            // can be written back unchanged.
            saved_.push_back(RegGetValueW(HKEY_CURRENT_USER, key, L"Desktop", RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                                          nullptr, value, &size) == ERROR_SUCCESS
                                 ? std::optional<std::wstring>(value)
                                 : std::nullopt);
            set(key, wide(folder));
        }
    }
    // Restores each key: rewrites the saved value, or deletes the value if there was none before.
    ~RegisteredDesktop() {
        for (size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) set(kKeys[i], *saved_[i]);
            else RegDeleteKeyValueW(HKEY_CURRENT_USER, kKeys[i], L"Desktop");
        }
    }
    // A copy would restore the registry twice.
    RegisteredDesktop(const RegisteredDesktop&) = delete;
    RegisteredDesktop& operator=(const RegisteredDesktop&) = delete;

private:
    static constexpr const wchar_t* kKeys[2] = {L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                                                L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"};
    static void set(const wchar_t* key, const std::wstring& folder) {
        // Stored as REG_EXPAND_SZ; the size is in bytes and counts the terminating null.
        RegSetKeyValueW(HKEY_CURRENT_USER, key, L"Desktop", REG_EXPAND_SZ, folder.c_str(),
                        static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    }
    // One slot per entry of kKeys, in the same order, filled by the constructor.
    std::vector<std::optional<std::wstring>> saved_;
};

class Journey : public ::testing::Test {
protected:
    // COM is needed by readShortcut; each test gets its own apartment.
    void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override { CoUninitialize(); }

    std::vector<std::pair<std::string, std::string>> environment() const {
        auto variables = profile_.environment();
        variables.emplace_back("PATH", standins_ + ";" + env("PATH"));
        return variables;
    }
    static std::string env(const char* name) {
        // 32768 characters is the largest an environment value can be; an unset variable gives
        // length 0 and so an empty string.
        wchar_t value[32768] = {};
        DWORD length = GetEnvironmentVariableW(wide(name).c_str(), value, 32768);
        return narrow(std::wstring(value, length));
    }

    ChildProcess start(const std::string& program, const std::string& folder) {
        Error error;
        auto child = startChild({program, {}, folder, environment()}, error);
        // Throws instead of asserting, so a failed start ends the test even from inside a helper;
        // gtest reports the exception as a failure.
        if (!child) throw std::runtime_error(error.text());
        return std::move(*child);
    }

    void photograph(HWND window, const std::string& name) {
        // Pictures are optional: without --screens nothing is redrawn or saved.
        if (given.screens.empty()) return;
        // Wine does not always repaint what a layout change uncovered; a
        // person would see the window whole a moment later.
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        std::this_thread::sleep_for(700ms);  // the last paint reaches the screen
        EXPECT_TRUE(savePicture(window, path::join(given.screens, name + ".png"))) << name;
    }
    void photographBox(const std::string& name) {
        if (given.screens.empty()) return;
        // processId 0 takes a message box from any process; if none appears within 10 s, no
        // picture is taken.
        if (auto box = gui::waitForMessageBox(0, 10s)) photograph(box->window, name);
    }

    // The page a button leads to is there once that button can be pressed.
    Control waitForButton(HWND window, const std::string& text, std::chrono::seconds timeout = kWindowTimeout) {
        // On timeout, lists every visible text and marks disabled ones, so the failure shows which
        // screen was up.
        auto button = waitFor(window, Kind::Button, text, timeout);
        if (!button) {
            std::string shown;
            for (auto& c : controlsOf(window))
                if (c.visible && !c.text.empty()) shown += "\n  " + c.text + (c.enabled ? "" : " (disabled)");
            ADD_FAILURE() << "no button \"" << text << "\"; the window shows:" << shown;
            // The throw ends the test; ADD_FAILURE alone would let it continue without the button.
            throw std::runtime_error("no button " + text);
        }
        return *button;
    }
    // Waits for the button first, so a press also waits for the page the button belongs to.
    void press(HWND window, const std::string& text) { ASSERT_TRUE(click(waitForButton(window, text))) << text; }
    // Waits for the end of a run: its start button, or the retry button of a
    // failed run (then the log box says why).
    void waitForRunEnd(HWND window) {
        // Either button ends the wait; the assertion after it tells success from failure.
        auto end = waitFor(
            window, [](const Control& c) { return c.kind == Kind::Button && c.visible && c.enabled && (c.text == kRunNivra || c.text == kRetry); },
            kRunTimeout);
        ASSERT_TRUE(end) << "the run did not end; its log:\n" << logBoxText(window);
        ASSERT_EQ(end->text, kRunNivra) << "the run failed; its log:\n" << logBoxText(window);
    }

    std::string logBoxText(HWND window) {
        std::string longest;  // the log box: the read-only multi-line text box
        for (auto& c : controlsOf(window))
            if (c.kind == Kind::Edit && c.visible && (GetWindowLongW(c.window, GWL_STYLE) & ES_MULTILINE) &&
                c.text.size() >= longest.size())
                longest = c.text;
        return longest;
    }
    std::vector<std::string> logLines(HWND window) { return linesOf(logBoxText(window)); }

    // Member order matters. profile_ is built first, so standins_ and desktop_ can use its
    // folders. desktop_ is destroyed first, restoring the registry while the profile still exists.
    UserProfile profile_;
    std::string standins_ = profile_.folder("standins");
    RegisteredDesktop desktop_{profile_.folder("Desktop")};
};

std::vector<std::string> labels(HWND window) { return textsOf(window, Kind::Label); }

TEST_F(Journey, DownloadInstallRunUpdateUpdateInPlaceAndUninstall) {
    const std::string downloads = profile_.folder("Downloads");
    // The pack folder's name holds non-ASCII letters and a blank, so Setup.exe runs from such a
    // path.
    const std::string pack = path::join(downloads, std::string("نیورا ") + kInstalled);
    copyTree(given.release, pack);
    const std::string chosen = profile_.folder("برنامه‌ها");
    // The installer is expected to place NivraSoft\App under the chosen folder; the preview and
    // settings checks compare against these.
    const std::string root = path::join(chosen, "NivraSoft"), app = path::join(root, "App");
    const std::string settings = path::join(profile_.home(), "AppData\\Roaming\\Nivra\\config.json");

    // ---- Setup.exe: the prerequisite screen -------------------------------------
    ChildProcess setup = start(path::join(pack, "Setup.exe"), pack);
    // Searches the windows of every process, not only the one just started.
    auto installer = waitForWindow(kInstallerTitle, 0, kWindowTimeout);
    ASSERT_TRUE(installer) << "the installer window did not open";
    Control next = waitForButton(*installer, kNext);
    // One label must both start with the ready mark and name a v22 runtime.
    EXPECT_THAT(labels(*installer), Contains(AllOf(StartsWith(kRuntimeReady), HasSubstr("v22."))));
    EXPECT_THAT(labels(*installer), Contains("پیشنیازها کامل است"));
    photograph(*installer, "installer-1-prerequisite-ready");

    // ---- the location screen -------------------------------------------------------
    ASSERT_TRUE(click(next));
    // The start button's presence shows the location screen is up.
    waitForButton(*installer, kStartInstall);
    auto rootBox = waitFor(
        *installer, [](const Control& c) {
            // The first enabled text box that is not read-only is taken as the root box.
            return c.kind == Kind::Edit && c.visible && c.enabled && !(GetWindowLongW(c.window, GWL_STYLE) & ES_READONLY);
        },
        10s);
    ASSERT_TRUE(rootBox) << "no install-root text box";
    ASSERT_TRUE(typeInto(*rootBox, chosen));
    // The preview must show the typed root with NivraSoft\App added, exactly equal to app.
    auto preview = waitFor(*installer, [&](const Control& c) { return c.kind == Kind::Edit && c.text == app; }, 10s);
    EXPECT_TRUE(preview) << "the preview does not show " << app;
    photograph(*installer, "installer-2-location");

    // ---- the install run ---------------------------------------------------------------
    press(*installer, kStartInstall);
    // Taken while the run is going on, so what it shows depends on timing.
    if (!given.screens.empty()) photograph(*installer, "installer-3-installing");
    waitForRunEnd(*installer);
    const auto lines = logLines(*installer);
    // Log lines are matched whole, with their leading blanks.
    EXPECT_THAT(lines, Contains("   ✓ فایلها کپی شد"));
    EXPECT_THAT(lines, Contains("   ✓ برنامه حذف نصب آماده شد"));
    EXPECT_THAT(lines, Contains("   ✓ محل نصب ذخیره شد"));
    EXPECT_THAT(lines, Contains("   ✓ پیشنیاز اجرا کافی است")) << "node:sqlite did not load on the real node.exe";
    EXPECT_THAT(lines, Contains("   ✓ آیکون «نیورا» روی میز کار ساخته شد"));
    EXPECT_THAT(lines, Contains("نصب با موفقیت انجام شد."));
    EXPECT_THAT(labels(*installer), Contains("نصب کامل شد"));
    photograph(*installer, "installer-4-installed");

    EXPECT_TRUE(fs::exists(path::join(app, "bin\\nivra.js")));
    EXPECT_TRUE(fs::exists(path::join(app, "Uninstall.exe")));
    // The installer itself is not copied into the application folder.
    EXPECT_FALSE(fs::exists(path::join(app, "Setup.exe")));
    EXPECT_TRUE(fs::existsDir(path::join(root, "DBs\\company1\\db1")));
    EXPECT_TRUE(fs::existsDir(path::join(root, "DBs\\company1\\backup")));
    const auto written = readJson(settings);
    ASSERT_TRUE(written.is_object()) << "no settings file at " << settings;
    EXPECT_EQ(written.value("appDir", ""), app);
    EXPECT_EQ(written.value("installRoot", ""), root);
    EXPECT_EQ(written.value("appVersion", ""), kInstalled);
    // The company's data from now on; it must outlive the uninstallation.
    const std::string database = path::join(root, "DBs\\company1\\db1\\nivra.db");
    // The length constructor keeps the embedded null, giving a 16-byte header; a plain literal
    // would stop at the \0.
    const std::string companyData = std::string("SQLite format 3\0", 16) + "شرکت نمونه";
    // Written after the install so the later removal can be checked for keeping it.
    ASSERT_FALSE(fs::writeFile(database, companyData));

    // Shortcuts, read back as Windows reads them.
    const std::string desktopLink = path::join(profile_.home(), "Desktop\\نیورا.lnk");
    wchar_t programsFolder[MAX_PATH * 2] = {};
    // The current user's Start-menu programs folder, where two of the shortcuts go.
    SHGetFolderPathW(nullptr, CSIDL_PROGRAMS, nullptr, 0, programsFolder);
    const std::string programs = narrow(programsFolder);
    // The expected shortcut arguments: the launcher's path in quotes, then "app".
    const std::string quotedLauncher = "\"" + path::join(app, "Nivra.vbs") + "\" app";
    for (const std::string& file : {desktopLink, path::join(programs, "نیورا.lnk")}) {
        auto link = readShortcut(file);
        ASSERT_TRUE(link) << "no shortcut " << file;
        EXPECT_TRUE(equalFold(link->target, "C:\\windows\\system32\\wscript.exe")) << link->target;
        EXPECT_EQ(link->arguments, quotedLauncher);
        EXPECT_EQ(link->workFolder, app);
    }
    auto uninstallLink = readShortcut(path::join(programs, "حذف نیورا.lnk"));
    ASSERT_TRUE(uninstallLink);
    EXPECT_EQ(uninstallLink->target, path::join(app, "Uninstall.exe"));

    // ---- start: Nivra.vbs runs the application on the real node.exe -----------------
    press(*installer, kRunNivra);
    // Pressing run closes the installer, and Setup.exe must then exit with 0.
    EXPECT_TRUE(windowGone(*installer, 30s));
    EXPECT_EQ(setup.waitForExit(30s), 0u);
    EXPECT_THAT(waitForPageWith(std::string("نسخه ") + kInstalled, 60s), HasSubstr(std::string("نسخه ") + kInstalled));
    auto nodes = processesNamed("node.exe");
    ASSERT_EQ(nodes.size(), 1u) << "one node.exe serves the application";

    // ---- Update.exe with a newer package beside the application ----------------------
    for (const std::string& name : {packageName(kUpdated), packageName(kUpdated) + ".sha256"})
        ASSERT_TRUE(CopyFileW(wide(path::join(given.updateRelease, name)).c_str(), wide(path::join(root, name)).c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(wide(given.netstatExe).c_str(), wide(path::join(standins_, "netstat.exe")).c_str(), FALSE));
    ASSERT_FALSE(fs::writeFile(path::join(standins_, "netstat.pids"), "listener " + std::to_string(nodes[0]) + "\r\n"));
    ChildProcess update = start(path::join(app, "Update.exe"), app);
    auto ask = gui::waitForMessageBox(0, kWindowTimeout);
    ASSERT_TRUE(ask) << "Update.exe asked nothing";
    // The question carries the installed version and then the offered one.
    EXPECT_EQ(ask->text, fillIn(gui::expected::kInstallQuestion, {kInstalled, kUpdated}));
    photograph(ask->window, "update-1-ask");
    ASSERT_TRUE(gui::pressButton(*ask, IDYES, 15s));
    // The second box must come from the same process as the first.
    auto done = gui::waitForMessageBox(ask->processId, kWindowTimeout);
    ASSERT_TRUE(done) << "no box after the update";
    EXPECT_EQ(done->text, fillIn(gui::expected::kDoneStartQuestion, {kUpdated}));
    photograph(done->window, "update-2-done");
    // Checked while the second box is up, before Yes starts the application again.
    EXPECT_TRUE(processesNamed("node.exe").empty()) << "the application still runs after Update.exe stopped it";
    EXPECT_EQ(readJson(settings).value("appVersion", ""), kUpdated);
    ASSERT_TRUE(gui::pressButton(*done, IDYES, 15s));
    // After Yes, the served page must name the updated version.
    EXPECT_THAT(waitForPageWith(std::string("نسخه ") + kUpdated, 60s), HasSubstr(std::string("نسخه ") + kUpdated));
    EXPECT_EQ(update.waitForExit(30s), 0u);

    // ---- Setup.exe again, with a newer pack: the update in place ----------------------
    const std::string newerPack = path::join(downloads, std::string("نیورا ") + kNewer);
    copyTree(given.newerRelease, newerPack);
    ChildProcess again = start(path::join(newerPack, "Setup.exe"), newerPack);
    auto updater = waitForWindow(kInstallerTitle, 0, kWindowTimeout);
    ASSERT_TRUE(updater);
    // With a version already installed, the window offers the update button instead of the first
    // screen.
    waitForButton(*updater, kUpdate);
    EXPECT_THAT(labels(*updater), Contains(std::string("نسخه نصبشده:  ") + kUpdated));
    EXPECT_THAT(labels(*updater), Contains(std::string("نسخه این بسته:  ") + kNewer));
    photograph(*updater, "installer-5-update-offered");
    press(*updater, kUpdate);
    waitForRunEnd(*updater);
    EXPECT_THAT(logLines(*updater), Contains("بهروزرسانی انجام شد."));
    photograph(*updater, "installer-6-updated");
    EXPECT_EQ(readJson(settings).value("appVersion", ""), kNewer);
    // The copied package.json must carry the new version as well as the settings.
    EXPECT_EQ(readJson(path::join(app, "package.json")).value("version", ""), kNewer);
    press(*updater, kClose);
    EXPECT_EQ(again.waitForExit(30s), 0u);

    // ---- the first download again: an older pack is refused, nothing changes ---------
    ChildProcess older = start(path::join(pack, "Setup.exe"), pack);
    auto refuser = waitForWindow(kInstallerTitle, 0, kWindowTimeout);
    ASSERT_TRUE(refuser);
    // The older pack still offers the update button; the refusal comes only once it is pressed.
    press(*refuser, kUpdate);
    auto refusal = gui::waitForMessageBox(0, kWindowTimeout);
    ASSERT_TRUE(refusal) << "no box refuses the older pack";
    EXPECT_EQ(refusal->caption, gui::kBoxCaption);
    // The box text must match exactly, including the CRLF pairs.
    EXPECT_EQ(refusal->text, std::string("نسخه نصبشده (") + kNewer + ") از نسخهای که میخواهید نصب کنید (" + kInstalled +
                                 ") بالاتر است.\r\n\r\nنصب این بسته لازم نیست.");
    EXPECT_EQ(refusal->icon, gui::BoxIcon::Information) << gui::iconName(refusal->icon);
    photograph(refusal->window, "installer-7-older-pack-refused");
    ASSERT_TRUE(gui::pressButton(*refusal, IDOK, 15s));
    press(*refuser, kCancel);  // the update screen stayed; its second button closes it
    EXPECT_EQ(older.waitForExit(30s), 0u);
    // Unchanged versions show the refusal touched nothing.
    EXPECT_EQ(readJson(settings).value("appVersion", ""), kNewer);
    EXPECT_EQ(readJson(path::join(app, "package.json")).value("version", ""), kNewer);

    // ---- Uninstall.exe from the application folder (the Start-menu shortcut) ---------
    // The window asks once; its second button ends it with nothing changed.
    ChildProcess cancelled = start(path::join(app, "Uninstall.exe"), app);
    auto asker = waitForWindow(kUninstallTitle, 0, kWindowTimeout);
    ASSERT_TRUE(asker) << "the uninstall window did not open";
    waitForButton(*asker, kConfirmRemoval);
    EXPECT_THAT(labels(*asker), Contains(StartsWith("اگر تأیید کنید:")));
    photograph(*asker, "uninstall-1-ask");
    press(*asker, kCancel);
    // Cancel must close the window; the files, the settings and the desktop shortcut must all
    // stay.
    EXPECT_TRUE(windowGone(*asker, 30s));
    EXPECT_EQ(cancelled.waitForExit(30s), 0u);
    EXPECT_TRUE(fs::exists(path::join(app, "bin\\nivra.js")));
    EXPECT_TRUE(fs::exists(settings));
    EXPECT_TRUE(fs::exists(desktopLink));

    // Confirmed: the application goes, the company's data stay. The window
    // stops the application through CIM, which Wine lacks; on this bench
    // the user's machine is spared that step by stopping it here.
    for (DWORD id : processesNamed("node.exe")) {
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
            // Exit code 1; waits up to 10 s for each process to end before Uninstall.exe starts.
            TerminateProcess(process, 1);
            WaitForSingleObject(process, 10000);
            CloseHandle(process);
        }
    }
    ChildProcess uninstall = start(path::join(app, "Uninstall.exe"), app);
    auto remover = waitForWindow(kUninstallTitle, 0, kWindowTimeout);
    ASSERT_TRUE(remover) << "the uninstall window did not open";
    press(*remover, kConfirmRemoval);
    // The close button appears only once the removal is over; kRunTimeout bounds the wait.
    waitForButton(*remover, kClose, kRunTimeout);
    const auto removal = logLines(*remover);
    EXPECT_THAT(removal, Contains("محل برنامه: " + app));
    EXPECT_THAT(removal, Contains("توقف برنامه در حال اجرا..."));
    // One log line must hold the worker's JSON result with "ok":true and the backup's name; on
    // failure the worker's own log is printed.
    EXPECT_THAT(removal, Contains(AllOf(HasSubstr("\"ok\":true"), HasSubstr("DBs-backup-"))))
        << "the uninstall worker's output is not in the log box; the run log:\n"
        << readText(path::join(profile_.temp(), "Nivra-Uninstall.log"));
    EXPECT_THAT(removal, Contains("حذف انجام شد. اطلاعات در پوشه پشتیبان مانده است."));
    EXPECT_THAT(labels(*remover), Contains("حذف انجام شد"));
    photograph(*remover, "uninstall-2-done");
    EXPECT_FALSE(fs::exists(settings));
    for (const std::string& link : {desktopLink, path::join(programs, "نیورا.lnk"), path::join(programs, "حذف نیورا.lnk")})
        EXPECT_FALSE(fs::exists(link)) << link;
    // The database must still be at its place with the same bytes.
    EXPECT_EQ(readText(database), companyData);
    std::vector<fs::DirEntry> beside;
    ASSERT_FALSE(fs::listDir(root, beside));
    // The backup folder is found by its prefix, since the test does not know the rest of its name.
    auto backup = std::find_if(beside.begin(), beside.end(), [](const fs::DirEntry& e) { return e.name.rfind("DBs-backup-", 0) == 0; });
    ASSERT_NE(backup, beside.end()) << "the worker left no backup beside DBs";
    // The backup keeps the same company\db1 layout and the same bytes.
    EXPECT_EQ(readText(path::join(root, backup->name + "\\company1\\db1\\nivra.db")), companyData);
    press(*remover, kClose);
    EXPECT_TRUE(windowGone(*remover, 30s));
    EXPECT_EQ(uninstall.waitForExit(30s), 0u);
    // The delayed removal takes the folder; a running Uninstall.exe, and so
    // the folder, may outlast it while the window is still open.
    std::this_thread::sleep_for(5s);
    std::vector<fs::DirEntry> left;
    // The folder may be gone entirely; if it is not, only Uninstall.exe, in any letter case, may
    // remain.
    if (fs::existsDir(app)) {
        ASSERT_FALSE(fs::listDir(app, left));
        for (const auto& entry : left) EXPECT_TRUE(equalFold(entry.name, "Uninstall.exe")) << entry.name << " stayed";
    }
    // Checked again after the delayed removal has had its time.
    EXPECT_EQ(readText(database), companyData);
}

// The machine's Node.js moved out of the place the prerequisite screen
// looks, for as long as this lives; a program put there meanwhile goes.
class NodeAway {
public:
    // Moves node.exe aside, replacing an older .away file; moved_ records success, so the
    // destructor restores only a move that happened.
    NodeAway() { moved_ = MoveFileExW(wide(kNode).c_str(), wide(kAway).c_str(), MOVEFILE_REPLACE_EXISTING) != 0; }
    ~NodeAway() {
        if (!moved_) return;
        // Deletes whatever now sits at node's place, such as the old runtime copied in by the
        // test, before moving the original back.
        DeleteFileW(wide(kNode).c_str());
        MoveFileExW(wide(kAway).c_str(), wide(kNode).c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    NodeAway(const NodeAway&) = delete;
    NodeAway& operator=(const NodeAway&) = delete;
    bool moved() const { return moved_; }
    // Public so the test can copy the old runtime to this place.
    static constexpr const char* kNode = "C:\\Program Files\\nodejs\\node.exe";

private:
    static constexpr const char* kAway = "C:\\Program Files\\nodejs\\node.exe.away";
    bool moved_ = false;
};

// The prerequisite screen's other states on a machine without Node.js, then
// with one too old, then with an unsigned runtime installer in the download.
TEST_F(Journey, PrerequisiteMissingTooOldAndUnsignedInstaller) {
    const std::string pack = path::join(profile_.folder("Downloads"), std::string("نیورا ") + kInstalled);
    copyTree(given.release, pack);
    NodeAway away;
    // Without the move the screen would find the runtime, so the test stops here.
    ASSERT_TRUE(away.moved()) << "node.exe could not be moved away";

    ChildProcess setup = start(path::join(pack, "Setup.exe"), pack);
    auto installer = waitForWindow(kInstallerTitle, 0, kWindowTimeout);
    ASSERT_TRUE(installer) << "the installer window did not open";
    waitForButton(*installer, kCheckAgain);
    EXPECT_THAT(labels(*installer), Contains("✗    پیشنیاز اجرا روی این سیستم نصب نیست"));
    EXPECT_THAT(labels(*installer), Contains("فایل نصبی یافت نشد"));
    // find returns nothing when no visible next button exists.
    EXPECT_FALSE(find(*installer, Kind::Button, kNext)) << "no way forward without the runtime";
    photograph(*installer, "installer-1b-prerequisite-missing");

    // Puts the old runtime where the screen looks; the next check must report it as too old.
    ASSERT_TRUE(CopyFileW(wide(given.oldNodeExe).c_str(), wide(NodeAway::kNode).c_str(), FALSE));
    press(*installer, kCheckAgain);
    auto old = waitFor(
        *installer, [](const Control& c) { return c.kind == Kind::Label && c.text.rfind("!    پیشنیاز اجرا قدیمی است  —  v16.20.2", 0) == 0; },
        60s);
    EXPECT_TRUE(old) << "the screen does not call v16 too old";
    photograph(*installer, "installer-1c-prerequisite-too-old");

    // A runtime installer beside Setup.exe starts the automatic installation
    // at once; its signature is checked first, and this one has none.
    const std::string unsigned_ = path::join(pack, "node-v22.12.0-x64.msi");
    // Any content without a signature; the runtime installer's name beside Setup.exe makes the
    // next check pick it up.
    ASSERT_FALSE(fs::writeFile(unsigned_, "not a signed installer"));
    press(*installer, kCheckAgain);
    auto refusal = gui::waitForMessageBox(0, kWindowTimeout);
    ASSERT_TRUE(refusal) << "no box refuses the unsigned installer";
    EXPECT_EQ(refusal->caption, gui::kBoxCaption);
    // The message names the refused file's full path between CRLFs.
    EXPECT_EQ(refusal->text, "امضای دیجیتال این فایل نصب پیشنیاز تأیید نشد و برای امنیت سیستم اجرا نمیشود:\r\n" + unsigned_ +
                                 "\r\n\r\nفایل نصب را از سایت رسمی دوباره دریافت کنید.");
    EXPECT_EQ(refusal->icon, gui::BoxIcon::Warning) << gui::iconName(refusal->icon);
    photograph(refusal->window, "installer-8-runtime-installer-not-signed");
    ASSERT_TRUE(gui::pressButton(*refusal, IDOK, 15s));
    // After the refusal, the screen offers the runtime install button and waits.
    waitForButton(*installer, kInstallRuntime);
    EXPECT_THAT(labels(*installer), Contains("در انتظار نصب پیشنیاز"));
    photograph(*installer, "installer-1d-prerequisite-installer-found");

    // Closed as from the title bar; posting does not wait for the window to go.
    PostMessageW(*installer, WM_CLOSE, 0, 0);
    EXPECT_TRUE(windowGone(*installer, 30s));
    EXPECT_EQ(setup.waitForExit(30s), 0u);
}

}  // namespace
}  // namespace nivra::forms

int wmain(int argc, wchar_t** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    using nivra::forms::given;
    // Flags are read in pairs, after gtest has removed its own arguments. Unknown flags are
    // skipped, and a flag with no value after it is ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        const std::wstring flag = argv[i];
        const std::string value = nivra::narrow(argv[i + 1]);
        if (flag == L"--release") given.release = value;
        if (flag == L"--update-release") given.updateRelease = value;
        if (flag == L"--newer-release") given.newerRelease = value;
        if (flag == L"--netstat-exe") given.netstatExe = value;
        if (flag == L"--old-node-exe") given.oldNodeExe = value;
        if (flag == L"--screens") given.screens = value;
    }
    // Exit code 2 when a required path is missing; no test runs then.
    if (given.release.empty() || given.updateRelease.empty() || given.newerRelease.empty() || given.netstatExe.empty()) {
        std::fputs("journey_tests: give --release, --update-release, --newer-release and --netstat-exe\n", stderr);
        return 2;
    }
    return RUN_ALL_TESTS();
}
