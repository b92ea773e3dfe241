// robocopy.exe of the Windows Forms bench's prefix. Wine 8's own robocopy
// ends with 16 (bad parameter) on the options the installer passes (/XD,
// /XF, /nc, /ns, /np), so this one does what Windows' robocopy does with
// exactly those: copies every file and folder of the source over the
// destination (/E: empty folders too), leaving out folders named by /XD
// and files named by /XF at any depth (names without regard to case),
// never following links. Exit codes as robocopy's: 0 nothing copied,
// 1 files copied, 8 some file could not be copied, 16 a bad call.
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool sameName(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool listed(const std::vector<std::wstring>& names, const std::wstring& name) {
    for (const auto& entry : names)
        if (sameName(entry, name)) return true;
    return false;
}

struct Copy {
    std::vector<std::wstring> skippedFolders, skippedFiles;
    int copied = 0, failed = 0;

    void tree(const fs::path& from, const fs::path& to) {
        std::error_code error;
        fs::create_directories(to, error);
        for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
            const fs::path source = it->path(), target = to / source.filename();
            const std::wstring name = source.filename().wstring();
            if (it->is_symlink(error)) continue;
            if (it->is_directory(error)) {
                if (!listed(skippedFolders, name)) tree(source, target);
            } else if (!listed(skippedFiles, name)) {
                if (CopyFileW(source.c_str(), target.c_str(), FALSE)) ++copied;
                else ++failed;
            }
        }
        if (error) ++failed;
    }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::wstring> places;
    Copy copy;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg.empty() || arg[0] != L'/') {
            places.push_back(arg);
        } else if (sameName(arg, L"/XD") && i + 1 < argc) {
            copy.skippedFolders.push_back(argv[++i]);
        } else if (sameName(arg, L"/XF") && i + 1 < argc) {
            copy.skippedFiles.push_back(argv[++i]);
        } else if (!listed({L"/E", L"/NFL", L"/NDL", L"/NJH", L"/NJS", L"/NC", L"/NS", L"/NP"}, arg)) {
            return 16;
        }
    }
    std::error_code error;
    if (places.size() != 2 || !fs::is_directory(places[0], error)) return 16;
    copy.tree(places[0], places[1]);
    if (copy.failed) return 8;
    return copy.copied ? 1 : 0;
}
