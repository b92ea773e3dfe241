// Opens arbitrary bytes as an archive, lists the entries, reads each one to
// its end and runs the entry-name rules on every name; then reads the
// entries again as the unpacking does (through a read window, inflated on a
// second thread in small blocks), which must give the same data up to the
// first entry that fails, and that entry's error. Any crash, hang,
// sanitizer report, unbounded allocation or difference is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include <vector>
#include <zlib.h>

#include "core/inflate_ahead.hpp"
#include "core/package.hpp"
#include "core/zip.hpp"

namespace {

// What reading an entry gave: its length and CRC-32, or its error.
struct Outcome {
    uint64_t size = 0;
    unsigned long crc = crc32(0, nullptr, 0);
    nivra::Error error;
};

Outcome readToEnd(const nivra::zip::Archive& archive, const nivra::zip::Entry& entry) {
    Outcome out;
    std::unique_ptr<nivra::zip::EntryReader> reader;
    if ((out.error = archive.openEntry(entry, reader))) return out;
    static uint8_t buffer[16 * 1024];
    while (true) {
        size_t got = 0;
        if ((out.error = reader->read(buffer, sizeof buffer, got)) || got == 0) break;
        out.size += got;
        out.crc = crc32(out.crc, buffer, uInt(got));
        // The reader must stop at the recorded size, whatever the data says.
        if (out.size > entry.uncompressedSize) __builtin_trap();
    }
    return out;
}

// The entries as the unpacking reads them, compared with `direct`.
void readAhead(nivra::zip::Source& bytes, const std::vector<Outcome>& direct) {
    nivra::zip::BufferedSource source(bytes, 100);
    nivra::zip::Archive archive;
    if (nivra::zip::Archive::open(source, archive)) __builtin_trap();
    std::vector<const nivra::zip::Entry*> entries;
    for (const auto& entry : archive.entries()) entries.push_back(&entry);
    nivra::zip::InflateAhead ahead(archive, entries, 4096, 3);
    if (ahead.start()) __builtin_trap();
    for (size_t i = 0; i < entries.size(); ++i) {
        Outcome got;
        nivra::zip::InflateAhead::Block block;
        do {
            if ((got.error = ahead.next(block))) break;
            if (block.index != i) __builtin_trap();
            got.size += block.bytes.size();
            got.crc = crc32(got.crc, reinterpret_cast<const Bytef*>(block.bytes.data()), uInt(block.bytes.size()));
        } while (!block.last);
        if (got.error != direct[i].error) __builtin_trap();
        if (got.error) return;  // nothing comes after an error
        if (got.size != direct[i].size || got.crc != direct[i].crc) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nivra::zip::MemorySource source(std::string_view(reinterpret_cast<const char*>(data), size));
    nivra::zip::Archive archive;
    if (nivra::zip::Archive::open(source, archive)) return 0;
    for (const nivra::zip::Entry& entry : archive.entries()) {
        auto target = nivra::package::entryTargetPath(entry.name);
        // A kept path is relative, below the target, and free of parent parts.
        if (target && (target->empty() || target->front() == '\\' || target->find(':') != std::string::npos ||
                       target->rfind("..", 0) == 0 || target->find("\\..\\") != std::string::npos))
            __builtin_trap();
        (void)entry.isFolder();
    }
    std::vector<Outcome> direct;
    for (const nivra::zip::Entry& entry : archive.entries()) direct.push_back(readToEnd(archive, entry));
    readAhead(source, direct);
    return 0;
}
