#include "unpack.hpp"

#include <algorithm>
#include <vector>

#include "core/inflate_ahead.hpp"
#include "core/package.hpp"
#include "core/winpath.hpp"
#include "env.hpp"
#include "fs.hpp"

namespace nivra {

const Error kHashMismatch = Error::constant("hash");
const Error kNoChecksum = Error::constant("nohash");

namespace {

// The first checksum file name that can be read decides, even when empty.
// Only its start is read; the expected digest is its first field.
std::optional<std::string> expectedFromChecksumFile(const std::string& packagePath) {
    for (const auto& name : package::checksumFileNames(packagePath)) {
        std::string text;
        if (!fs::readFilePrefix(name, package::kChecksumPrefix, text))
            return package::expectedDigest(text, text.size() == package::kChecksumPrefix);
    }
    return std::nullopt;
}

// The entry's data into a file just opened, which is then closed.
Error fillEntryFile(const zip::Archive& archive, const zip::Entry& entry, fs::File& out, EntryBuffer& buffer) {
    Error copied = copyEntry(archive, entry, buffer, [&](const void* data, size_t size) { return out.write(data, size); });
    Error closed = out.close();
    return copied ? copied : closed;
}

Error writeEntryFile(const zip::Archive& archive, const zip::Entry& entry, const std::string& target) {
    fs::File out;
    if (Error err = fs::File::create(target, out)) return err;
    EntryBuffer buffer;
    return fillEntryFile(archive, entry, out, buffer);
}

// A file of the unpacking: never written through a link at its own name
// (the folders above it are held), its data the next blocks of `ahead`.
Error writeNewEntryFile(zip::InflateAhead& ahead, size_t index, const std::string& target) {
    fs::File out;
    if (Error err = fs::File::createNoLink(target, out)) return err;
    Error written;
    zip::InflateAhead::Block block;
    do {
        if ((written = ahead.next(block))) break;
        if (block.index != index) {
            written = Error::failure("unpack: the entries came out of order");
            break;
        }
        written = out.write(block.bytes.data(), block.bytes.size());
    } while (!written && !block.last);
    Error closed = out.close();
    return written ? written : closed;
}

}  // namespace

Error verifyChecksum(PackageFile& package, MissingChecksum missing, const RunLog* log) {
    auto expected = expectedFromChecksumFile(package.path());
    if (!expected) return missing == MissingChecksum::IsError ? kNoChecksum : Error();
    if (Error err = package.usable()) return err;
    std::string digest;
    if (Error err = sha256Hex(package, digest)) return err;
    if (log) log->logf("SHA-256: %s", {digest});
    return digest == *expected ? Error() : kHashMismatch;
}

Error extractZipFile(const zip::Archive& archive, const zip::Entry& entry, const std::string& target) {
    if (Error err = fs::makeDirs(path::parent(target))) return err;
    return writeEntryFile(archive, entry, target);
}

Error ensureRoom(const std::string& folder, uint64_t bytes) {
    uint64_t available = 0;
    if (fs::freeSpace(folder, available) || bytes <= available) return {};
    return Error::failure("unpack: " + std::to_string(bytes) + " bytes do not fit into " +
                          std::to_string(available) + " bytes free on the volume of " + folder);
}

namespace {

struct Placed {
    const zip::Entry* entry;
    std::string relative;  // below the target folder
    std::string destination;
};

// The folder that holds a relative path ("" for the target folder itself).
std::string_view parentBelow(std::string_view relative) {
    const size_t cut = relative.rfind('\\');
    return cut == std::string_view::npos ? std::string_view() : relative.substr(0, cut);
}

// Where each entry goes, and whether all of them can go there, decided
// before the first byte is written.
Error planUnpacking(const zip::Archive& archive, const std::string& target, std::vector<Placed>& plan) {
    constexpr uint64_t kCap = ~uint64_t(0);
    uint64_t declared = 0;
    for (const auto& entry : archive.entries()) {
        auto relative = package::entryTargetPath(entry.name);
        if (!relative) continue;
        if (!package::fitsBelow(target, *relative))
            return Error::failure("unpack: entry too deep or too long for Windows: " + entry.name.substr(0, 200));
        if (!entry.isFolder()) declared += std::min(entry.uncompressedSize, kCap - declared);  // saturates
        plan.push_back({&entry, *relative, path::join(target, *relative)});
    }
    return ensureRoom(target, declared);
}

}  // namespace

Error unzip(PackageFile& package, const std::string& targetFolder) {
    if (Error err = package.usable()) return err;
    // The package is read through a window: its entries lie front to back,
    // and a few large reads cost far less than one or two per entry.
    zip::BufferedSource source(package);
    zip::Archive archive;
    if (Error err = zip::Archive::open(source, archive)) return err;
    std::string target;
    if (Error err = fs::makeAbsolute(targetFolder, target)) return err;
    std::vector<Placed> plan;
    if (Error err = planUnpacking(archive, target, plan)) return err;
    // Nothing is written through a link or junction that stands in the target
    // folder. Each folder is checked once and then held until the end, so it
    // cannot become one meanwhile; each file's own name is checked as it is
    // created.
    fs::HeldFolders folders(target);
    // The entries' data is inflated on a second thread while the files of
    // the entries before are written here.
    std::vector<const zip::Entry*> files;
    for (const Placed& placed : plan)
        if (!placed.entry->isFolder()) files.push_back(placed.entry);
    zip::InflateAhead ahead(archive, files);
    if (Error err = ahead.start()) return err;
    size_t index = 0;
    for (const auto& [entry, relative, destination] : plan) {
        if (entry->isFolder()) {
            if (Error err = folders.refuseLinksAlong(relative)) return err;
            (void)folders.makeDirs(relative);
            continue;
        }
        if (Error err = folders.makeDirs(parentBelow(relative))) return err;
        if (Error err = writeNewEntryFile(ahead, index++, destination)) return err;
    }
    return {};
}

}  // namespace nivra
