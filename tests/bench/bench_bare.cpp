// The least file work Windows (here Wine) needs for what the updater does,
// with nothing of the updater's own: a yardstick for tools/bench-package.sh.
// Only Win32 calls, no checks, no zip reading, no inflating, no CRC.
//   bench_bare write <listing> <folder>   folders and files of the given sizes
//   bench_bare copy <source> <target>     a tree copy that leaves out the skip names
//   bench_bare copy-part <source> <target>
//                                         the same, each file written to ".part"
//                                         and renamed over the target
//   bench_bare copy-durable <source> <target>
//                                         the same, each ".part" also flushed
//                                         before the rename
// The listing (UTF-8, one entry a line): "D <relative folder>" or
// "F <bytes> <relative file>", folders listed before what they hold.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cwctype>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr DWORD kBlock = 256 * 1024;  // the updater's write size

std::wstring fromUtf8(const std::string& text) {
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::wstring extended(std::wstring path) {
    for (auto& c : path)
        if (c == L'/') c = L'\\';
    return L"\\\\?\\" + path;
}

bool writeSized(const std::wstring& path, unsigned long long bytes, const std::vector<char>& zeros) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    while (ok && bytes > 0) {
        DWORD chunk = static_cast<DWORD>(bytes < kBlock ? bytes : kBlock), n = 0;
        ok = WriteFile(h, zeros.data(), chunk, &n, nullptr) && n == chunk;
        bytes -= chunk;
    }
    return CloseHandle(h) && ok;
}

int writeListing(const std::string& listing, const std::wstring& folder) {
    std::ifstream in(listing, std::ios::binary);
    if (!in) return 1;
    std::vector<char> zeros(kBlock, 'x');
    CreateDirectoryW(folder.c_str(), nullptr);
    for (std::string line; std::getline(in, line);) {
        if (line.size() < 3) continue;
        if (line[0] == 'D') {
            if (!CreateDirectoryW((folder + L"\\" + fromUtf8(line.substr(2))).c_str(), nullptr) &&
                GetLastError() != ERROR_ALREADY_EXISTS)
                return 1;
            continue;
        }
        size_t cut = line.find(' ', 2);
        unsigned long long bytes = std::stoull(line.substr(2, cut - 2));
        if (!writeSized(folder + L"\\" + fromUtf8(line.substr(cut + 1)), bytes, zeros)) return 1;
    }
    return 0;
}

bool skipped(std::wstring name) {
    for (auto& c : name) c = static_cast<wchar_t>(std::towlower(c));
    return name == L".git" || name == L"setup.exe" || name == L"node_modules" || name == L"prerequisites";
}

enum class Way { Plain, Part, Durable };

bool copyFileBare(const std::wstring& from, const std::wstring& to, Way way, std::vector<char>& buffer) {
    HANDLE in = CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    const std::wstring written = way == Way::Plain ? to : to + L".part";
    HANDLE out = CreateFileW(written.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = out != INVALID_HANDLE_VALUE;
    DWORD n = 0, put = 0;
    while (ok && ReadFile(in, buffer.data(), kBlock, &n, nullptr) && n > 0)
        ok = WriteFile(out, buffer.data(), n, &put, nullptr) && put == n;
    if (ok && way == Way::Durable) ok = FlushFileBuffers(out);
    if (out != INVALID_HANDLE_VALUE) ok = CloseHandle(out) && ok;
    CloseHandle(in);
    if (ok && way != Way::Plain) ok = MoveFileExW(written.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    return ok;
}

bool copyTree(const std::wstring& from, const std::wstring& to, Way way, std::vector<char>& buffer) {
    if (!CreateDirectoryW(to.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW((from + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L".." || skipped(name)) continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ok = copyTree(from + L"\\" + name, to + L"\\" + name, way, buffer);
        else
            ok = copyFileBare(from + L"\\" + name, to + L"\\" + name, way, buffer);
    } while (ok && FindNextFileW(search, &found));
    FindClose(search);
    return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) return 2;
    const std::wstring mode = argv[1];
    auto start = std::chrono::steady_clock::now();
    int code = 2;
    if (mode == L"write") {
        int n = WideCharToMultiByte(CP_UTF8, 0, argv[2], -1, nullptr, 0, nullptr, nullptr);
        std::string listing(n, '\0');
        WideCharToMultiByte(CP_UTF8, 0, argv[2], -1, listing.data(), n, nullptr, nullptr);
        listing.resize(n - 1);
        code = writeListing(listing, extended(argv[3]));
    } else if (mode == L"copy" || mode == L"copy-part" || mode == L"copy-durable") {
        std::vector<char> buffer(kBlock);
        Way way = mode == L"copy" ? Way::Plain : mode == L"copy-part" ? Way::Part : Way::Durable;
        code = copyTree(extended(argv[2]), extended(argv[3]), way, buffer) ? 0 : 1;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("bare seconds=%.3f\n", seconds);
    return code;
}
