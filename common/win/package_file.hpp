#pragma once
// An update package held open from its check until it has been unpacked.
// Other programs may read it meanwhile but not write, replace or delete it,
// so the bytes that were verified are the bytes that get unpacked.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/error.hpp"
#include "core/zip.hpp"
#include "handle.hpp"

namespace nivra {

class PackageFile final : public zip::Source {
public:
    PackageFile() = default;
    explicit PackageFile(std::string path) : path_(std::move(path)) {}  // named, not open yet

    Error open();                           // the named package, once
    Error open(const std::string& path);    // an existing package
    Error create(const std::string& path);  // a new file, written through write() and then read back
    void close() { handle_.reset(); }
    bool isOpen() const { return static_cast<bool>(handle_); }
    // None while open; else why not: the error of opening it, or that it never was.
    Error usable() const;
    const std::string& path() const { return path_; }

    Error write(const void* data, size_t size);
    uint64_t size() const override;
    Error readAt(uint64_t offset, void* buffer, size_t length, size_t& bytesRead) override;

    using Digest = std::array<uint8_t, 32>;
    // Nobody can write the file while it is held, so its digest is taken
    // once however many checks ask for it.
    const std::optional<Digest>& knownDigest() const { return digest_; }
    void rememberDigest(const Digest& digest) { digest_ = digest; }

private:
    Handle handle_;
    std::string path_;
    std::optional<Digest> digest_;
    Error openError_;
};

// The SHA-256 of the whole file.
Error sha256(PackageFile& file, PackageFile::Digest& digest);
// The same as 64 lower-case hexadecimal digits.
Error sha256Hex(PackageFile& file, std::string& digest);

}  // namespace nivra
