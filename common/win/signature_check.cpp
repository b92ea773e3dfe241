/*
 * Checks the detached signature file "<package>.sig" against the publisher keys, using ECDSA P-256
 * over the package's SHA-256. With no keys there is no check. Otherwise each refusal returns the
 * one kSignatureRefused value and puts its reason in detail, while errors in opening or hashing
 * the package are returned as they are. The package's open handle and cached digest are reused
 * when present, so the hash covers the held bytes.
 */
#include "signature_check.hpp"

#include <windows.h>
#include <bcrypt.h>

#include <cstring>

#include "fs.hpp"

namespace nivra {

// Every refusal returns this one value, and the reason for it goes into detail.
const Error kSignatureRefused = Error::constant("signature");

namespace {

// A P-256 public key imported into the system's ECDSA, closed on every path.
class EcdsaKey {
public:
    explicit EcdsaKey(const signature::PublicKey& key) {
        if (BCryptOpenAlgorithmProvider(&algorithm_, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0) != 0) {
            algorithm_ = nullptr;
            return;
        }
        // The blob is the header followed by the 64 bytes of the public point, X then Y.
        unsigned char blob[sizeof(BCRYPT_ECCKEY_BLOB) + 64];
        // The 32 is the length in bytes of each coordinate.
        BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, 32};
        std::memcpy(blob, &header, sizeof header);
        std::memcpy(blob + sizeof header, key.xy.data(), key.xy.size());
        // A failed import leaves key_ null, so ok() reports false.
        if (BCryptImportKeyPair(algorithm_, nullptr, BCRYPT_ECCPUBLIC_BLOB, &key_, blob, sizeof blob, 0) != 0)
            key_ = nullptr;
    }
    ~EcdsaKey() {
        if (key_) BCryptDestroyKey(key_);
        if (algorithm_) BCryptCloseAlgorithmProvider(algorithm_, 0);
    }
    EcdsaKey(const EcdsaKey&) = delete;
    EcdsaKey& operator=(const EcdsaKey&) = delete;

    bool ok() const { return key_ != nullptr; }
    bool verifies(const PackageFile::Digest& digest, const std::array<uint8_t, 64>& rs) const {
        PackageFile::Digest hash = digest;
        std::array<uint8_t, 64> value = rs;  // the call takes non-const buffers
        return BCryptVerifySignature(key_, nullptr, hash.data(), static_cast<ULONG>(hash.size()), value.data(),
                                     static_cast<ULONG>(value.size()), 0) == 0;
    }

private:
    BCRYPT_ALG_HANDLE algorithm_ = nullptr;
    BCRYPT_KEY_HANDLE key_ = nullptr;
};

// At most one byte more than a signature file may hold, so an oversized
// file is seen as such without being read whole.
Error readSignatureFile(const std::string& path, std::string& text) {
    fs::File file;
    if (Error err = fs::File::openRead(path, file)) return err;
    // The read fills at most kMaxFileSize + 1 bytes, stopping early at end of file, so
    // signature::parse sees a text longer than the limit without the file being read whole.
    text.assign(signature::kMaxFileSize + 1, '\0');
    size_t total = 0;
    while (total < text.size()) {
        size_t got = 0;
        if (Error err = file.read(text.data() + total, text.size() - total, got)) return err;
        if (got == 0) break;
        total += got;
    }
    // The text is trimmed to the bytes actually read.
    text.resize(total);
    return {};
}

Error refuse(std::string& detail, std::string why) {
    detail = std::move(why);
    return kSignatureRefused;
}

}  // namespace

std::string signatureFileName(const std::string& packagePath) { return packagePath + ".sig"; }

Error checkSignature(PackageFile& package, const std::string& packagePath,
                     const std::vector<signature::PublicKey>& keys, std::string& detail) {
    detail.clear();
    // With no publisher keys the check passes and detail stays empty.
    if (keys.empty()) return {};
    const std::string sigPath = signatureFileName(packagePath);
    if (!fs::exists(sigPath)) return refuse(detail, "no signature file " + sigPath);
    std::string text;
    if (Error err = readSignatureFile(sigPath, text)) return refuse(detail, "signature file unreadable: " + err.text());
    const signature::Parsed parsed = signature::parse(text);
    if (!parsed.signature) return refuse(detail, parsed.problem);
    const signature::PublicKey* key = signature::findKey(keys, parsed.signature->keyId);
    if (!key) return refuse(detail, "signed with unknown key " + parsed.signature->keyId);

    // A package that is already open is checked through its held handle, so the bytes checked here
    // are the ones that stay held.
    if (!package.isOpen()) {
        if (Error err = package.open(packagePath)) return err;
    }
    PackageFile::Digest digest;
    if (Error err = sha256(package, digest)) return err;
    const EcdsaKey verifier(*key);
    // A key the system cannot import counts as a refusal, not as an I/O error.
    if (!verifier.ok()) return refuse(detail, "the system's ECDSA cannot take key " + key->keyId);
    if (!verifier.verifies(digest, parsed.signature->rs))
        return refuse(detail, "signature by key " + key->keyId + " does not match the package");
    // On success, detail carries the id of the key that verified the package.
    detail = key->keyId;
    return {};
}

}  // namespace nivra
