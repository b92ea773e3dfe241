/*
 * Opens, creates, writes, reads and hashes one update package through a single Windows handle.
 * Both open and create let other processes read the file but never write it, so a digest taken
 * once stays valid for as long as the handle lives. Opening, creating and writing all clear the
 * cached digest. sha256 reads the file through readAt in 1 MiB blocks into the system's SHA-256
 * and stores the result on the PackageFile, and sha256Hex formats that result as hexadecimal.
 */
#include "package_file.hpp"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <vector>

#include "core/package.hpp"
#include "fs.hpp"
#include "sys_error.hpp"

namespace nivra {

Error PackageFile::open() { return open(path_); }

Error PackageFile::open(const std::string& p) {
    path_ = p;
    HANDLE h = CreateFileW(fs::systemPath(p).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    // The error is kept in openError_, so a later usable() can say why the package is not open.
    openError_ = h == INVALID_HANDLE_VALUE ? lastPathError("open", p) : Error();
    handle_ = Handle(h);
    // The new file may differ from the one hashed before, so any earlier digest is dropped.
    digest_.reset();
    return openError_;
}

Error PackageFile::create(const std::string& p) {
    path_ = p;
    // CREATE_ALWAYS empties an existing file, and read access comes with write access so that the
    // same handle can read back what was written.
    HANDLE h = CreateFileW(fs::systemPath(p).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    openError_ = h == INVALID_HANDLE_VALUE ? lastPathError("open", p) : Error();
    handle_ = Handle(h);
    digest_.reset();
    return openError_;
}

Error PackageFile::usable() const {
    if (handle_) return {};
    // There are three outcomes: open gives no error, a failed open gives that failure, and a
    // package that was never opened gives a generic message.
    return openError_ ? openError_ : Error::failure("open " + path_ + ": the package is not open");
}

Error PackageFile::write(const void* data, size_t size) {
    // Any write makes the digest stale.
    digest_.reset();
    return fs::writeAll(handle_.get(), data, size, path_);
}

uint64_t PackageFile::size() const {
    LARGE_INTEGER value{};
    // A failed size query is reported as 0, the same as an empty file.
    return GetFileSizeEx(handle_.get(), &value) ? static_cast<uint64_t>(value.QuadPart) : 0;
}

Error PackageFile::readAt(uint64_t offset, void* buffer, size_t length, size_t& bytesRead) {
    return fs::readAt(handle_.get(), offset, buffer, length, bytesRead, path_);
}

namespace {

// The system's SHA-256 (BCrypt), closed on every path.
class Sha256 {
public:
    Sha256() {
        // ok_ is set only when both calls succeed, and the destructor releases whichever of the
        // two handles was obtained.
        if (BCryptOpenAlgorithmProvider(&algorithm_, BCRYPT_SHA256_ALGORITHM, nullptr, 0) == 0)
            ok_ = BCryptCreateHash(algorithm_, &hash_, nullptr, 0, nullptr, 0, 0) == 0;
    }
    ~Sha256() {
        if (hash_) BCryptDestroyHash(hash_);
        if (algorithm_) BCryptCloseAlgorithmProvider(algorithm_, 0);
    }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    bool ok() const { return ok_; }
    bool add(const void* data, size_t size) {
        return BCryptHashData(hash_, static_cast<PUCHAR>(const_cast<void*>(data)), static_cast<ULONG>(size), 0) == 0;
    }
    bool finish(PackageFile::Digest& digest) {
        return BCryptFinishHash(hash_, digest.data(), static_cast<ULONG>(digest.size()), 0) == 0;
    }

private:
    BCRYPT_ALG_HANDLE algorithm_ = nullptr;
    BCRYPT_HASH_HANDLE hash_ = nullptr;
    bool ok_ = false;
};

}  // namespace

Error sha256(PackageFile& file, PackageFile::Digest& digest) {
    // A cached digest is returned without reading the file again.
    if (file.knownDigest()) {
        digest = *file.knownDigest();
        return {};
    }
    Sha256 sha;
    if (!sha.ok()) return Error::failure("sha256: the system's hash provider is not available");
    // The buffer is 1 << 20 = 1,048,576 bytes, so the size passed to BCryptHashData always fits
    // its ULONG.
    std::vector<char> buffer(1 << 20);
    for (uint64_t offset = 0;;) {
        size_t got = 0;
        if (Error err = file.readAt(offset, buffer.data(), buffer.size(), got)) return err;
        // A read of zero bytes marks the end of the file.
        if (got == 0) break;
        if (!sha.add(buffer.data(), got)) return Error::failure("sha256: hashing failed");
        offset += got;
    }
    if (!sha.finish(digest)) return Error::failure("sha256: hashing failed");
    // The digest is stored so that later checks on the same open package skip the whole read.
    file.rememberDigest(digest);
    return {};
}

Error sha256Hex(PackageFile& file, std::string& digest) {
    PackageFile::Digest bytes;
    if (Error err = sha256(file, bytes)) return err;
    digest = package::hexDigest(bytes.data(), bytes.size());
    return {};
}

}  // namespace nivra
