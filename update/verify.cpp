#include "core/package.hpp"
#include "core/winpath.hpp"
#include "steps.hpp"
#include "win/unpack.hpp"

namespace nivra::update {

Error verifySHA(const RunLog& log, PackageFile& held, const std::string& package) {
    return verifyChecksum(held, package, MissingChecksum::IsError, &log);
}

namespace {

Unwrapped failed(Error err) {
    Unwrapped result;
    result.error = std::move(err);
    return result;
}

// The inner package is written into the work folder through a handle that
// stays open, so it cannot change between its check and its unpacking.
Error extractHeld(const zip::Archive& archive, const zip::Entry& entry, PackageFile& target,
                  const std::string& targetPath) {
    if (Error err = target.create(targetPath)) return err;
    return copyEntry(archive, entry, [&](const void* data, size_t size) { return target.write(data, size); });
}

}  // namespace

// A full pack carries the real package (and perhaps its checksum) inside;
// that inner package is what gets unpacked.
Unwrapped unwrapPackage(const RunLog& log, PackageFile& held, const std::string& package,
                        const std::string& workFolder) {
    if (!held.isOpen()) {
        if (Error err = held.open(package)) return failed(err);
    }
    zip::Archive archive;
    if (Error err = zip::Archive::open(held, archive)) return failed(err);
    std::vector<std::string> names;
    for (const auto& entry : archive.entries()) names.push_back(entry.name);
    auto innerIndex = package::findInnerPackage(names);
    if (!innerIndex) return {package, {}, {}, nullptr};

    const zip::Entry& innerEntry = archive.entries()[*innerIndex];
    const std::string innerName = package::entryBaseName(innerEntry.name);
    const std::string innerPath = path::join(workFolder, innerName);
    if (Error err = ensureRoom(workFolder, innerEntry.uncompressedSize)) return failed(err);
    auto inner = std::make_unique<PackageFile>();
    if (Error err = extractHeld(archive, innerEntry, *inner, innerPath)) return failed(err);
    if (auto checksumIndex = package::findInnerChecksum(names, innerName))
        (void)extractZipFile(archive, archive.entries()[*checksumIndex], innerPath + ".sha256");
    if (verifySHA(log, *inner, innerPath) == kHashMismatch) return failed(kHashMismatch);
    return {innerPath, "full pack; inner update zip selected", {}, std::move(inner)};
}

}  // namespace nivra::update
