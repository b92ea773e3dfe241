#include "installation.hpp"

#include <winsock2.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "core/text.hpp"
#include "core/winpath.hpp"
#include "support.hpp"
#include "win/env.hpp"
#include "win/fs.hpp"
#include "win/wide.hpp"

namespace nivra::gui {

// builtUpdateExe, the Installation constructor and startPortHelper all read these paths, so main
// must fill them before any Installation is made.
BuiltPrograms built;

namespace {

using namespace std::chrono_literals;

// Error converts to true on failure, so a failed file operation becomes an exception carrying both
// the step and the error text.
void require(const Error& err, const std::string& what) {
    if (err) throw std::runtime_error(what + ": " + err.text());
}

// Recurses with a growing prefix, so a file App\bin\nivra.js read from App lands under the key
// "bin\\nivra.js"; tree[relative] creates the entry that readFile then fills.
void readInto(const std::string& folder, const std::string& prefix, Tree& tree) {
    std::vector<fs::DirEntry> entries;
    require(fs::listDir(folder, entries), "list " + folder);
    for (const auto& entry : entries) {
        if (entry.reparsePoint) continue;
        const std::string full = path::join(folder, entry.name), relative = prefix + entry.name;
        if (entry.folder) {
            readInto(full, relative + "\\", tree);
        } else {
            require(fs::readFile(full, tree[relative]), "read " + full);
        }
    }
}

// Tests every backslash-separated component, lowercased, against the skipped names.
// "node_modules\\express\\index.js" stops at its first component; "public\\index.html" checks
// "public", then "index.html", and returns false at the last one.
bool skippedByTheCopy(const std::string& relative) {
    size_t start = 0;
    while (true) {
        size_t end = relative.find('\\', start);
        // For the last component end is npos, so end - start wraps to a huge count and substr
        // takes the rest of the string.
        const std::string name = toLower(relative.substr(start, end - start));
        if (name == "node_modules" || name == ".git" || name == "setup.exe" || name == "prerequisites") return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

std::string packageJson(const std::string& version) {
    // ordered_json keeps insertion order, so the keys come out as name, private, main, version,
    // dependencies; an empty version leaves the version key out.
    nlohmann::ordered_json package = {{"name", "nivra"}, {"private", true}, {"main", "bin/nivra.js"}};
    if (!version.empty()) package["version"] = version;
    package["dependencies"] = {{"express", "^4.19.2"}};
    return package.dump(2) + "\n";
}

// Leaves a mark beside itself: that it ran, its own path, its working
// folder and how many arguments it was given.
constexpr const char* kLauncher =
    "' Nivra launcher (test build): leaves a mark instead of starting a server\r\n"
    "Set fso = CreateObject(\"Scripting.FileSystemObject\")\r\n"
    "Set shell = CreateObject(\"WScript.Shell\")\r\n"
    "markPath = fso.BuildPath(fso.GetParentFolderName(WScript.ScriptFullName), \"started.mark\")\r\n"
    "Set mark = fso.CreateTextFile(markPath & \".tmp\", True, True)\r\n"
    "mark.WriteLine WScript.ScriptFullName\r\n"
    "mark.WriteLine shell.CurrentDirectory\r\n"
    "mark.WriteLine WScript.Arguments.Count\r\n"
    "mark.Close\r\n"
    "fso.MoveFile markPath & \".tmp\", markPath\r\n";

// Reads the built updater from disk on each call, so every tree holds its current bytes.
std::string builtUpdateExe() {
    std::string bytes;
    require(fs::readFile(built.updateExe, bytes), "read " + built.updateExe);
    return bytes;
}

// Appends whole lines until the target is reached, so the result can overshoot by one line; seed
// "x" gives "// x 0\n" (7 bytes), then "// x 7\n", and so on.
std::string fileOfSize(const std::string& seed, size_t size) {
    std::string text;
    while (text.size() < size) text += "// " + seed + " " + std::to_string(text.size()) + "\n";
    return text;
}

}  // namespace

Tree readTree(const std::string& folder) {
    Tree tree;
    readInto(folder, "", tree);
    return tree;
}

// Creates each file's parent folders first and overwrites files that already exist.
void writeTree(const std::string& folder, const Tree& files) {
    for (const auto& [relative, content] : files) {
        const std::string full = path::join(folder, relative);
        require(fs::makeDirs(path::parent(full)), "make folder for " + full);
        require(fs::writeFile(full, content), "write " + full);
    }
}

Tree withoutSkippedNames(const Tree& files) {
    Tree kept;
    for (const auto& [relative, content] : files)
        if (!skippedByTheCopy(relative)) kept.emplace(relative, content);
    return kept;
}

// Installed files stay (Uninstall.exe, tools\firewall.ps1, the installed node_modules and .git),
// incoming files replace them, and skipped incoming entries never land.
Tree afterUpdate(const Tree& installed, const Tree& incoming) {
    Tree result = installed;
    for (const auto& [relative, content] : withoutSkippedNames(incoming)) result[relative] = content;
    return result;
}

std::vector<std::string> partFiles(const Tree& tree) {
    std::vector<std::string> parts;
    for (const auto& entry : tree)
        if (entry.first.size() > 5 && entry.first.ends_with(".part")) parts.push_back(entry.first);
    return parts;
}

// ---- processes ------------------------------------------------------------------

std::string OtherProcess::imagePath() const {
    // The size is counted in wide characters; on success the call sets it to the path length
    // without the terminator. A failed query yields an empty string.
    wchar_t image[MAX_PATH * 4] = {};
    DWORD size = MAX_PATH * 4;
    if (!QueryFullProcessImageNameW(handle.get(), 0, image, &size)) return {};
    return narrow(std::wstring(image, size));
}

std::optional<DWORD> OtherProcess::waitForExit(std::chrono::milliseconds timeout) const {
    // Returns nothing on timeout or failure; the exit code is read only once the process has
    // ended.
    if (WaitForSingleObject(handle.get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(handle.get(), &code);
    return code;
}

bool OtherProcess::kill() const {
    // True only if termination succeeded and the process ended within 10 seconds.
    return TerminateProcess(handle.get(), 0xDEAD) && WaitForSingleObject(handle.get(), 10000) == WAIT_OBJECT_0;
}

std::optional<OtherProcess> openProcess(DWORD id) {
    // The access rights cover exactly what the methods need: waiting, terminating and querying the
    // image name.
    Handle handle(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    if (!handle) return std::nullopt;
    return OtherProcess{std::move(handle), id};
}

bool portAccepts() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(8787);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool accepted = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    closesocket(s);
    return accepted;
}

// ---- the installation -------------------------------------------------------------

Installation::Installation()
    : root_(profile_.folder("NivraSoft")), app_(path::join(root_, "App")), standins_(profile_.folder("standins")) {
    require(fs::makeDirs(app_), "make " + app_);
    if (!CopyFileW(wide(built.netstatExe).c_str(), wide(path::join(standins_, "netstat.exe")).c_str(), FALSE))
        throw std::runtime_error("copy " + built.netstatExe);
}

std::string Installation::settingsPath() const { return path::join(profile_.home(), "AppData\\Roaming\\Nivra\\config.json"); }

std::string Installation::workFolder() const { return path::join(profile_.temp(), "Nivra-Update-Work"); }

Tree Installation::installedApplication(const std::string& version) const {
    return {{"package.json", packageJson(version)},
            {"bin\\nivra.js", "// Nivra server " + version + "\nrequire('../lib/server').listen(8787);\n"},
            {"lib\\server.js", "module.exports = { listen() {} }; // " + version + "\n"},
            {"public\\index.html", "<!doctype html><html dir=\"rtl\" lang=\"fa\"><title>نیورا " + version + "</title></html>\n"},
            {"Nivra.vbs", kLauncher},
            {"Update.exe", builtUpdateExe()},
            {"Uninstall.exe", "MZ uninstall launcher placed by the installer\n"},
            {"tools\\firewall.ps1", "param($Port) 'ADDED'\r\n"},
            {"node_modules\\express\\package.json", "{\"name\":\"express\",\"version\":\"4.19.2\"}"},
            {"node_modules\\express\\index.js", "module.exports = require('./lib/express');\n"},
            {".git\\HEAD", "ref: refs/heads/main\n"},
            {".git\\config", "[core]\n\trepositoryformatversion = 0\n"}};
}

// The appended bytes start with a NUL, so the literal needs its explicit length of 7; the
// updater's content then differs from the installed one.
Tree Installation::incomingApplication(const std::string& version) const {
    return {{"package.json", packageJson(version)},
            {"bin\\nivra.js", "// Nivra server " + version + "\nrequire('../lib/server').listen(8787, '0.0.0.0');\n"},
            {"bin\\cli.js", "// command line tools, new in " + version + "\n"},
            {"lib\\server.js", "module.exports = { listen() { /* " + version + " */ } };\n"},
            {"public\\index.html", "<!doctype html><html dir=\"rtl\" lang=\"fa\"><title>نیورا " + version + "</title></html>\n"},
            {"public\\گزارش‌ها\\ترازنامه.html", "<p>ترازنامه " + version + "</p>\n"},
            {"Nivra.vbs", std::string(kLauncher) + "' " + version + "\r\n"},
            {"Update.exe", builtUpdateExe() + std::string("\0nivra ", 7) + version},  // overlay: runs the same
            {"node_modules\\express\\index.js", "// a developer's copy, never to be installed\n"},
            {"node_modules\\left-pad\\index.js", "module.exports = s => s;\n"},
            {".git\\HEAD", "ref: refs/heads/release\n"}};
}

// Spreads files over 16 folders by i % 16, with target sizes from 3000 to 6000 by i % 7. For i =
// 17 that gives public\assets\part1\module17.js at about 4500 bytes, seeded with the version so
// installed and incoming copies differ.
Tree Installation::withManyFiles(Tree app, int count, const std::string& version) {
    for (int i = 0; i < count; ++i) {
        const std::string name = "public\\assets\\part" + std::to_string(i % 16) + "\\module" + std::to_string(i) + ".js";
        app[name] = fileOfSize(version + " " + name, 3000 + (i % 7) * 500);
    }
    return app;
}

void Installation::install(const Tree& application) {
    // Removing App first keeps files from an earlier run out, including a package written inside
    // it.
    require(fs::removeAll(app_), "remove " + app_);
    writeTree(app_, application);
    // The database bytes hold embedded zero bytes, so the length of 20 is given explicitly.
    writeTree(root_, {{"DBs\\company1\\db1\\nivra.db", std::string("SQLite format 3\0\x10\x00\x01\x01", 20) + "company data"}});
    require(fs::makeDirs(path::join(root_, "DBs\\company1\\backup")), "make backup folder");
}

void Installation::writeSettings(const std::string& appVersion) {
    // As the installer writes it: its own key order, four-space indent.
    nlohmann::ordered_json settings = {
        {"dbPath", path::join(root_, "DBs\\company1\\db1\\nivra.db")},
        {"backupDir", path::join(root_, "DBs\\company1\\backup")},
        {"installRoot", root_},
        {"appDir", app_},
        {"dbsRoot", path::join(root_, "DBs")},
        {"appVersion", appVersion},
        {"installedAt", "2024-05-02T08:15:30.1234567Z"},
        {"autoBackup", {{"enabled", true}, {"intervalHours", 6}, {"keep", 20}, {"onStart", true}, {"onExit", true}}},
        {"server", {{"host", "0.0.0.0"}, {"port", 8787}}},
        {"companyName", "شرکت نمونه <آزمایشی> & شرکا"}};
    // writeTree creates the roaming Nivra folder if it is missing.
    writeTree(path::parent(settingsPath()), {{"config.json", settings.dump(4)}});
}

void Installation::writePackage(const Tree& payload, bool insideApp) {
    std::vector<test::ZipItem> items;
    // Zip entry names use forward slashes.
    for (const auto& [relative, content] : payload) items.push_back({replaceAll(relative, "\\", "/"), content});
    const std::string archive = test::makeZip(items);
    packagePath_ = path::join(insideApp ? app_ : root_, std::string("Nivra-Update-Package-") + kIncomingVersion + ".zip");
    // The digest is taken over the exact archive bytes written, and the checksum file uses the
    // "digest, two spaces, name" line form.
    packageDigest_ = test::sha256Hex(archive);
    require(fs::writeFile(packagePath_, archive), "write " + packagePath_);
    require(fs::writeFile(packagePath_ + ".sha256", packageDigest_ + "  " + path::base(packagePath_) + "\r\n"),
            "write checksum file");
}

ChildProcess Installation::startUpdateFromApp() const {
    auto environment = profile_.environment();
    // The updater finds netstat on the search path only: ours comes first.
    environment.emplace_back("PATH", standins_ + ";" + env::get("PATH"));
    Error error;
    // Started with no arguments and App as its working folder, as a double-click would.
    auto child = startChild({path::join(app_, "Update.exe"), {}, app_, environment}, error);
    if (!child) throw std::runtime_error(error.text());
    return std::move(*child);
}

Helper Installation::startPortHelper(const char* mode, const char* role) {
    const std::string pidFile = path::join(standins_, std::string(role) + ".pid");
    Error error;
    auto child = startChild({built.portHelperExe, {mode, pidFile}, standins_, {}}, error);
    if (!child) throw std::runtime_error(error.text());
    std::string pid;
    // Polls every 50 ms for up to 20 seconds while the pid file cannot be read; a helper that
    // exits meanwhile fails at once.
    for (auto waited = 0ms; waited < 20000ms && fs::readFile(pidFile, pid); waited += 50ms) {
        if (child->waitForExit(0ms)) throw std::runtime_error(std::string("port_helper ") + mode + " failed: is port 8787 taken?");
        std::this_thread::sleep_for(50ms);
    }
    if (pid.empty()) throw std::runtime_error(std::string("port_helper ") + mode + " wrote no process number");
    pids_[role] = pid;
    std::string lines;
    // Rewrites the whole file from every role started so far (map order: client before listener),
    // so netstat names both helpers once both run.
    for (const auto& [name, number] : pids_) lines += name + " " + number + "\r\n";
    require(fs::writeFile(path::join(standins_, "netstat.pids"), lines), "write netstat.pids");
    // stoul throws if the helper wrote something that is not a number.
    return Helper(std::move(*child), static_cast<DWORD>(std::stoul(pid)));
}

Helper Installation::startListener() { return startPortHelper("listen", "listener"); }

Helper Installation::startClient() { return startPortHelper("connect", "client"); }

// The launcher writes a .tmp file and renames it, so a mark that exists is complete. A missing
// mark or one shorter than 2 bytes gives an empty result, and an odd trailing byte is dropped.
std::string Installation::launcherMark() const {
    std::string bytes;
    if (fs::readFile(path::join(app_, "started.mark"), bytes) || bytes.size() < 2) return {};
    // FileSystemObject writes UTF-16LE with a byte-order mark.
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    return narrow(text);
}

}  // namespace nivra::gui
