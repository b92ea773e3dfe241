// Times one step of the package check or unpacking with the updater's own
// code, for tools/bench-package.sh. Usage:
//   bench_package bare <package>           a bare BCrypt SHA-256 loop over the file
//   bench_package verify <package>         the updater's checksum check
//   bench_package unzip <package> <folder> the updater's unpacking
//   bench_package inflate <package>        inflating and checking every entry in
//                                          memory, nothing written
//   bench_package inflate-file <package>   the same from the package's file, as
//                                          the unpacking reads it, nothing written
//   bench_package copy <source> <target>   the updater's tree copy
//   bench_package setup <pack folder> <temp folder>
//                                          Setup.exe's run with the package in the
//                                          pack folder: check, unpack, hand-over
//                                          (the installer script ends at once)
//   bench_package update <app folder> <package> <temp folder>
//                                          Update.exe's whole run in-process, yes
//                                          to its version question; the time is
//                                          until its last box ("updated")
#include <windows.h>
#include <bcrypt.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/inflate_ahead.hpp"
#include "core/winpath.hpp"
#include "driver.hpp"
#include "launcher.hpp"
#include "steps.hpp"
#include "win/fs.hpp"
#include "win/host.hpp"
#include "win/unpack.hpp"
#include "win/wide.hpp"

namespace {

int bareHash(const std::string& file) {
    HANDLE h = CreateFileW(nivra::fs::systemPath(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 1;
    BCRYPT_ALG_HANDLE algorithm;
    BCRYPT_HASH_HANDLE hash;
    BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
    BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0);
    std::vector<unsigned char> buffer(1 << 20);
    DWORD n = 0;
    while (ReadFile(h, buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr) && n > 0)
        BCryptHashData(hash, buffer.data(), n, 0);
    unsigned char digest[32];
    BCryptFinishHash(hash, digest, sizeof digest, 0);
    BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    CloseHandle(h);
    return 0;
}

// What unpacking costs without the file system: the package read into
// memory first (the timing starts again after that), then every entry
// inflated and its CRC-32 checked, the output thrown away.
int inflateOnly(const std::string& file, std::chrono::steady_clock::time_point& start) {
    std::string bytes;
    if (nivra::fs::readFile(file, bytes)) return 1;
    start = std::chrono::steady_clock::now();
    nivra::zip::MemorySource source(bytes);
    nivra::zip::Archive archive;
    if (nivra::zip::Archive::open(source, archive)) return 1;
    nivra::EntryBuffer buffer;
    for (const auto& entry : archive.entries()) {
        if (entry.isFolder()) continue;
        nivra::Error err = nivra::copyEntry(archive, entry, buffer, [](const void*, size_t) { return nivra::Error(); });
        if (err) {
            std::fprintf(stderr, "inflate: %s\n", err.text().c_str());
            return 1;
        }
    }
    return 0;
}

// The unpacking's reading side alone: the package read from its file and
// every entry inflated and checked on the second thread, as the unpacking
// does it, the blocks thrown away instead of written.
int inflateFromFile(const std::string& file) {
    nivra::PackageFile held(file);
    nivra::Error err = held.open();
    nivra::zip::BufferedSource source(held);
    nivra::zip::Archive archive;
    if (!err) err = nivra::zip::Archive::open(source, archive);
    std::vector<const nivra::zip::Entry*> files;
    for (const auto& entry : archive.entries())
        if (!entry.isFolder()) files.push_back(&entry);
    nivra::zip::InflateAhead ahead(archive, files);
    if (!err) err = ahead.start();
    nivra::zip::InflateAhead::Block block;
    for (size_t i = 0; i < files.size() && !err; ++i) {
        do err = ahead.next(block);
        while (!err && !block.last);
    }
    if (err) std::fprintf(stderr, "inflate-file: %s\n", err.text().c_str());
    return err ? 1 : 0;
}

// The user and the outside world of a bench run: yes to the first box (the
// version question), no to the next (starting the application); the
// installer script ends at once. Notes when each box came.
class BenchHost final : public nivra::Host {
public:
    BenchHost(std::chrono::steady_clock::time_point start, std::optional<std::string> exe)
        : start_(start), exe_(std::move(exe)) {}
    std::vector<double> boxes;

    std::optional<std::string> executablePath() override { return exe_ ? exe_ : system_.executablePath(); }
    int messageBox(const std::string&, unsigned) override {
        boxes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count());
        return boxes.size() == 1 ? IDYES : IDNO;
    }
    nivra::ui::FileDialogResult openFileDialog(const nivra::ui::FileDialogRequest&) override { return {false, "", ""}; }
    nivra::Error startDetached(const nivra::ProcessSpec& command) override { return system_.startDetached(command); }
    nivra::ProcessOutcome runCollecting(const nivra::ProcessSpec& command) override {
        return system_.runCollecting(command);
    }
    nivra::Error runWithOutput(const nivra::ProcessSpec&, void*) override { return {}; }
    void pause(std::chrono::milliseconds duration) override { system_.pause(duration); }

private:
    std::chrono::steady_clock::time_point start_;
    std::optional<std::string> exe_;
    nivra::SystemHost system_;
};

void useTempFolder(const std::wstring& folder) {
    SetEnvironmentVariableW(L"TEMP", folder.c_str());
    SetEnvironmentVariableW(L"TMP", folder.c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    const std::string mode = nivra::narrow(argv[1]), package = nivra::narrow(argv[2]);
    auto start = std::chrono::steady_clock::now();
    int code = 0;
    std::optional<double> untilLastBox;  // the whole update is timed to its last box
    if (mode == "bare") {
        code = bareHash(package);
    } else if (mode == "verify") {
        nivra::PackageFile held(package);
        nivra::Error err = held.open();
        if (!err) err = nivra::verifyChecksum(held, nivra::MissingChecksum::IsError, nullptr);
        if (err) std::fprintf(stderr, "verify: %s\n", err.text().c_str());
        code = err ? 1 : 0;
    } else if (mode == "unzip" && argc > 3) {
        nivra::PackageFile held(package);
        nivra::Error err = held.open();
        if (!err) err = nivra::unzip(held, nivra::narrow(argv[3]));
        if (err) std::fprintf(stderr, "unzip: %s\n", err.text().c_str());
        code = err ? 1 : 0;
    } else if (mode == "inflate-file") {
        code = inflateFromFile(package);
    } else if (mode == "inflate") {
        code = inflateOnly(package, start);
    } else if (mode == "copy" && argc > 3) {
        nivra::SystemHost host;
        nivra::Error err = nivra::update::copyTree(host, package, nivra::narrow(argv[3]));
        if (err) std::fprintf(stderr, "copy: %s\n", err.text().c_str());
        code = err ? 1 : 0;
    } else if (mode == "setup" && argc > 3) {
        useTempFolder(argv[3]);
        BenchHost host(start, nivra::path::join(package, "Setup.exe"));
        code = nivra::setup::runSetup(host, "Write-Output 'bench'\r\n");
        if (!host.boxes.empty()) std::fprintf(stderr, "setup showed a box\n");
    } else if (mode == "update" && argc > 4) {
        useTempFolder(argv[4]);
        SetEnvironmentVariableW(L"APPDATA", argv[4]);
        BenchHost host(start, std::nullopt);
        code = nivra::update::runUpdater(host, {"--source-dir", package, nivra::narrow(argv[3])});
        if (host.boxes.size() == 2) {
            std::printf("question at=%.3f\n", host.boxes[0]);
            untilLastBox = host.boxes[1];
        } else {
            code = 1;
        }
    } else {
        return 2;
    }
    double seconds = untilLastBox ? *untilLastBox
                                  : std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PROCESS_MEMORY_COUNTERS memory{};
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    std::printf("%s seconds=%.3f peak_mib=%.1f\n", mode.c_str(), seconds, memory.PeakWorkingSetSize / 1048576.0);
    return code;
}
