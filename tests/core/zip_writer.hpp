/*
 * Builds zip archives in memory for tests. Each RawEntry is written as a local header followed by
 * its name and body. A matching central-directory record is built in a second buffer, which is
 * appended after all bodies and closed by an end record giving the entry count, directory size and
 * directory offset. Every field is little-endian, and sizes and offsets are cut to 32 bits, so
 * archives must stay small. The CRC in both headers is the real CRC-32 of the uncompressed data
 * plus crcDelta, so a test can make the two disagree with the contents.
 */
#pragma once
// A writer of small zip archives for the tests, including the ones that no
// tool makes: entries stored or deflated, with any attributes, flags, extra
// field, or a wrong CRC-32 in both headers.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace nivra::testing {

// Low byte first, so 0x1234 appends 0x34 then 0x12; bits above 16 are dropped.
inline void put16(std::string& out, uint32_t v) { out += char(v & 0xFF), out += char((v >> 8) & 0xFF); }
inline void put32(std::string& out, uint32_t v) { put16(out, v & 0xFFFF), put16(out, v >> 16); }
inline void put64(std::string& out, uint64_t v) { put32(out, uint32_t(v)), put32(out, uint32_t(v >> 32)); }
// Overwrites four bytes at `at` with v in little-endian order; the string keeps its size.
inline void set32(std::string& out, size_t at, uint32_t v) {
    std::string bytes;
    put32(bytes, v);
    out.replace(at, 4, bytes);
}

struct RawEntry {
    std::string name;
    std::string data;           // the entry's contents
    uint16_t madeBy = 0x031E;   // Unix
    // Unix mode in the high 16 bits of the external attributes: a regular file with octal
    // permissions 644.
    uint32_t attributes = 0100644u << 16;
    uint16_t flags = 0;
    std::string extra;          // central directory extra field
    bool deflate = false;       // stored as it is unless set
    // Unsigned addition wraps modulo 2^32, so any nonzero delta gives a CRC different from the
    // real one.
    uint32_t crcDelta = 0;      // added to the right CRC-32
};

inline RawEntry plain(std::string name, std::string data) {
    RawEntry entry;
    entry.name = std::move(name);
    entry.data = std::move(data);
    return entry;
}

inline uint32_t crcOf(const std::string& data) {
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
}

inline std::string deflated(const std::string& data) {
    z_stream z{};
    // Negative window bits give raw deflate data with no zlib header or trailer, the form zip
    // method 8 holds.
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound leaves room for the whole output, so a single Z_FINISH call can complete;
    // total_out then trims the buffer.
    std::string out(deflateBound(&z, uLong(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline std::string buildZip(const std::vector<RawEntry>& entries) {
    std::string out, directory;
    for (const RawEntry& e : entries) {
        const std::string body = e.deflate ? deflated(e.data) : e.data;
        const uint16_t method = e.deflate ? 8 : 0;
        // offset is where this entry's local header begins; the directory record points back to
        // it.
        const uint32_t offset = uint32_t(out.size()), crc = crcOf(e.data) + e.crcDelta;
        const uint32_t packed = uint32_t(body.size()), size = uint32_t(e.data.size());
        // Local header: version 20 needed, the flags, the method, then a zero time and date field.
        put32(out, 0x04034b50), put16(out, 20), put16(out, e.flags), put16(out, method), put32(out, 0);
        // The local extra length is zero; the extra field goes only into the central directory, so
        // the two headers can differ.
        put32(out, crc), put32(out, packed), put32(out, size), put16(out, uint32_t(e.name.size())), put16(out, 0);
        out += e.name + body;
        put32(directory, 0x02014b50), put16(directory, e.madeBy), put16(directory, 20), put16(directory, e.flags);
        put16(directory, method), put32(directory, 0), put32(directory, crc), put32(directory, packed);
        put32(directory, size), put16(directory, uint32_t(e.name.size())), put16(directory, uint32_t(e.extra.size()));
        // Zero comment length, disk number and internal attributes come before the external
        // attributes.
        put16(directory, 0), put16(directory, 0), put16(directory, 0), put32(directory, e.attributes);
        put32(directory, offset);
        directory += e.name + e.extra;
    }
    // The directory starts right after the last body, and the end record points at it.
    const uint32_t directoryOffset = uint32_t(out.size());
    out += directory;
    // End record: zero disk numbers, then the entry count for this disk and in total, each 16
    // bits.
    put32(out, 0x06054b50), put32(out, 0), put16(out, uint32_t(entries.size())), put16(out, uint32_t(entries.size()));
    // The last zero is the archive comment length.
    put32(out, uint32_t(directory.size())), put32(out, directoryOffset), put16(out, 0);
    return out;
}

}  // namespace nivra::testing
