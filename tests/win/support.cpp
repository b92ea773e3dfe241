/*
 * Backs the Windows tests with a FakeHost that records message boxes, dialogs and processes and
 * answers them from preset values instead of showing or running anything. An EnvGuard restores
 * each variable it changed, and a ScratchTree gives each test a fresh folder under the temp folder
 * whose name holds non-ASCII text, a quote, brackets and a percent sign. Helpers write and read
 * text, build a small stored ZIP in memory, make folder links through Wine's Unix side, and hash
 * with a separate SHA-256. Two more strip the timestamp from run-log lines and turn a folder into
 * a map from relative path to content.
 */
#include "support.hpp"

#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "core/package.hpp"
#include "core/winpath.hpp"
#include "win/env.hpp"
#include "win/fs.hpp"
#include "win/wide.hpp"

namespace nivra::test {

// Records the box and lets onBox react to it. Queued answers are given in order, and once none
// remain every box answers IDNO.
int FakeHost::messageBox(const std::string& text, unsigned flags) {
    boxes.push_back({text, flags});
    if (onBox) onBox(text);
    if (answers.empty()) return IDNO;
    int answer = answers.front();
    answers.pop_front();
    return answer;
}

// Every dialog gets the same dialogAnswer.
ui::FileDialogResult FakeHost::openFileDialog(const ui::FileDialogRequest& request) {
    dialogs.push_back(request);
    return dialogAnswer;
}

Error FakeHost::startDetached(const ProcessSpec& command) {
    detached.push_back(command);
    if (onDetach) onDetach(command);
    return detachResult;
}

ProcessOutcome FakeHost::runCollecting(const ProcessSpec& command) {
    collected.push_back(command);
    return onCollect ? onCollect(command) : ProcessOutcome{};
}

// Recorded into the same collected list as runCollecting, and it always reports success.
Error FakeHost::runWithOutput(const ProcessSpec& command, void*) {
    collected.push_back(command);
    return {};
}

// Only the first set of a name saves its old value, so several sets still restore the value from
// before the guard. An empty old value is saved as absent.
void EnvGuard::set(const std::string& name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
        std::string old = env::get(name);
        saved_[name] = old.empty() ? std::nullopt : std::optional<std::string>(old);
    }
    // A nullopt value passes nullptr, which removes the variable.
    SetEnvironmentVariableW(wide(name).c_str(), value ? wide(*value).c_str() : nullptr);
}

EnvGuard::~EnvGuard() {
    for (const auto& [name, value] : saved_)
        SetEnvironmentVariableW(wide(name).c_str(), value ? wide(*value).c_str() : nullptr);
}

ScratchTree::ScratchTree() {
    // Shared by every tree in the process, so two trees in one run get different names.
    static std::atomic<int> counter{0};
    std::string base = env::tempFolder();
    // Wine gives every process the same id and cannot remove a folder link,
    // so a tree left by an earlier run must never be taken up again: the
    // start time makes each run's names its own.
    static const std::string run = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64());
    // For example: nivra-tests-1234-98765-0\کاربر O'Neil [x] 50%. Tests work inside root_, and the
    // destructor removes its parent.
    root_ = path::join(base, "nivra-tests-" + run + "-" + std::to_string(counter++) + "\\کاربر O'Neil [x] 50%");
    // A folder that cannot be made throws, which ends the test that constructed the tree.
    if (Error err = fs::makeDirs(root_)) throw std::runtime_error(err.text());
}

ScratchTree::~ScratchTree() {
    // Moves the current directory out of the tree before removing it, because Windows does not
    // remove a folder that is a process's current directory.
    SetCurrentDirectoryW(wide(env::tempFolder()).c_str());
    (void)fs::removeAll(path::parent(root_));
}

std::string ScratchTree::operator/(const std::string& relative) const { return path::join(root_, relative); }

// Creates any missing parent folders first, and throws on failure so setup errors stop the test.
void writeText(const std::string& p, const std::string& text) {
    if (Error err = fs::makeDirs(path::parent(p))) throw std::runtime_error(err.text());
    if (Error err = fs::writeFile(p, text)) throw std::runtime_error(err.text());
}

std::string readText(const std::string& p) {
    std::string text;
    // A read that fails returns a marker with the error instead of throwing, so comparisons fail
    // and show why.
    if (Error err = fs::readFile(p, text)) return "<missing: " + err.text() + ">";
    return text;
}

void makeApp(const std::string& folder, const std::string& version) {
    // An empty version writes a package.json without a version field.
    writeText(path::join(folder, "package.json"),
              version.empty() ? "{\"name\":\"nivra\"}" : "{\"name\":\"nivra\",\"version\":\"" + version + "\"}");
    writeText(path::join(folder, "bin\\nivra.js"), "// server " + version + "\n");
}

namespace {

// Both helpers write little-endian, as the ZIP format requires.
void put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
void put32(std::string& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v & 0xFFFF));
    put16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace

// Builds every item as a stored entry: local headers followed by their data, then the central
// directory, then the end record. badCrc inverts all checksum bits, declaredSize overrides only
// the central directory's uncompressed size, and folder sets attribute 0x10 instead of 0x20. Sizes
// and counts are cut to 32 and 16 bits.
std::string makeZip(const std::vector<ZipItem>& items) {
    std::string body, directory;
    for (const auto& item : items) {
        uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(item.data.data()), static_cast<uInt>(item.data.size()));
        if (item.badCrc) crc ^= 0xFFFFFFFFu;
        // Taken before this item is appended, so it points at the item's own local header.
        uint32_t offset = static_cast<uint32_t>(body.size());
        std::string header;
        put32(header, 0x04034b50);
        put16(header, 20);
        put16(header, 0x0800);  // UTF-8 names
        put16(header, 0);       // stored
        put16(header, 0);
        put16(header, 0x21);
        put32(header, crc);
        put32(header, static_cast<uint32_t>(item.data.size()));
        put32(header, static_cast<uint32_t>(item.data.size()));
        put16(header, static_cast<uint16_t>(item.name.size()));
        put16(header, 0);
        body += header + item.name + item.data;

        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0x0800);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, crc);
        put32(directory, static_cast<uint32_t>(item.data.size()));
        // The local header keeps the true size, so a declaredSize makes the two headers disagree.
        put32(directory, item.declaredSize.value_or(static_cast<uint32_t>(item.data.size())));
        put16(directory, static_cast<uint16_t>(item.name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, item.folder ? 0x10 : 0x20);
        put32(directory, offset);
        directory += item.name;
    }
    std::string end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    // The same count serves as this disk's entries and the total entries.
    put16(end, static_cast<uint16_t>(items.size()));
    put16(end, static_cast<uint16_t>(items.size()));
    put32(end, static_cast<uint32_t>(directory.size()));
    // The directory starts right after the last item's data, at body.size().
    put32(end, static_cast<uint32_t>(body.size()));
    put16(end, 0);
    return body + directory + end;
}

namespace {

// Looks up wine_get_unix_file_name at run time. Where it is absent, the result is nullopt, and
// makeFolderLink returns false. The returned buffer is freed with HeapFree on the process heap.
std::optional<std::string> unixPath(const std::string& windowsPath) {
    using ToUnix = char*(CDECL*)(const wchar_t*);
    auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix) return std::nullopt;
    char* converted = toUnix(wide(windowsPath).c_str());
    if (!converted) return std::nullopt;
    std::string result(converted);
    HeapFree(GetProcessHeap(), 0, converted);
    return result;
}

}  // namespace

bool makeFolderLink(const std::string& target, const std::string& link) {
    auto unixTarget = unixPath(target), unixLink = unixPath(link);
    if (!unixTarget || !unixLink) return false;
    // Runs the Unix ln -s through the Z: drive path, with both paths converted and quoted.
    std::wstring command = L"Z:\\bin\\ln -s \"" + wide(*unixTarget) + L"\" \"" + wide(*unixLink) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Wine may report a Linux program ended before it has run: wait for the link itself.
    for (int waited = 0; waited < 100 && !fs::linkStatus(link).reparsePoint; ++waited) Sleep(50);
    return fs::linkStatus(link).reparsePoint;
}

// A plain SHA-256 of the tests' own, so the program's hashing is checked
// against something other than itself.
std::string sha256Hex(const std::string& bytes) {
    static const uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    // Padding: 0x80, then zeros until the length is 56 mod 64, then the bit length as 8 big-endian
    // bytes. A 3-byte input becomes 3 + 1 + 52 + 8 = 64 bytes, one block.
    std::string message = bytes;
    uint64_t bits = uint64_t(bytes.size()) * 8;
    message += static_cast<char>(0x80);
    while (message.size() % 64 != 56) message += '\0';
    for (int i = 7; i >= 0; --i) message += static_cast<char>((bits >> (i * 8)) & 0xFF);
    auto rotr = [](uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
    for (size_t block = 0; block < message.size(); block += 64) {
        uint32_t w[64];
        // Reads each block as sixteen big-endian 32-bit words; 668–671 extend them to 64.
        for (int i = 0; i < 16; ++i) {
            const auto* p = reinterpret_cast<const unsigned char*>(message.data() + block + i * 4);
            w[i] = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
        }
        for (int i = 16; i < 64; ++i) {
            uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int i = 0; i < 64; ++i) {
            uint32_t t1 = hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
            uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            // Shifts the eight working variables one place per round.
            hh = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += hh;
    }
    std::string hex;
    for (uint32_t word : h) {
        char part[9];
        // Each word prints as 8 lowercase hex digits, so the 8 words give 64 characters.
        std::snprintf(part, sizeof part, "%08x", word);
        hex += part;
    }
    return hex;
}

std::vector<std::string> logLines(const std::string& logPath) {
    std::string text;
    std::vector<std::string> lines;
    // A log that cannot be read yields no lines.
    if (fs::readFile(logPath, text)) return lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Drops the first 20 characters, the timestamp; shorter lines are kept whole.
        lines.push_back(line.size() >= 20 ? line.substr(20) : line);  // "YYYY-MM-DD hh:mm:ss "
        // Skips the CRLF. A last line without one ends at the end of the text.
        start = end + 2;
    }
    return lines;
}

namespace {

// Folders appear with a trailing backslash and empty content. A linked folder is listed but not
// entered, so the walk never leaves the tree. A folder that cannot be listed adds nothing.
void collect(const std::string& folder, const std::string& prefix, std::map<std::string, std::string>& files) {
    std::vector<fs::DirEntry> entries;
    if (fs::listDir(folder, entries)) return;
    for (const auto& entry : entries) {
        std::string full = path::join(folder, entry.name), relative = prefix + entry.name;
        if (entry.folder) {
            files[relative + "\\"] = "";
            if (!entry.reparsePoint) collect(full, relative + "\\", files);
        } else {
            // Read through readText, so an unreadable file shows as its "<missing: …>" marker.
            files[relative] = readText(full);
        }
    }
}

}  // namespace

// The std::map keeps paths sorted, so two trees compare entry by entry.
std::map<std::string, std::string> treeOf(const std::string& folder) {
    std::map<std::string, std::string> files;
    collect(folder, "", files);
    return files;
}

}  // namespace nivra::test
