/*
 * Builds what a GUI test needs to start a real program as if in another user's session: a
 * throwaway profile folder, an environment that points TEMP, TMP, APPDATA, LOCALAPPDATA and
 * USERPROFILE into it, and a process that is killed if the test leaves it running. UserProfile
 * makes the folders and supplies the variables for ChildLaunch::environment. startChild merges
 * those variables over this process's own environment before CreateProcessW. Afterwards readLines
 * reads the run log the child wrote under the profile's Temp folder. writeStoredZip builds
 * uncompressed archives, and windowsPath turns a Linux path from the build into Wine's Z: form.
 */
#include "update_child.hpp"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "core/cmdline.hpp"
#include "core/text.hpp"
#include "core/winpath.hpp"
#include "win/env.hpp"
#include "win/fs.hpp"
#include "win/sys_error.hpp"
#include "win/wide.hpp"

namespace nivra::gui {

namespace {

// The last folder of home_ below the unique root, so every path the child gets from the profile
// passes through this name.
constexpr const char* kUserName = "کاربر O'Neil";

// Combines this process's id with a counter shared by all profiles, so parallel test processes and
// successive profiles in one process get separate folders: in process 4242 the first is
// nivra-gui-4242-1, the next nivra-gui-4242-2.
std::string uniqueRoot() {
    static std::atomic<int> counter{0};
    return path::join(env::tempFolder(),
                      "nivra-gui-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter));
}

using Variables = std::vector<std::pair<std::string, std::string>>;

// This process's environment, the entries named in `changes` set or replaced
// (names compared without regard to case, as Windows does).
std::wstring environmentBlock(const Variables& changes) {
    Variables all;
    // The block is a run of NUL-terminated entries ended by an empty one, which stops the loop; it
    // is freed once copied into narrow strings.
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
            std::string text = narrow(entry);
            // Entries such as "=C:=C:\x" keep their leading "=" in the name.
            size_t equals = text.find('=', 1);
            // Because the search starts at index 1, an entry with no "=" after its first character
            // is dropped.
            if (equals == std::string::npos) continue;
            all.emplace_back(text.substr(0, equals), text.substr(equals + 1));
        }
        FreeEnvironmentStringsW(block);
    }
    // Any existing entry whose name matches without regard to case is removed before the change is
    // appended, so one name never appears in two spellings, and a name given twice in changes
    // keeps its last value.
    for (const auto& [name, value] : changes) {
        std::erase_if(all, [&](const auto& entry) { return equalFold(entry.first, name); });
        all.emplace_back(name, value);
    }
    // Sorting by upper-cased name makes the order independent of letter case: Path lands after
    // APPDATA and before TEMP.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return toUpper(a.first) < toUpper(b.first); });
    std::wstring block;
    for (const auto& [name, value] : all) {
        block += wide(name + "=" + value);
        block += L'\0';
    }
    // Each entry already ends in NUL; this extra NUL ends the block.
    block += L'\0';
    return block;
}

// Appends the low bytes of value, least significant first: 0x0800 with bytes 2 gives 0x00 then
// 0x08.
void putLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

// ---- UserProfile --------------------------------------------------------------

UserProfile::UserProfile() : root_(uniqueRoot()), home_(path::join(root_, kUserName)) {
    // folder() ignores a failed makeDirs, so a missing folder shows only when the child uses it.
    for (const char* sub : {"AppData\\Roaming", "AppData\\Local\\Temp", "Desktop", "Downloads"}) folder(sub);
}

// Removes root_, the parent of home_, so files the child left behind go too; a removal error is
// ignored.
UserProfile::~UserProfile() { (void)fs::removeAll(root_); }

std::string UserProfile::temp() const { return path::join(home_, "AppData\\Local\\Temp"); }

std::string UserProfile::runLogPath() const { return path::join(temp(), "Nivra-Update.log"); }

std::string UserProfile::folder(const std::string& relative) const {
    std::string made = path::join(home_, relative);
    (void)fs::makeDirs(made);
    return made;
}

Variables UserProfile::environment() const {
    return {{"TEMP", temp()},
            {"TMP", temp()},
            {"APPDATA", path::join(home_, "AppData\\Roaming")},
            {"LOCALAPPDATA", path::join(home_, "AppData\\Local")},
            {"USERPROFILE", home_}};
}

// ---- ChildProcess ---------------------------------------------------------------

ChildProcess::~ChildProcess() {
    if (!process_) return;
    // A zero timeout only polls: WAIT_TIMEOUT means still running, so the child is terminated with
    // code 0xDEAD and given up to five seconds to end.
    if (WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.get(), 0xDEAD);
        WaitForSingleObject(process_.get(), 5000);
    }
}

std::optional<DWORD> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    // A timeout or a failed wait gives nullopt, so the exit code is read only after the process
    // has ended.
    if (WaitForSingleObject(process_.get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_.get(), &code);
    return code;
}

std::optional<ChildProcess> startChild(const ChildLaunch& launch, Error& error) {
    // The program path is both the application name and the first word of the command line, so the
    // child sees it as its own first argument.
    std::vector<std::string> words{launch.program};
    words.insert(words.end(), launch.args.begin(), launch.args.end());
    std::wstring commandLine = wide(joinCommandLine(words));
    std::wstring environment = environmentBlock(launch.environment);
    std::wstring program = wide(launch.program), workFolder = wide(launch.workFolder);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // CreateProcessW may write into the command line, hence data(); the wide block needs
    // CREATE_UNICODE_ENVIRONMENT, and an empty workFolder passes nullptr so the child starts in
    // this process's current folder.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                        environment.data(), workFolder.empty() ? nullptr : workFolder.c_str(), &startup, &started)) {
        error = Error::failure("start " + launch.program + ": " + systemMessage(GetLastError()));
        return std::nullopt;
    }
    // Only the process handle is kept.
    CloseHandle(started.hThread);
    return ChildProcess(Handle(started.hProcess), started.dwProcessId);
}

std::vector<std::string> readLines(const std::string& path) {
    std::string content;
    if (fs::readFile(path, content)) return {};
    std::vector<std::string> lines;
    size_t start = 0;
    // Splits on CR LF only: "a\r\nb\r\n" gives "a" and "b" with no empty last line, while a bare
    // LF stays inside its line.
    for (size_t end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(content.substr(start, end - start));
    if (start < content.size()) lines.push_back(content.substr(start));  // a last line without CR LF
    return lines;
}

Error writeStoredZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string archive, directory;
    for (const auto& [name, content] : entries) {
        const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size()));
        // The archive's size before this entry's local header is written is the offset the central
        // record must name.
        const uint32_t size = static_cast<uint32_t>(content.size()), offset = static_cast<uint32_t>(archive.size());
        std::string common;  // version needed .. name length, shared by both headers
        putLittleEndian(common, 20, 2);
        putLittleEndian(common, 0x0800, 2);  // names in UTF-8
        putLittleEndian(common, 0, 2);       // stored
        putLittleEndian(common, 0, 4);       // time and date
        putLittleEndian(common, crc, 4);
        // Both sizes are equal because entries are stored, not compressed.
        putLittleEndian(common, size, 4);
        putLittleEndian(common, size, 4);
        putLittleEndian(common, static_cast<uint32_t>(name.size()), 2);
        putLittleEndian(archive, 0x04034b50, 4);
        archive += common;
        putLittleEndian(archive, 0, 2);  // no extra field
        archive += name + content;
        putLittleEndian(directory, 0x02014b50, 4);
        putLittleEndian(directory, 20, 2);  // made by
        directory += common;
        putLittleEndian(directory, 0, 2);  // extra field length
        putLittleEndian(directory, 0, 2);  // comment length
        putLittleEndian(directory, 0, 2);  // disk
        putLittleEndian(directory, 0, 2);  // internal attributes
        putLittleEndian(directory, 0, 4);  // external attributes
        putLittleEndian(directory, offset, 4);
        directory += name;
    }
    // All local headers and contents come first, and the central directory starts here.
    const uint32_t directoryOffset = static_cast<uint32_t>(archive.size());
    archive += directory;
    putLittleEndian(archive, 0x06054b50, 4);
    putLittleEndian(archive, 0, 4);  // disk numbers
    putLittleEndian(archive, static_cast<uint32_t>(entries.size()), 2);
    putLittleEndian(archive, static_cast<uint32_t>(entries.size()), 2);
    putLittleEndian(archive, static_cast<uint32_t>(directory.size()), 4);
    putLittleEndian(archive, directoryOffset, 4);
    putLittleEndian(archive, 0, 2);  // no comment
    return fs::writeFile(path, archive);
}

std::string windowsPath(const std::string& given) {
    // Only a path starting with "/" changes: "/home/ci/Update.exe" becomes
    // "Z:\home\ci\Update.exe"; an empty, relative or Windows path is returned as given.
    if (given.empty() || given[0] != '/') return given;
    return "Z:" + replaceAll(given, "/", "\\");
}

}  // namespace nivra::gui
