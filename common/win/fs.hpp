#pragma once
// The file system as the programs use it, with UTF-8 paths. Absolute paths
// go to the system in their extended-length form, so paths under a deep
// profile folder work past 260 characters.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/error.hpp"
#include "handle.hpp"

namespace nivra::fs {

std::wstring systemPath(std::string_view path);

struct Status {
    bool found = false;
    bool folder = false;
    bool reparsePoint = false;  // symbolic link, junction or another reparse point
    bool link = false;          // a reparse point that stands for another entry (path::isLinkReparseTag)
    bool readOnly = false;
    uint64_t size = 0;
};
Status linkStatus(std::string_view path);  // the entry itself, links not followed
Status status(std::string_view path);      // links followed

// A file whose status can be read (links followed) and which is no folder.
bool exists(std::string_view path);
bool existsDir(std::string_view path);

struct DirEntry {
    std::string name;
    bool folder = false;
    bool reparsePoint = false;
    bool link = false;  // as in Status
};
// The entries of a folder in byte-wise order of their names.
Error listDir(std::string_view path, std::vector<DirEntry>& entries);

// An error when a link or junction stands at `path`: whatever writes there
// would write through it, outside the tree it means to change.
Error refuseLink(std::string_view path);

// Folders of one tree found to be real folders, no links or junctions, and
// held open without delete or write sharing until this object ends: while
// held, nobody can rename or remove one and put a link in its place, so a
// folder checked once needs no check again for every entry written below
// it. A folder that cannot be held is checked again each time it is met.
// The root is an absolute path; the relative ones are "\"-separated, clean.
class HeldFolders {
public:
    explicit HeldFolders(std::string root) : root_(std::move(root)) {}
    // An error when a link or junction stands at the root or at any existing
    // entry on the way from it to `root\relative`, the last one included;
    // every folder on the way is held.
    Error refuseLinksAlong(std::string_view relative);
    // `root\relative` made with its missing parents, every folder of it checked and held.
    Error makeDirs(std::string_view relative);

private:
    std::string root_;
    std::unordered_map<std::string, Handle> held_;  // by path below the root ("" is the root)
};

// Makes the folder and its missing parents, one level after another
// (no recursion, however deep the path).
Error makeDirs(std::string_view path);
// The bytes this user may still write on the volume that holds `folder`.
Error freeSpace(std::string_view folder, uint64_t& bytes);
// Removes a tree. A link or junction inside it is removed as a link; what it
// points at is never entered.
Error removeAll(std::string_view path);
Error removeFile(std::string_view path);
// Replaces the target; the rename reaches the disk before it returns.
Error rename(std::string_view from, std::string_view to);
Error clearReadOnly(std::string_view path);

Error readFile(std::string_view path, std::string& content);
// At most the first `limit` bytes of a file (fewer when it is shorter).
Error readFilePrefix(std::string_view path, size_t limit, std::string& content);
// The whole file, or an error when it holds more than `limit` bytes: memory
// stays bounded whatever lies on disk.
Error readFileAtMost(std::string_view path, size_t limit, std::string& content);
Error writeFile(std::string_view path, std::string_view content);
// One open, one write, one close, so concurrent writers add whole lines.
Error appendFile(std::string_view path, std::string_view content);

// An open file; closed on every path by its destructor.
class File {
public:
    enum class Share { ReadOnly, ReadWrite };
    static Error openRead(std::string_view path, File& file, Share share = Share::ReadWrite);
    static Error create(std::string_view path, File& file);  // created or truncated
    // The same, never through a link standing at `path`: a name that does
    // not exist yet is created without following anything, one that does is
    // checked first.
    static Error createNoLink(std::string_view path, File& file);

    Error read(void* buffer, size_t size, size_t& got);
    Error readAt(uint64_t offset, void* buffer, size_t size, size_t& got);
    Error write(const void* data, size_t size);
    Error flush();  // what was written, on the disk
    Error size(uint64_t& bytes) const;
    Error close();
    HANDLE handle() const { return handle_.get(); }
    const std::string& path() const { return path_; }

private:
    Handle handle_;
    std::string path_;
};

Error copyStream(File& from, File& to);

// A file replaced so that a power cut leaves the old bytes or the new ones,
// never an empty or zero-filled file: `write` fills `temporary`, which is
// flushed to the disk and closed (removed again on any failure); then
// commitReplace renames it over the target through the disk's cache.
Error writeDurably(std::string_view temporary, const std::function<Error(File&)>& write);
Error commitReplace(std::string_view temporary, std::string_view target);
// Both, for a whole text.
Error replaceDurably(std::string_view target, std::string_view temporary, std::string_view content);

// `p` made absolute against the working folder and cleaned.
Error makeAbsolute(const std::string& p, std::string& absolute);

// The whole buffer written to an open handle; `path` names it in errors.
Error writeAll(HANDLE handle, const void* data, size_t size, const std::string& path);
// Up to `size` bytes at `offset`; none at the end of the file.
Error readAt(HANDLE handle, uint64_t offset, void* buffer, size_t size, size_t& got, const std::string& path);
// The rest of an open file, appended to `content`.
Error readAll(File& file, std::string& content);

}  // namespace nivra::fs
