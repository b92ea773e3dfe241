#include "core/package.hpp"
#include "core/winpath.hpp"
#include "steps.hpp"
#include "win/signature_check.hpp"
#include "win/unpack.hpp"

namespace nivra::update {

// With the publisher's keys built in, the signature decides first; the
// checksum file then proves nothing more, so its absence asks nothing.
Error verifySHA(const RunLog& log, PackageFile& package) {
    if (Error err = verifyPublisherSignature(log, package)) return err;
    Error checked = verifyChecksum(package, MissingChecksum::IsError, &log);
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

// The inner package of a full pack, extracted beside its checksum entry;
// `inner` stays closed when the pack holds none.
Error extractInner(PackageFile& package, const std::string& workFolder, PackageFile& inner) {
    zip::Archive archive;
    if (Error err = zip::Archive::open(package, archive)) return err;
    std::vector<std::string> names;
    for (const auto& entry : archive.entries()) names.push_back(entry.name);
    auto innerIndex = package::findInnerPackage(names);
    if (!innerIndex) return {};
    const zip::Entry& innerEntry = archive.entries()[*innerIndex];
    const std::string innerName = package::entryBaseName(innerEntry.name);
    const std::string innerPath = path::join(workFolder, innerName);
    if (Error err = ensureRoom(workFolder, innerEntry.uncompressedSize)) return err;
    if (Error err = extractHeld(archive, innerEntry, inner, innerPath)) return err;
    if (auto checksumIndex = package::findInnerChecksum(names, innerName))
        (void)extractZipFile(archive, archive.entries()[*checksumIndex], innerPath + ".sha256");
    if (auto signatureIndex = signature::findInnerSignature(names, innerName))
        (void)extractZipFile(archive, archive.entries()[*signatureIndex], signatureFileName(innerPath));
    return {};
}

}  // namespace

// A full pack carries the real package (and perhaps its checksum) inside;
// that inner package is what gets unpacked.
Unwrapped unwrapPackage(const RunLog& log, PackageFile& package, const std::string& workFolder) {
    if (Error err = package.usable()) return failed(err);
    PackageFile inner;
    if (Error err = extractInner(package, workFolder, inner)) return failed(err);
    if (!inner.isOpen()) return {};
    // Without keys only a mismatch stops the inner package; with them,
    // nothing unchecked gets through.
    Error innerCheck = verifySHA(log, inner);
    if (innerCheck == kHashMismatch || (innerCheck && !publisherKeys().empty())) return failed(innerCheck);
    package = std::move(inner);
    return {"full pack; inner update zip selected", {}};
}

}  // namespace nivra::update
