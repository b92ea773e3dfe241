#pragma once
// The publisher's signature on an update package, checked with the system's
// ECDSA (BCrypt) against the public keys built into the program. With no key
// built in there is nothing to check and every package passes as before;
// with one, a package without a good signature by a built-in key is refused.
#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/signature.hpp"
#include "package_file.hpp"

namespace nivra {

extern const Error kSignatureRefused;  // missing, malformed, unknown key or not matching

// The keys this program was built with; empty unless the build was given some.
const std::vector<signature::PublicKey>& publisherKeys();

// "<package>.sig"
std::string signatureFileName(const std::string& packagePath);

// Checks the signature file beside `packagePath` against `keys`, opening the
// package (if not open yet) and keeping it open for the caller. Nothing to
// check when `keys` is empty. On success `detail` is the key id; on
// kSignatureRefused it says why for the run log. Any other error is the
// package's file error.
Error checkSignature(PackageFile& package, const std::string& packagePath,
                     const std::vector<signature::PublicKey>& keys, std::string& detail);

}  // namespace nivra
