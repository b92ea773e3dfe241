/*
 * Reads zip archives from a random-access Source without holding them whole. Archive::open finds
 * the end-of-directory record, switching to the ZIP64 end record when a locator precedes it, and
 * checks the directory bounds. It then walks the central directory through a block-buffered cursor
 * to build Entry values, and refuses archives whose entries overlap. openEntry checks an entry's
 * local header and returns a DataReader, which streams stored bytes or inflates raw deflate
 * through zlib while counting bytes and CRC-32, so the read that reaches the end compares both
 * with the directory. MemorySource and BufferedSource implement Source; every error travels back
 * as a value.
 */
#include "zip.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "text.hpp"

namespace nivra::zip {

namespace {

// Record signatures, each compared with le32 of the first four bytes of its record.
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kDirectoryHeaderSignature = 0x02014b50;
constexpr uint32_t kDirectoryEndSignature = 0x06054b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;

// Fixed parts of each record, before any variable-length name, extra field or comment.
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kDirectoryHeaderSize = 46;
constexpr size_t kDirectoryEndSize = 22;
constexpr size_t kZip64EndSize = 56;
constexpr size_t kZip64LocatorSize = 20;
// The end record's comment length is a 16-bit field, so the record must lie within the last 22 +
// 65535 bytes of the file.
constexpr size_t kMaxCommentSize = 0xFFFF;

// Header ids looked for in extra fields.
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint16_t kUnicodePathExtraId = 0x7075;

// Reading in blocks of this size keeps system calls few and memory flat.
constexpr size_t kBlockSize = 64 * 1024;

// High-byte values of versionMadeBy; isFolder reads only kMadeByUnix and kMadeByMac.
enum : uint8_t { kMadeByFat = 0, kMadeByUnix = 3, kMadeByNtfs = 11, kMadeByVfat = 14, kMadeByMac = 19 };

// Little-endian decoders, with the wider ones built from two halves: bytes 50 4B 03 04 give
// 0x04034B50.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) { return le16(p) | (static_cast<uint32_t>(le16(p + 2)) << 16); }
uint64_t le64(const uint8_t* p) { return le32(p) | (static_cast<uint64_t>(le32(p + 4)) << 32); }

Error notValid() { return Error::failure("zip: not a valid zip file"); }

Error entryError(std::string_view what, const std::string& name) {
    return Error::failure("zip: " + std::string(what) + ": " + name);
}

// Reads exactly `length` bytes at `offset`; running out is a format error.
Error readFully(Source& source, uint64_t offset, void* buffer, size_t length) {
    auto* out = static_cast<uint8_t*>(buffer);
    while (length > 0) {
        size_t got = 0;
        // A source may answer with fewer bytes than asked, so the loop keeps asking until the
        // request is filled. Zero bytes means the data ran out, and more bytes than asked would
        // overrun the buffer; both count as an invalid file.
        if (Error err = source.readAt(offset, out, length, got)) return err;
        if (got == 0 || got > length) return notValid();
        out += got, offset += got, length -= got;
    }
    return {};
}

// Tests a + b <= limit without wrapping, because a is checked first so that limit - a cannot
// underflow. With a=10, b=5, limit=14, it fails because 5 > 4. The sum is written only on success.
bool addWithin(uint64_t a, uint64_t b, uint64_t limit, uint64_t& sum) {
    if (a > limit || b > limit - a) return false;
    sum = a + b;
    return true;
}

// --- end of central directory --------------------------------------------

struct DirectoryInfo {
    // Values as the end record, or the ZIP64 record, claims them; readDirectoryInfo checks them
    // against end.
    uint64_t entryCount = 0;
    uint64_t size = 0;
    uint64_t offset = 0;
    uint64_t end = 0;  // where the directory's end records begin
};

// Finds the end-of-directory record in the last 64 KiB + 22 bytes: the last
// signature whose comment fits within the file.
Error findDirectoryEnd(Source& source, uint64_t& recordOffset, std::array<uint8_t, kDirectoryEndSize>& record) {
    const uint64_t fileSize = source.size();
    if (fileSize < kDirectoryEndSize) return notValid();
    // The tail is the whole file when the file is shorter than 22 + 65535 bytes.
    const size_t tailSize = static_cast<size_t>(std::min<uint64_t>(fileSize, kDirectoryEndSize + kMaxCommentSize));
    std::vector<uint8_t> tail(tailSize);
    const uint64_t tailStart = fileSize - tailSize;
    if (Error err = readFully(source, tailStart, tail.data(), tailSize)) return err;
    // Scans backwards from the last place a 22-byte record fits (i = tailSize - 22 down to 0), so
    // the signature nearest the end wins.
    for (size_t i = tailSize - kDirectoryEndSize + 1; i-- > 0;) {
        const uint8_t* p = tail.data() + i;
        if (le32(p) != kDirectoryEndSignature) continue;
        // Offset 20 holds the comment length. With tailSize 100, i 70 and a comment of 10,
        // 70+22+10 = 102 > 100, so the candidate is skipped. This passes over signature bytes that
        // happen to sit inside a comment.
        if (i + kDirectoryEndSize + le16(p + 20) > tailSize) continue;  // comment would run past the end
        recordOffset = tailStart + i;
        std::memcpy(record.data(), p, kDirectoryEndSize);
        return {};
    }
    return notValid();
}

// Reads the ZIP64 end record that a locator just before `endOffset` points
// to. Returns false when there is none or it is unusable.
bool readZip64End(Source& source, uint64_t endOffset, DirectoryInfo& info) {
    // The locator must sit immediately before the classic end record.
    if (endOffset < kZip64LocatorSize) return false;
    uint8_t locator[kZip64LocatorSize];
    const uint64_t locatorOffset = endOffset - kZip64LocatorSize;
    // Any failure here only means "no ZIP64 end", so the classic fields stay in use.
    if (readFully(source, locatorOffset, locator, sizeof locator)) return false;
    if (le32(locator) != kZip64LocatorSignature) return false;
    // Offset 8 of the locator holds the position of the ZIP64 end record.
    const uint64_t recordOffset = le64(locator + 8);
    // The 56-byte record must fit wholly between its claimed offset and the locator.
    if (recordOffset > locatorOffset || locatorOffset - recordOffset < kZip64EndSize) return false;
    uint8_t record[kZip64EndSize];
    if (readFully(source, recordOffset, record, sizeof record)) return false;
    if (le32(record) != kZip64EndSignature) return false;
    // Offsets 32, 40 and 48 hold the total entry count, the directory size and the directory
    // offset.
    info.entryCount = le64(record + 32);
    info.size = le64(record + 40);
    info.offset = le64(record + 48);
    // The directory must now end before the ZIP64 record instead of before the classic one.
    info.end = recordOffset;
    return true;
}

Error readDirectoryInfo(Source& source, DirectoryInfo& info) {
    uint64_t endOffset = 0;
    std::array<uint8_t, kDirectoryEndSize> end{};
    if (Error err = findDirectoryEnd(source, endOffset, end)) return err;
    // Classic fields: the 16-bit total entry count at 10, and the 32-bit size at 12 and offset at
    // 16.
    info.entryCount = le16(end.data() + 10);
    info.size = le32(end.data() + 12);
    info.offset = le32(end.data() + 16);
    info.end = endOffset;
    // Some writers add the ZIP64 records while the classic fields still fit,
    // so a locator is honoured whenever it is there.
    DirectoryInfo zip64;
    if (readZip64End(source, endOffset, zip64)) info = zip64;
    uint64_t directoryEnd = 0;
    // offset + size must not pass the end records: offset 1000 with size 200 and end 1100 is
    // refused.
    if (!addWithin(info.offset, info.size, info.end, directoryEnd)) return notValid();
    // Every entry takes at least a fixed header: bounds what the count may claim.
    if (info.entryCount > (info.end - info.offset) / kDirectoryHeaderSize) return notValid();
    return {};
}

// --- central directory -----------------------------------------------------

// Sequential reads through the directory in blocks.
class DirectoryCursor {
public:
    // The block is the smaller of 64 KiB and the directory's length. end >= begin holds because
    // readDirectoryInfo refused anything else.
    DirectoryCursor(Source& source, uint64_t begin, uint64_t end)
        : source_(source), position_(begin), end_(end), block_(std::min<uint64_t>(kBlockSize, end - begin)) {}

    // Points `data` at the next `length` (<= one block) bytes and moves past them.
    Error take(size_t length, const uint8_t*& data) {
        // Nothing is ever taken from beyond the directory's end.
        if (length > end_ - position_) return notValid();
        // A new block is read, starting at position_, whenever the requested span is not wholly
        // inside the cached bytes. Every length asked for (a 46-byte header, or a name or extra of
        // at most 65535 bytes) fits in one block.
        if (position_ < blockStart_ || position_ + length > blockStart_ + blockLength_) {
            blockStart_ = position_;
            blockLength_ = static_cast<size_t>(std::min<uint64_t>(block_.size(), end_ - position_));
            if (Error err = readFully(source_, blockStart_, block_.data(), blockLength_)) {
                // Zeroing the length keeps a partly filled buffer from being served later.
                blockLength_ = 0;
                return err;
            }
        }
        // `data` stays valid only until the next take reloads the block, so callers use it before
        // taking again.
        data = block_.data() + (position_ - blockStart_);
        position_ += length;
        return {};
    }

    // Advances without reading; the comment bytes are never loaded.
    Error skip(size_t length) {
        if (length > end_ - position_) return notValid();
        position_ += length;
        return {};
    }

private:
    Source& source_;
    uint64_t position_;
    uint64_t end_;
    std::vector<uint8_t> block_;
    uint64_t blockStart_ = 0;
    size_t blockLength_ = 0;
};

// Empty text counts as valid; the scan stops at the first sequence decodeUtf8 marks invalid.
bool isValidUtf8(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        bool valid = true;
        decodeUtf8(text, pos, &valid);
        if (!valid) return false;
    }
    return true;
}

// Applies the ZIP64 extra field: each saturated value of the fixed header is
// taken, in order, from the field.
void applyZip64Extra(const uint8_t* field, size_t size, Entry& entry) {
    // Only values whose 32-bit header field is all ones are replaced, in the fixed order, and only
    // while 8 bytes remain. If only the compressed size is saturated, it takes the first 8 bytes
    // of the field.
    auto next = [&](uint64_t& value) {
        if (value != 0xFFFFFFFF || size < 8) return;
        value = le64(field);
        field += 8, size -= 8;
    };
    next(entry.uncompressedSize);
    next(entry.compressedSize);
    next(entry.localHeaderOffset);
}

// The Info-ZIP Unicode Path field: version 1, CRC-32 of the stored name, UTF-8 name.
bool unicodePathName(const uint8_t* field, size_t size, const std::string& rawName, std::string& name) {
    // Needs the version byte and a 4-byte CRC before the name.
    if (size < 5 || field[0] != 1) return false;
    uInt length = static_cast<uInt>(rawName.size());
    uint32_t nameCrc = static_cast<uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(rawName.data()), length));
    // The CRC must match the stored name, so a field left behind after the stored name changed is
    // ignored.
    if (le32(field + 1) != nameCrc) return false;
    std::string candidate(reinterpret_cast<const char*>(field + 5), size - 5);
    // On any rejection `name` is left as it was, so an earlier valid field still stands.
    if (candidate.empty() || !isValidUtf8(candidate)) return false;
    name = std::move(candidate);
    return true;
}

void applyExtraFields(const uint8_t* extra, size_t size, Entry& entry, std::string& unicodeName) {
    // Each field starts with a 2-byte id and a 2-byte size.
    while (size >= 4) {
        const uint16_t id = le16(extra);
        const size_t fieldSize = le16(extra + 2);
        if (fieldSize > size - 4) break;  // a damaged tail is ignored, as most readers do
        const uint8_t* field = extra + 4;
        // Repeated ZIP64 fields only touch values that are still saturated; a later valid Unicode
        // Path field replaces an earlier one.
        if (id == kZip64ExtraId) applyZip64Extra(field, fieldSize, entry);
        if (id == kUnicodePathExtraId) unicodePathName(field, fieldSize, entry.rawName, unicodeName);
        extra += 4 + fieldSize;
        size -= 4 + fieldSize;
    }
}

std::string decodeName(const Entry& entry, const std::string& unicodeName) {
    if (!unicodeName.empty()) return unicodeName;
    if (isValidUtf8(entry.rawName)) return entry.rawName;  // flagged UTF-8, ASCII, or unflagged UTF-8
    return cp437ToUtf8(entry.rawName);
}

// Reads one header, then its name, extra field and comment, in the order they are stored. The
// extra field is applied after the fixed fields because it may replace the sizes and the offset.
Error readDirectoryEntry(DirectoryCursor& cursor, Entry& entry) {
    const uint8_t* h = nullptr;
    if (Error err = cursor.take(kDirectoryHeaderSize, h)) return err;
    if (le32(h) != kDirectoryHeaderSignature) return notValid();
    entry.versionMadeBy = le16(h + 4);
    entry.flags = le16(h + 8);
    entry.method = le16(h + 10);
    entry.crc32 = le32(h + 16);
    entry.compressedSize = le32(h + 20);
    entry.uncompressedSize = le32(h + 24);
    const size_t nameLength = le16(h + 28), extraLength = le16(h + 30), commentLength = le16(h + 32);
    entry.externalAttributes = le32(h + 38);
    entry.localHeaderOffset = le32(h + 42);

    const uint8_t* data = nullptr;
    if (Error err = cursor.take(nameLength, data)) return err;
    // The raw bytes are kept for the Unicode Path CRC check and for the fallback decodings.
    entry.rawName.assign(reinterpret_cast<const char*>(data), nameLength);
    std::string unicodeName;
    if (Error err = cursor.take(extraLength, data)) return err;
    applyExtraFields(data, extraLength, entry, unicodeName);
    if (Error err = cursor.skip(commentLength)) return err;
    entry.name = decodeName(entry, unicodeName);
    return {};
}

// Legitimate archives never share bytes between entries; overlapping ones
// are how small archives unpack to enormous sizes. Each entry needs at least
// its local header and its data before the next entry or the directory.
Error checkEntriesApart(const std::vector<Entry>& entries, uint64_t directoryOffset) {
    // The minimal length is the local header plus the compressed data. The local name and extra
    // lengths are not read here, so this is a lower bound.
    std::vector<std::pair<uint64_t, uint64_t>> spans;  // offset, minimal length
    spans.reserve(entries.size());
    for (const Entry& e : entries) spans.emplace_back(e.localHeaderOffset, e.compressedSize);
    // After sorting by offset, each span must end by the next one's start. An entry at 0 with 100
    // compressed bytes needs the next offset to be at least 130.
    std::sort(spans.begin(), spans.end());
    for (size_t i = 0; i < spans.size(); ++i) {
        // The last span is bounded by the directory's start. Two entries at the same offset get a
        // limit equal to their own offset and fail.
        const uint64_t limit = i + 1 < spans.size() ? spans[i + 1].first : directoryOffset;
        uint64_t end = 0;
        if (!addWithin(spans[i].first, kLocalHeaderSize, limit, end) ||
            !addWithin(end, spans[i].second, limit, end))
            return Error::failure("zip: not a valid zip file (entries overlap or run into the directory)");
    }
    return {};
}

// --- entry data --------------------------------------------------------------

class DataReader final : public EntryReader {
public:
    // openEntry has already checked that dataOffset + compressedSize stays within the file, so
    // end_ cannot wrap.
    DataReader(Source& source, const Entry& entry, uint64_t dataOffset)
        : source_(source),
          name_(entry.name),
          method_(entry.method),
          expectedCrc_(entry.crc32),
          expectedSize_(entry.uncompressedSize),
          position_(dataOffset),
          end_(dataOffset + entry.compressedSize) {}

    ~DataReader() override {
        // inflateEnd is called only after inflateInit2 succeeded.
        if (inflating_) inflateEnd(&stream_);
    }

    Error start() {
        // Stored entries need neither an input buffer nor zlib state.
        if (method_ != kMethodDeflated) return {};
        // The input buffer is at most one block, smaller for small entries, and never zero-sized,
        // so an empty entry still gets a buffer.
        inputSize_ = static_cast<size_t>(std::min<uint64_t>(kBlockSize, end_ - position_));
        input_.reset(new uint8_t[std::max<size_t>(inputSize_, 1)]);
        std::memset(&stream_, 0, sizeof stream_);
        // Negative window bits select raw deflate with no zlib header, which is how zip stores it.
        if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) return entryError("cannot start decompression", name_);
        inflating_ = true;
        return {};
    }

    Error read(void* buffer, size_t capacity, size_t& bytesRead) override {
        bytesRead = 0;
        // The first error sticks: every later call returns it with no bytes.
        if (failure_) return failure_;
        if (finished_) return {};
        // A zero-capacity read would return 0 bytes, which reads as "the end".
        if (capacity == 0) return Error::failure("zip: read into an empty buffer");
        auto* out = static_cast<uint8_t*>(buffer);
        Error err = method_ == kMethodStored ? readStored(out, capacity, bytesRead)
                                             : readDeflated(out, capacity, bytesRead);
        // Every byte is counted and added to the CRC before it is handed back. account refuses any
        // output beyond the expected size.
        if (!err && bytesRead > 0) err = account(out, bytesRead);
        // The call that reaches the end also runs finish. If that fails, bytesRead is zeroed, so
        // the last bytes are withheld together with the error.
        if (!err && atEnd_) err = finish();
        if (err) {
            bytesRead = 0;
            failure_ = err;
        }
        return err;
    }

private:
    Error readStored(uint8_t* out, size_t capacity, size_t& bytesRead) {
        // When position_ is already at end_, nothing is read and atEnd_ becomes true. An empty
        // stored entry is checked on its first read.
        const size_t want = static_cast<size_t>(std::min<uint64_t>(capacity, end_ - position_));
        if (want > 0) {
            if (Error err = source_.readAt(position_, out, want, bytesRead)) return err;
            if (bytesRead == 0 || bytesRead > want) return entryError("unexpected end of data", name_);
            position_ += bytesRead;
        }
        atEnd_ = position_ == end_;
        return {};
    }

    Error refill() {
        // Reads at most one block and never past the compressed data's end.
        const size_t want = static_cast<size_t>(std::min<uint64_t>(inputSize_, end_ - position_));
        size_t got = 0;
        if (Error err = source_.readAt(position_, input_.get(), want, got)) return err;
        if (got == 0 || got > want) return entryError("unexpected end of data", name_);
        position_ += got;
        stream_.next_in = input_.get();
        stream_.avail_in = static_cast<uInt>(got);
        return {};
    }

    Error readDeflated(uint8_t* out, size_t capacity, size_t& bytesRead) {
        // z_stream counts are uInt, so a larger capacity is clamped.
        const uInt room = static_cast<uInt>(std::min<size_t>(capacity, std::numeric_limits<uInt>::max()));
        stream_.next_out = out;
        stream_.avail_out = room;
        // Loops only until some output appears, so a call may return less than capacity.
        while (stream_.avail_out == room) {
            if (stream_.avail_in == 0 && position_ < end_) {
                if (Error err = refill()) return err;
            }
            // With the input used up, inflate may still owe output from the
            // bits it holds, so it is called once more before giving up.
            const uInt inputBefore = stream_.avail_in;
            const int status = inflate(&stream_, Z_NO_FLUSH);
            if (status == Z_STREAM_END) {
                atEnd_ = true;
                break;
            }
            if (status != Z_OK && status != Z_BUF_ERROR) return entryError("corrupt compressed data", name_);
            // If there is no progress and no input is left, the compressed data is truncated;
            // otherwise it is corrupt.
            if (stream_.avail_in == inputBefore && stream_.avail_out == room) {  // no progress: never spin
                if (stream_.avail_in == 0) return entryError("unexpected end of compressed data", name_);
                return entryError("corrupt compressed data", name_);
            }
        }
        bytesRead = room - stream_.avail_out;
        return {};
    }

    Error account(const uint8_t* data, size_t length) {
        // produced_ never exceeds expectedSize_, so the subtraction cannot wrap. With 10 expected,
        // 8 produced and 3 more, it is a mismatch.
        if (length > expectedSize_ - produced_) return entryError("size mismatch", name_);
        produced_ += length;
        // crc32 takes at most uInt bytes at a time.
        while (length > 0) {
            // Chunks of 1 GiB keep each length within uInt.
            const uInt chunk = static_cast<uInt>(std::min<size_t>(length, 1u << 30));
            crc_ = static_cast<uint32_t>(::crc32(crc_, data, chunk));
            data += chunk, length -= chunk;
        }
        return {};
    }

    Error finish() {
        finished_ = true;
        if (produced_ != expectedSize_) return entryError("size mismatch", name_);
        if (crc_ != expectedCrc_) return entryError("checksum error", name_);
        return {};
    }

    Source& source_;
    std::string name_;
    uint16_t method_;
    uint32_t expectedCrc_;
    uint64_t expectedSize_;
    // position_ is the next compressed byte to fetch, and end_ is one past the last.
    uint64_t position_;
    uint64_t end_;
    std::unique_ptr<uint8_t[]> input_;
    size_t inputSize_ = 0;
    z_stream stream_{};
    bool inflating_ = false;
    bool atEnd_ = false;
    bool finished_ = false;
    // Running totals of all output so far, compared by finish.
    uint64_t produced_ = 0;
    uint32_t crc_ = 0;
    Error failure_;
};

}  // namespace

// --- public ---------------------------------------------------------------------

Error MemorySource::readAt(uint64_t offset, void* buffer, size_t length, size_t& bytesRead) {
    bytesRead = 0;
    // Reading at or past the end gives zero bytes and no error; readFully turns that into an
    // invalid file.
    if (offset >= bytes_.size()) return {};
    bytesRead = static_cast<size_t>(std::min<uint64_t>(length, bytes_.size() - offset));
    std::memcpy(buffer, bytes_.data() + offset, bytesRead);
    return {};
}

Error BufferedSource::readAt(uint64_t offset, void* buffer, size_t length, size_t& bytesRead) {
    bytesRead = 0;
    // A large read bypasses the window and leaves it untouched.
    if (length >= window_) return inner_.readAt(offset, buffer, length, bytesRead);
    const bool inside = offset >= start_ && offset - start_ < bytes_.size();
    // The window is refetched when the read is not wholly inside it.
    if (!inside || bytes_.size() - (offset - start_) < length) {
        // The window moves to the read; it may come back shorter than asked
        // (the end of the source, or a source that answers in pieces).
        bytes_.resize(window_);
        size_t got = 0;
        Error err = inner_.readAt(offset, bytes_.data(), window_, got);
        // On error the window is emptied so that stale bytes are not served. On a short answer it
        // holds only the bytes received, so this read may return fewer than asked.
        bytes_.resize(err ? 0 : got);
        start_ = offset;
        if (err) return err;
    }
    const size_t from = static_cast<size_t>(offset - start_);
    // Zero bytes means the source's end.
    bytesRead = std::min(length, bytes_.size() - from);
    std::memcpy(buffer, bytes_.data() + from, bytesRead);
    return {};
}

bool Entry::isFolder() const {
    // A trailing separator decides first.
    if (!name.empty() && (name.back() == '/' || name.back() == '\\')) return true;
    const uint8_t madeBy = static_cast<uint8_t>(versionMadeBy >> 8);
    const uint32_t unixMode = externalAttributes >> 16;
    // A Unix mode of zero is treated as absent.
    if ((madeBy == kMadeByUnix || madeBy == kMadeByMac) && unixMode != 0)
        return (unixMode & 0170000) == 0040000;
    return (externalAttributes & 0x10) != 0;
}

Error Archive::open(Source& source, Archive& archive) {
    // Reset first, so a failed open leaves source_ null and openEntry refuses it.
    archive = Archive();
    DirectoryInfo info;
    if (Error err = readDirectoryInfo(source, info)) return err;
    // The cursor is bounded by the end records, not by offset + size.
    DirectoryCursor cursor(source, info.offset, info.end);
    std::vector<Entry> entries;
    for (uint64_t i = 0; i < info.entryCount; ++i) {
        Entry entry;
        if (Error err = readDirectoryEntry(cursor, entry)) return err;
        entries.push_back(std::move(entry));
    }
    if (Error err = checkEntriesApart(entries, info.offset)) return err;
    // The source is recorded only after every check has passed.
    archive.source_ = &source;
    archive.entries_ = std::move(entries);
    return {};
}

Error Archive::openEntry(const Entry& entry, std::unique_ptr<EntryReader>& reader) const {
    // Cleared first, so any failure leaves no reader.
    reader.reset();
    if (source_ == nullptr) return Error::failure("zip: archive is not open");
    if (entry.isEncrypted()) return entryError("encrypted entries are not supported", entry.name);
    if (entry.method != kMethodStored && entry.method != kMethodDeflated)
        return entryError("unsupported compression algorithm " + std::to_string(entry.method), entry.name);
    uint8_t header[kLocalHeaderSize];
    // The local header is read for its own name and extra lengths, which may differ from those in
    // the directory.
    if (Error err = readFully(*source_, entry.localHeaderOffset, header, sizeof header)) return err;
    if (le32(header) != kLocalHeaderSignature) return notValid();
    const uint64_t fileSize = source_->size();
    uint64_t dataOffset = 0, dataEnd = 0;
    // Offsets 26 and 28 hold the local name and extra lengths. A header at 100 with an 8-byte name
    // and no extra puts the data at 138. Both the data's start and its end must lie within the
    // file.
    if (!addWithin(entry.localHeaderOffset, kLocalHeaderSize + le16(header + 26) + le16(header + 28), fileSize,
                   dataOffset) ||
        !addWithin(dataOffset, entry.compressedSize, fileSize, dataEnd))
        return entryError("entry runs past the end of the archive", entry.name);
    auto data = std::make_unique<DataReader>(*source_, entry, dataOffset);
    // Allocates the input buffer and starts zlib for deflated entries.
    if (Error err = data->start()) return err;
    reader = std::move(data);
    return {};
}

std::string cp437ToUtf8(std::string_view bytes) {
    // 128 code points for bytes 0x80 to 0xFF, indexed by byte - 0x80.
    static constexpr char16_t kHighHalf[128] = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
        0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
        0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
        0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
        0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
        0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
        0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
        0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
        0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
        0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
        0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
        0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
        0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
        0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
        0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
        0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
    };
    std::string out;
    // Output is at least one byte per input byte.
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        appendUtf8(out, byte < 0x80 ? byte : kHighHalf[byte - 0x80]);
    }
    return out;
}

}  // namespace nivra::zip
