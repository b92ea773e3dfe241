#pragma once
// The publisher's signature file beside an update package ("<package>.sig").
// It is four lines of ASCII text, each a name, one blank and a value, ending
// in LF or CR LF (the last line may lack it):
//
//   nivra-package-signature 1
//   algorithm ecdsa-p256-sha256
//   key 0123456789abcdef
//   signature <128 lower-case hexadecimal digits>
//
// "key" names the public key the signature was made with: the first 16
// hexadecimal digits of the SHA-256 of the key's uncompressed point
// (0x04, X, Y: 65 bytes). "signature" is ECDSA over P-256 with SHA-256 of
// the package's bytes, written as r then s, 32 big-endian bytes each, the
// form the system's verifier takes. Anything else (another order, another
// algorithm, upper-case digits, extra lines or blanks) is malformed: the
// file is small and machine-written, so there is nothing to be lenient about.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nivra::signature {

inline constexpr size_t kMaxFileSize = 1024;  // a well-formed file has at most 218 bytes
inline constexpr size_t kKeyIdDigits = 16;

struct Signature {
    std::string keyId;               // 16 lower-case hexadecimal digits
    std::array<uint8_t, 64> rs{};    // r then s
};

// A public key the programs trust: its id and its point's X and Y.
struct PublicKey {
    std::string keyId;
    std::array<uint8_t, 64> xy{};
};

struct Parsed {
    std::optional<Signature> signature;
    std::string problem;  // why the text was refused, for the run log
};

Parsed parse(std::string_view text);

// The trusted key with the signature's id, or none.
const PublicKey* findKey(const std::vector<PublicKey>& keys, std::string_view keyId);

// The signature file entry of a full pack's inner package: the first entry
// whose base name equals the inner package's base name + ".sig", ignoring case.
std::optional<size_t> findInnerSignature(const std::vector<std::string>& entryNames,
                                         std::string_view innerPackageName);

}  // namespace nivra::signature
