#pragma once
// Checking an update package against its checksum file, and unpacking it.
#include <string>

#include "core/error.hpp"
#include "core/zip.hpp"
#include "package_file.hpp"
#include "run_log.hpp"

namespace nivra {

extern const Error kHashMismatch;  // the digest differs from the checksum file
extern const Error kNoChecksum;    // no usable checksum file beside the package

enum class MissingChecksum { IsError, Accepted };

// Reads the checksum file beside the package, then compares the SHA-256 of
// the package, which the caller has opened (a failed open is this check's
// error when there is a checksum to compare with). With a log, the digest is
// written to it as "SHA-256: <digest>".
Error verifyChecksum(PackageFile& package, MissingChecksum missing, const RunLog* log);

// Room for an entry's data on its way to a file, reused from entry to entry.
struct EntryBuffer {
    std::string bytes = std::string(1024 * 1024, '\0');
};

// Writes one entry's data through `write`, checked against its size and CRC-32.
template <typename Write>
Error copyEntry(const zip::Archive& archive, const zip::Entry& entry, EntryBuffer& buffer, Write write);
template <typename Write>
Error copyEntry(const zip::Archive& archive, const zip::Entry& entry, Write write) {
    EntryBuffer buffer;
    return copyEntry(archive, entry, buffer, write);
}

// An error when `bytes` more would not fit on the volume of `folder`. When
// the free space cannot be read there is no error: the writing itself fails.
Error ensureRoom(const std::string& folder, uint64_t bytes);

// One entry into a new file at `target` (parents made first).
Error extractZipFile(const zip::Archive& archive, const zip::Entry& entry, const std::string& target);
// Unpacks every entry into `targetFolder`; an entry whose name would land
// outside it, or that Windows could not name as written, is passed over.
// Before anything is written, an entry too deep or too long for Windows, or
// entries whose declared sizes add up to more than the volume's free space,
// end the unpacking with an error. A link or junction already standing in
// the target folder is an error, never a way out of it. The package is the
// one the caller opened; a second thread reads and inflates it ahead of the
// writing, and is gone when this returns.
Error unzip(PackageFile& package, const std::string& targetFolder);

template <typename Write>
Error copyEntry(const zip::Archive& archive, const zip::Entry& entry, EntryBuffer& buffer, Write write) {
    std::unique_ptr<zip::EntryReader> reader;
    if (Error err = archive.openEntry(entry, reader)) return err;
    while (true) {
        size_t got = 0;
        if (Error err = reader->read(buffer.bytes.data(), buffer.bytes.size(), got)) return err;
        if (got == 0) return {};
        if (Error err = write(buffer.bytes.data(), got)) return err;
    }
}

}  // namespace nivra
