#pragma once
// A small zip archive reader over zlib. It reads the central directory
// (ZIP64 included), and streams stored and deflated entries while checking
// each entry's size and CRC-32. Nothing is held in memory whole: an open
// entry costs about 100 KiB at most (a 64 KiB input block and zlib's state)
// whatever the archive claims, and the directory costs memory only for the
// entries actually present in the file. Entries that overlap each other or
// the directory are refused, which stops archives that unpack to far more
// than their size by reusing one stretch of data.
//
// Names are returned as UTF-8: an Info-ZIP Unicode Path extra field (0x7075)
// whose checksum matches the stored name wins; otherwise the stored bytes are
// taken as they are when they are valid UTF-8 (flagged with bit 11, plain
// ASCII, or UTF-8 written without the flag as Info-ZIP does on Unix); any
// other name, even one wrongly flagged, is decoded from code page 437, the
// code page the zip format names for unflagged names.
//
// Errors are values (empty on success); nothing here throws.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"

namespace nivra::zip {

// Random access to the archive's bytes. The Windows layer backs it with a
// file handle that stays open (so the verified bytes are the ones read);
// tests and the fuzzer use memory.
class Source {
public:
    virtual ~Source() = default;
    virtual uint64_t size() const = 0;
    // Reads up to `length` bytes at `offset`. Fewer bytes than asked (but
    // more than none) is a valid answer; none means the end was reached.
    virtual Error readAt(uint64_t offset, void* buffer, size_t length, size_t& bytesRead) = 0;
};

// Bytes in memory, not owned: they must outlive the source.
class MemorySource final : public Source {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    uint64_t size() const override { return bytes_.size(); }
    Error readAt(uint64_t offset, void* buffer, size_t length, size_t& bytesRead) override;

private:
    std::string_view bytes_;
};

// Another source read through a window of `window` bytes: reads that fall in
// the window are served from memory, a read past it moves the window there.
// An archive is read mostly front to back in small pieces (each entry's
// header, then its data), which this turns into a few large reads; on a
// system where each read of a file costs a trip through the kernel, that is
// most of the reading's cost. A read as large as the window goes straight to
// the source. The source's size is read once: its bytes must not change
// while this reads them (the package is held against writers).
class BufferedSource final : public Source {
public:
    static constexpr size_t kWindow = 1024 * 1024;
    explicit BufferedSource(Source& inner, size_t window = kWindow)
        : inner_(inner), window_(window), size_(inner.size()) {}
    uint64_t size() const override { return size_; }
    Error readAt(uint64_t offset, void* buffer, size_t length, size_t& bytesRead) override;

private:
    Source& inner_;
    const size_t window_;
    const uint64_t size_;
    std::string bytes_;      // the window's contents
    uint64_t start_ = 0;     // where in the source they begin
};

constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;

struct Entry {
    std::string name;     // UTF-8, as written in the archive ("/" or "\" separators)
    std::string rawName;  // the stored bytes
    uint16_t versionMadeBy = 0;  // high byte: the system that made the entry
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc32 = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint64_t localHeaderOffset = 0;
    uint32_t externalAttributes = 0;

    bool isEncrypted() const { return (flags & 0x0001) != 0; }
    bool hasDataDescriptor() const { return (flags & 0x0008) != 0; }
    // A folder when its name ends with "/" or "\", or its attributes say so:
    // the MS-DOS directory bit (0x10), or for entries made on Unix or macOS
    // the S_IFDIR type in the high 16 bits.
    bool isFolder() const;
};

// Streams one entry's data. The last call that reaches the end checks the
// byte count and the CRC-32 against the directory and returns an error on
// any mismatch, truncation or corrupt deflate data: a short entry is never
// reported as a complete one.
class EntryReader {
public:
    virtual ~EntryReader() = default;
    // Fills up to `capacity` bytes. `bytesRead` == 0 with no error: the end,
    // fully checked.
    virtual Error read(void* buffer, size_t capacity, size_t& bytesRead) = 0;
};

class Archive {
public:
    // Reads the directory of the archive in `source`. The source must
    // outlive the archive and every reader opened from it.
    static Error open(Source& source, Archive& archive);

    const std::vector<Entry>& entries() const { return entries_; }

    // Checks the entry's local header and opens its data for reading.
    Error openEntry(const Entry& entry, std::unique_ptr<EntryReader>& reader) const;

private:
    Source* source_ = nullptr;
    std::vector<Entry> entries_;
};

// Converts code page 437 text to UTF-8 (bytes below 0x80 are ASCII).
std::string cp437ToUtf8(std::string_view bytes);

}  // namespace nivra::zip
