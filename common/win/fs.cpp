/*
 * Wraps the Win32 file calls behind UTF-8 paths. Each entry point turns its path into a system
 * path with systemPath, makes the call, and turns a failure into an Error that names the operation
 * and the path. Status queries read attributes first and fall back to the folder listing for
 * reparse tags; status then follows a reparse point by opening it. HeldFolders keeps folder
 * handles open in held_, so a tree walked once stays free of links. The durable-write helpers
 * chain create, write, flush, close and a write-through rename.
 */
#include "fs.hpp"

#include <algorithm>

#include "core/winpath.hpp"
#include "env.hpp"
#include "sys_error.hpp"
#include "wide.hpp"

namespace nivra::fs {

std::wstring systemPath(std::string_view p) {
    if (p.size() >= 4 && path::isSeparator(p[0]) && path::isSeparator(p[1]) && (p[2] == '?' || p[2] == '.') &&
        path::isSeparator(p[3]))
        return wide(path::fromSlash(p));
    if (!path::isAbsolute(p)) return wide(p);
    std::string clean = path::clean(p);
    if (startsWith(clean, "\\\\")) return wide("\\\\?\\UNC\\" + clean.substr(2));
    return wide("\\\\?\\" + clean);
}

namespace {

// `tag` is the reparse tag when the entry is a reparse point.
Status fromAttributes(DWORD attributes, uint64_t size, DWORD tag = 0) {
    // Callers without a tag leave it at 0, so link stays false whatever the attributes say. The
    // size joins two 32-bit halves: high 1 and low 5 give 4294967301.
    Status s;
    s.found = true;
    s.folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    s.reparsePoint = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    s.link = s.reparsePoint && path::isLinkReparseTag(tag);
    s.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    s.size = size;
    return s;
}

// For a reparse point, the find data's dwReserved0 holds the reparse tag, so listing entries can
// report link without opening each one.
Status fromFindData(const WIN32_FIND_DATAW& found) {
    return fromAttributes(found.dwFileAttributes, (uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow,
                          found.dwReserved0);
}

// Only attribute access and full sharing are asked for, so this opens entries that others hold
// open. Backup semantics lets a folder be opened; without FILE_FLAG_OPEN_REPARSE_POINT the open
// follows a link to its target.
Handle openForQuery(const std::wstring& p) {
    return Handle(CreateFileW(p.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

}  // namespace

// Ordinary entries are answered by GetFileAttributesExW alone. A reparse point needs its tag, and
// a sharing violation means the attribute call could not look, so both go on to the listing. Any
// other failure yields a default Status, meaning not found.
Status linkStatus(std::string_view p) {
    std::wstring sp = systemPath(p);
    WIN32_FILE_ATTRIBUTE_DATA data;
    bool read = GetFileAttributesExW(sp.c_str(), GetFileExInfoStandard, &data);
    if (read && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return fromAttributes(data.dwFileAttributes, (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    if (!read && GetLastError() != ERROR_SHARING_VIOLATION) return {};
    // The folder's listing carries the reparse tag, and still shows a file
    // held without sharing (a page file, say).
    WIN32_FIND_DATAW found;
    // With no wildcard in the name, FindFirstFileW lists just this one entry from its parent
    // folder.
    HANDLE search = FindFirstFileW(sp.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        if (!read) return {};
        // A root or a volume has no listing; a reparse point there is a mount, treated as a link.
        return fromAttributes(data.dwFileAttributes, (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    }
    // Only the first match is needed, so the search is closed before the status is built.
    FindClose(search);
    return fromFindData(found);
}

// Only reparse points cost an open. Because the handle follows the link, the attributes and size
// describe the target. A broken link, or a target that cannot be opened, gives not found.
Status status(std::string_view p) {
    Status s = linkStatus(p);
    if (!s.found || !s.reparsePoint) return s;
    Handle h = openForQuery(systemPath(p));
    BY_HANDLE_FILE_INFORMATION info;
    if (!h || !GetFileInformationByHandle(h.get(), &info)) return {};
    return fromAttributes(info.dwFileAttributes, (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
}

// An entry whose status cannot be read counts as neither a file nor a folder, here or in
// existsDir.
bool exists(std::string_view p) {
    Status s = status(p);
    return s.found && !s.folder;
}

bool existsDir(std::string_view p) {
    Status s = status(p);
    return s.found && s.folder;
}

// Basic info skips short names, and large fetch asks the system for bigger batches. The loop ends
// when FindNextFileW fails, and only ERROR_NO_MORE_FILES means the listing is complete. On success
// the entries come back sorted byte-wise, with . and .. dropped.
Error listDir(std::string_view p, std::vector<DirEntry>& entries) {
    entries.clear();
    std::wstring pattern = systemPath(path::join(p, "*"));
    // For a relative folder, the pattern is the folder, a backslash and *, passed to the system as
    // is.
    if (!path::isAbsolute(p)) pattern = wide(std::string(p) + "\\*");
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return lastPathError("open", p);
    do {
        std::string name = narrow(found.cFileName);
        if (name == "." || name == "..") continue;
        Status s = fromFindData(found);
        entries.push_back({name, s.folder, s.reparsePoint, s.link});
    } while (FindNextFileW(search, &found));
    // The last error is read before FindClose, which could change it.
    DWORD code = GetLastError();
    FindClose(search);
    if (code != ERROR_NO_MORE_FILES) return pathError("readdir", p, code);
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return {};
}

// Only a link reparse point is refused. A missing entry, a plain file or folder, or a reparse
// point of another kind gives no error.
Error refuseLink(std::string_view p) {
    if (!linkStatus(p).link) return {};
    return Error::failure("write " + std::string(p) + ": a link or junction stands there and is not followed");
}

namespace {

// The entry at `p` itself, a link not followed, held so that others may
// read and list it but neither write, rename nor remove it.
Handle openHeld(const std::string& p) {
    // Sharing read only denies others write and delete access, and renaming or removing the entry
    // needs delete access. So the name stays bound to this entry while the handle lives.
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, not its target.
    return Handle(CreateFileW(systemPath(p).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Unknown is used when there is no handle or its attributes cannot be read; callers then treat the
// folder as not held.
enum class HeldKind { Folder, Link, Other, Unknown };

// What the open handle itself shows: the entry held is the one that counts.
HeldKind heldKind(const Handle& h) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!GetFileInformationByHandleEx(h.get(), FileAttributeTagInfo, &info, sizeof info)) return HeldKind::Unknown;
    if ((info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && path::isLinkReparseTag(info.ReparseTag))
        return HeldKind::Link;
    return (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? HeldKind::Folder : HeldKind::Other;
}

}  // namespace

Error HeldFolders::refuseLinksAlong(std::string_view relative) {
    // A folder is held only when every folder above it is, so one held
    // folder stands for the whole way down to it.
    if (held_.count(std::string(relative))) return {};
    // ends lists the prefix lengths to check from the root down. For a\b they are 0, 1 and 3,
    // giving "", a and a\b. An empty relative path checks only the root.
    std::vector<size_t> ends{0};
    for (size_t i = 0; i < relative.size(); ++i)
        if (relative[i] == '\\') ends.push_back(i);
    if (!relative.empty()) ends.push_back(relative.size());
    // aboveHeld stays true while every folder so far is held. Once one cannot be held, nothing
    // below is opened or stored, which keeps the rule that a held folder implies held parents.
    bool aboveHeld = true;
    for (size_t end : ends) {
        std::string walked(relative.substr(0, end));
        // A held folder under held parents needs no new look.
        if (aboveHeld && held_.count(walked)) continue;
        const std::string at = walked.empty() ? root_ : path::join(root_, walked);
        Status s = linkStatus(at);
        // A missing entry ends the walk without error, since nothing exists below it to be a link.
        if (!s.found) return {};
        if (s.link) return refuseLink(at);
        if (!s.folder) return {};  // a file: nothing lies below it
        // The look and the open are two steps. The handle's own attributes decide, so a link
        // swapped in between is still caught.
        Handle h = aboveHeld ? openHeld(at) : Handle();
        HeldKind kind = h ? heldKind(h) : HeldKind::Unknown;
        if (kind == HeldKind::Link)  // put there since the look a moment ago
            return Error::failure("write " + at + ": a link or junction stands there and is not followed");
        // The open found no folder, so nothing below it needs checking.
        if (kind == HeldKind::Other) return {};
        if (kind == HeldKind::Folder) {
            // The handle moves into held_ and keeps the folder held until this object ends.
            held_.emplace(std::move(walked), std::move(h));
        } else {
            // The folder could not be held, so it and everything below are checked by linkStatus
            // alone, on this call and on later ones.
            aboveHeld = false;
        }
    }
    return {};
}

// The way is checked first, so no folder is made through a link. Then the missing folders are
// made, and the way is walked again so the new folders are checked and held too.
Error HeldFolders::makeDirs(std::string_view relative) {
    if (held_.count(std::string(relative))) return {};
    if (Error err = refuseLinksAlong(relative)) return err;
    const std::string full = relative.empty() ? root_ : path::join(root_, relative);
    if (Error err = fs::makeDirs(full)) return err;
    if (Error err = refuseLinksAlong(relative)) return err;  // the folders just made, held in turn
    // Gone again before it could be held: whatever stands there next is not
    // known to be no link, so nothing is written below it.
    if (!held_.count(std::string(relative)) && !linkStatus(full).folder)
        return Error::failure("mkdir " + full + ": the folder was removed while it was being made");
    return {};
}

Error makeDirs(std::string_view p) {
    // Up to the nearest folder that exists, then down again creating each.
    std::vector<std::string> missing;
    // missing collects paths from the deepest up. For C:\a\b\c with only C:\a present, it holds
    // C:\a\b\c, then C:\a\b. The walk also stops at a root, whose parent is itself, or at . for a
    // relative path.
    for (std::string current(p);;) {
        Status s = status(current);
        if (s.found) {
            // Something that exists but is no folder blocks the way, and is reported with
            // ERROR_DIRECTORY.
            if (!s.folder) return pathError("mkdir", current, ERROR_DIRECTORY);
            break;
        }
        missing.push_back(current);
        std::string up = path::parent(current);
        if (up == path::clean(current) || up == ".") break;
        current = std::move(up);
    }
    // Folders are made from the shallowest down, each parent before its child.
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
        if (CreateDirectoryW(systemPath(*folder).c_str(), nullptr)) continue;
        DWORD code = GetLastError();
        if (existsDir(*folder)) continue;  // made meanwhile by someone else
        return pathError("mkdir", *folder, code);
    }
    return {};
}

Error freeSpace(std::string_view folder, uint64_t& bytes) {
    std::wstring sp = systemPath(folder);
    // GetDiskFreeSpaceExW takes a folder, so a trailing backslash is added. The available figure
    // is the space this caller may use, which quotas can make smaller than the volume's free
    // space.
    if (!sp.empty() && sp.back() != L'\\') sp += L'\\';
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(sp.c_str(), &available, nullptr, nullptr)) return lastPathError("statfs", folder);
    bytes = available.QuadPart;
    return {};
}

Error clearReadOnly(std::string_view p) {
    std::wstring sp = systemPath(p);
    DWORD attributes = GetFileAttributesW(sp.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return lastPathError("chmod", p);
    // An entry that is already writable costs no second call. Otherwise only the read-only bit is
    // cleared, and the other attributes are written back as read.
    if (!(attributes & FILE_ATTRIBUTE_READONLY)) return {};
    if (!SetFileAttributesW(sp.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) return lastPathError("chmod", p);
    return {};
}

Error removeFile(std::string_view p) {
    std::wstring sp = systemPath(p);
    if (DeleteFileW(sp.c_str())) return {};
    DWORD code = GetLastError();
    // Deleting a read-only file fails with access denied, so that case clears the bit and tries
    // once more. If that also fails, the first error code is reported.
    if (code == ERROR_ACCESS_DENIED && !clearReadOnly(p) && DeleteFileW(sp.c_str())) return {};
    return pathError("remove", p, code);
}

Error removeAll(std::string_view p) {
    Status s = linkStatus(p);
    if (!s.found) return {};
    if (!s.folder) return removeFile(p);
    // A folder that is a reparse point is removed as an entry, without listing, so a junction's
    // target is never entered. Every child of a plain folder is tried even after one fails, and
    // the first error is returned before the folder itself is tried.
    if (!s.reparsePoint) {
        std::vector<DirEntry> entries;
        if (Error err = listDir(p, entries)) return err;
        Error first;
        for (const auto& entry : entries) {
            Error err = removeAll(path::join(p, entry.name));
            if (err && !first) first = err;
        }
        if (first) return first;
    }
    std::wstring sp = systemPath(p);
    if (RemoveDirectoryW(sp.c_str())) return {};
    DWORD code = GetLastError();
    if (code == ERROR_ACCESS_DENIED && !clearReadOnly(p) && RemoveDirectoryW(sp.c_str())) return {};
    return pathError("remove", p, code);
}

Error rename(std::string_view from, std::string_view to) {
    // MOVEFILE_WRITE_THROUGH makes the call return only after the move has been flushed to disk.
    // MOVEFILE_REPLACE_EXISTING lets it overwrite the target.
    if (MoveFileExW(systemPath(from).c_str(), systemPath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    return Error::failure("rename " + std::string(from) + " " + std::string(to) + ": " +
                          systemMessage(GetLastError()));
}

Error File::openRead(std::string_view p, File& file, Share share) {
    // Read sharing is always granted. ReadWrite also lets others write, rename or delete the file
    // while it is open. Sequential scan hints the cache to read ahead.
    DWORD mode = FILE_SHARE_READ | (share == Share::ReadWrite ? FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0);
    HANDLE h = CreateFileW(systemPath(p).c_str(), GENERIC_READ, mode, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return lastPathError("open", p);
    file.handle_.reset(h);
    file.path_ = std::string(p);
    return {};
}

Error File::create(std::string_view p, File& file) {
    // CREATE_ALWAYS truncates an existing file and follows a link at p. Others may only read the
    // file while it is open.
    HANDLE h = CreateFileW(systemPath(p).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return lastPathError("open", p);
    file.handle_.reset(h);
    file.path_ = std::string(p);
    return {};
}

Error File::read(void* buffer, size_t size, size_t& got) {
    DWORD n = 0;
    // Each call is one ReadFile, capped at 1 GiB so the size fits a DWORD: a 3 GiB request reads
    // at most 1073741824 bytes. got may be below size and is 0 at the end of the file, so callers
    // loop.
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
    if (!ReadFile(handle_.get(), buffer, chunk, &n, nullptr)) {
        got = 0;
        return lastPathError("read", path_);
    }
    got = n;
    return {};
}

Error File::readAt(uint64_t offset, void* buffer, size_t size, size_t& got) {
    return fs::readAt(handle_.get(), offset, buffer, size, got, path_);
}

Error File::write(const void* data, size_t size) { return writeAll(handle_.get(), data, size, path_); }

Error File::flush() {
    if (!FlushFileBuffers(handle_.get())) return lastPathError("flush", path_);
    return {};
}

Error File::size(uint64_t& bytes) const {
    LARGE_INTEGER value;
    if (!GetFileSizeEx(handle_.get(), &value)) return lastPathError("stat", path_);
    bytes = static_cast<uint64_t>(value.QuadPart);
    return {};
}

Error File::close() {
    // Closing here, rather than in the destructor, lets a failure be reported. Afterwards the
    // handle is empty.
    if (!handle_.close()) return lastPathError("close", path_);
    return {};
}

Error writeAll(HANDLE handle, const void* data, size_t size, const std::string& p) {
    const char* bytes = static_cast<const char*>(data);
    // WriteFile may write fewer bytes than asked, and each call is capped at 1 GiB, so the loop
    // advances by n until size reaches 0. A 2.5 GiB buffer takes at least three calls.
    while (size > 0) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
        DWORD n = 0;
        if (!WriteFile(handle, bytes, chunk, &n, nullptr)) return lastPathError("write", p);
        bytes += n;
        size -= n;
    }
    return {};
}

Error readAt(HANDLE handle, uint64_t offset, void* buffer, size_t size, size_t& got, const std::string& p) {
    OVERLAPPED at{};
    // The offset is split into low and high halves: 0x100000002 gives Offset 2 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD n = 0;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
    got = 0;
    if (!ReadFile(handle, buffer, chunk, &n, &at)) {
        // Reading at or past the end fails with ERROR_HANDLE_EOF, which is turned into success
        // with got 0.
        if (GetLastError() == ERROR_HANDLE_EOF) return {};
        return lastPathError("read", p);
    }
    got = n;
    return {};
}

Error makeAbsolute(const std::string& p, std::string& absolute) {
    if (path::isAbsolute(p)) {
        absolute = path::clean(p);
        return {};
    }
    auto cwd = env::currentFolder();
    // A relative path needs the working folder. When it cannot be read, an error is returned and
    // absolute is left unchanged.
    if (!cwd) return Error::failure("getwd: the working folder cannot be read");
    absolute = path::absolute(p, *cwd);
    return {};
}

Error copyStream(File& from, File& to) {
    // One buffer for every file a thread copies, not one allocated and
    // cleared for each of thousands of small files.
    thread_local std::string buffer(256 * 1024, '\0');
    // Copying stops when a read returns nothing. The destination is neither flushed nor closed
    // here.
    while (true) {
        size_t got = 0;
        if (Error err = from.read(buffer.data(), buffer.size(), got)) return err;
        if (got == 0) return {};
        if (Error err = to.write(buffer.data(), got)) return err;
    }
}

Error File::createNoLink(std::string_view p, File& file) {
    // CREATE_NEW fails on any existing name, link or not, so a new file is made without following
    // anything. Only when the name already exists is refuseLink consulted, and then create
    // truncates the file.
    HANDLE h = CreateFileW(systemPath(p).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        file.handle_.reset(h);
        file.path_ = std::string(p);
        return {};
    }
    DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) return pathError("open", p, code);
    if (Error err = refuseLink(p)) return err;
    return File::create(p, file);
}

Error readFile(std::string_view p, std::string& content) {
    content.clear();
    File file;
    if (Error err = File::openRead(p, file)) return err;
    return readAll(file, content);
}

Error readFilePrefix(std::string_view p, size_t limit, std::string& content) {
    content.clear();
    File file;
    if (Error err = File::openRead(p, file)) return err;
    // The string is sized to limit up front and read into in place, then shrunk to the bytes
    // actually read.
    content.resize(limit);
    size_t have = 0;
    while (have < limit) {
        size_t got = 0;
        if (Error err = file.read(content.data() + have, limit - have, got)) return err;
        if (got == 0) break;
        have += got;
    }
    content.resize(have);
    return {};
}

Error readFileAtMost(std::string_view p, size_t limit, std::string& content) {
    // One byte more than limit is asked for, because getting limit + 1 bytes proves the file is
    // larger. With limit 10, an 11-byte file fails and a 10-byte file succeeds.
    if (Error err = readFilePrefix(p, limit + 1, content)) return err;
    if (content.size() <= limit) return {};
    content.clear();
    return Error::failure("read " + std::string(p) + ": larger than " + std::to_string(limit) + " bytes");
}

Error readAll(File& file, std::string& content) {
    // A 64 KiB buffer on the stack for each call. content is appended to, never cleared.
    char buffer[64 * 1024];
    while (true) {
        size_t got = 0;
        if (Error err = file.read(buffer, sizeof buffer, got)) return err;
        if (got == 0) return {};
        content.append(buffer, got);
    }
}

Error writeFile(std::string_view p, std::string_view content) {
    File file;
    if (Error err = File::create(p, file)) return err;
    Error err = file.write(content.data(), content.size());
    // The file is closed even after a failed write, and a write error wins over a close error.
    Error closed = file.close();
    return err ? err : closed;
}

Error writeDurably(std::string_view temporary, const std::function<Error(File&)>& write) {
    File file;
    if (Error err = File::create(temporary, file)) return err;
    Error err = write(file);
    // The flush runs only after a successful write, while the close always runs. The first error
    // of write, flush and close wins, and any error removes the temporary, whatever that removal
    // returns.
    if (!err) err = file.flush();
    Error closed = file.close();
    if (!err) err = closed;
    if (err) (void)removeFile(temporary);
    return err;
}

Error commitReplace(std::string_view temporary, std::string_view target) { return rename(temporary, target); }

Error replaceDurably(std::string_view target, std::string_view temporary, std::string_view content) {
    if (Error err = writeDurably(temporary, [&](File& file) { return file.write(content.data(), content.size()); }))
        return err;
    // The temporary is written, flushed and closed before the rename. A failed rename removes the
    // temporary again.
    Error err = commitReplace(temporary, target);
    if (err) (void)removeFile(temporary);
    return err;
}

Error appendFile(std::string_view p, std::string_view content) {
    // FILE_APPEND_DATA without write access puts each write at the current end of the file, even
    // with other writers. OPEN_ALWAYS creates a missing file, and the Handle closes it on return.
    Handle h(CreateFileW(systemPath(p).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) return lastPathError("open", p);
    DWORD n = 0;
    if (!WriteFile(h.get(), content.data(), static_cast<DWORD>(content.size()), &n, nullptr))
        return lastPathError("write", p);
    return {};
}

}  // namespace nivra::fs
