#include "unpack.hpp"

#include "core/package.hpp"
#include "core/winpath.hpp"
#include "env.hpp"
#include "fs.hpp"

namespace nivra {

const Error kHashMismatch = Error::constant("hash");
const Error kNoChecksum = Error::constant("nohash");

namespace {

// The first checksum file name that reads whole decides, even when empty.
std::optional<std::string> readChecksumFile(const std::string& packagePath) {
    for (const auto& name : package::checksumFileNames(packagePath)) {
        std::string text;
        if (!fs::readFile(name, text)) return text;
    }
    return std::nullopt;
}

Error writeEntryFile(const zip::Archive& archive, const zip::Entry& entry, const std::string& target) {
    fs::File out;
    if (Error err = fs::File::create(target, out)) return err;
    Error copied = copyEntry(archive, entry, [&](const void* data, size_t size) { return out.write(data, size); });
    Error closed = out.close();
    return copied ? copied : closed;
}

}  // namespace

Error verifyChecksum(PackageFile& package, MissingChecksum missing, const RunLog* log) {
    auto text = readChecksumFile(package.path());
    auto expected = text ? package::expectedDigest(*text) : std::nullopt;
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

Error unzip(PackageFile& package, const std::string& targetFolder) {
    if (Error err = package.usable()) return err;
    zip::Archive archive;
    if (Error err = zip::Archive::open(package, archive)) return err;
    std::string target;
    if (Error err = fs::makeAbsolute(targetFolder, target)) return err;
    for (const auto& entry : archive.entries()) {
        auto relative = package::entryTargetPath(entry.name);
        if (!relative) continue;
        const std::string destination = path::join(target, *relative);
        // Nothing is written through a link or junction that already stands in the target folder.
        if (Error err = fs::refuseLinksAlong(target, *relative)) return err;
        if (entry.isFolder()) {
            (void)fs::makeDirs(destination);
            continue;
        }
        if (Error err = fs::makeDirs(path::parent(destination))) return err;
        if (Error err = writeEntryFile(archive, entry, destination)) return err;
    }
    return {};
}

}  // namespace nivra
