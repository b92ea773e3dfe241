#include "core/package.hpp"
#include "core/winpath.hpp"
#include "steps.hpp"
#include "win/signature_check.hpp"
#include "win/unpack.hpp"

namespace nivra::update {

// With the publisher's keys built in, the signature decides first; the
// checksum file then proves nothing more, so its absence asks nothing.
Error verifySHA(const RunLog& log, PackageFile& held, const std::string& package) {
    if (Error err = verifyPublisherSignature(log, held, package)) return err;
    Error checked = verifyChecksum(held, package, MissingChecksum::IsError, &log);
    return checked == kNoChecksum && !publisherKeys().empty() ? Error() : checked;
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
    if (auto signatureIndex = signature::findInnerSignature(names, innerName))
        (void)extractZipFile(archive, archive.entries()[*signatureIndex], signatureFileName(innerPath));
    // Without keys only a mismatch stops the inner package; with them,
    // nothing unchecked gets through.
    Error innerCheck = verifySHA(log, *inner, innerPath);
    if (innerCheck == kHashMismatch || (innerCheck && !publisherKeys().empty())) return failed(innerCheck);
    return {innerPath, "full pack; inner update zip selected", {}, std::move(inner)};
}

}  // namespace nivra::update
