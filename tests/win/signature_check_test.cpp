// The publisher-signature check in-process, with the test keys given
// explicitly (this test program is built without keys): its verdict on every
// signed case, and the package it leaves held open for the unpacking.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "core/winpath.hpp"
#include "support.hpp"
#include "win/fs.hpp"
#include "win/signature_check.hpp"
#include "win/unpack.hpp"
#include "win/wide.hpp"

namespace nivra {
namespace {

using ::testing::StartsWith;

// The build supplies NIVRA_SIGNED_CASES, a folder with keys.txt and one subfolder per case; each
// subfolder holds the package under kPackageName and an expected.txt, and the good case also holds
// a ".sig" next to the package.
const std::string kCases = NIVRA_SIGNED_CASES;
constexpr const char* kPackageName = "Nivra-Update-Package-0.34.0.zip";

// Reads keys.txt as whitespace-separated pairs of key id and hex text. Each two hex digits become
// one byte of xy, so "0a1f…" gives xy[0] = 10 and xy[1] = 31. A hex string shorter than twice
// xy.size() makes substr or stoi throw.
std::vector<signature::PublicKey> testKeys() {
    std::istringstream lines(test::readText(path::join(kCases, "keys.txt")));
    std::vector<signature::PublicKey> keys;
    std::string id, hex;
    // Reading stops at the first pair that cannot be read whole, so a trailing lone token is
    // ignored.
    while (lines >> id >> hex) {
        signature::PublicKey key;
        key.keyId = id;
        for (size_t i = 0; i < key.xy.size(); ++i) key.xy[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
        keys.push_back(key);
    }
    return keys;
}

// For example, casePackage("good") is kCases\good\Nivra-Update-Package-0.34.0.zip.
std::string casePackage(const std::string& name) { return path::join(path::join(kCases, name), kPackageName); }

// The full pack's case is one of the whole updater (its inner package); the
// programs' own tests in tests/signed run that one.
TEST(SignatureCheck, EveryCaseGetsItsVerdict) {
    const auto keys = testKeys();
    // The file must yield exactly two keys, so the second-key case has a second key to be accepted
    // by.
    ASSERT_EQ(keys.size(), 2u);
    for (const char* name : {"good", "good-without-checksum", "second-key", "no-signature", "truncated-signature",
                             "garbage-signature", "other-key", "signature-of-another-package"}) {
        const std::string expected = test::readText(path::join(path::join(kCases, name), "expected.txt"));
        PackageFile package;
        std::string detail;
        Error err = checkSignature(package, casePackage(name), keys, detail);
        // An expected.txt starting with "accept " must match the detail exactly after those 7
        // characters. Any other text is only a prefix of the refusal detail.
        if (expected.rfind("accept ", 0) == 0) {
            EXPECT_FALSE(err) << name << ": " << detail;
            EXPECT_EQ(detail, expected.substr(7)) << name;
        } else {
            EXPECT_EQ(err, kSignatureRefused) << name;
            EXPECT_THAT(detail, StartsWith(expected)) << name;
        }
    }
}

TEST(SignatureCheck, WithoutKeysNothingIsCheckedOrOpened) {
    PackageFile package;
    std::string detail = "stale";
    // With an empty key list the call reports no error, leaves the package unopened, and clears
    // the detail it was given.
    EXPECT_FALSE(checkSignature(package, casePackage("no-signature"), {}, detail));
    EXPECT_FALSE(package.isOpen());
    EXPECT_EQ(detail, "");
}

TEST(SignatureCheck, OversizedOrOddSignatureFilesAreRefused) {
    test::ScratchTree tree;
    const std::string package = tree / kPackageName;
    // Only the package is copied, without its ".sig", so each row below supplies its own ".sig".
    ASSERT_TRUE(CopyFileW(wide(casePackage("good")).c_str(), wide(package).c_str(), FALSE));
    const auto keys = testKeys();
    struct Odd {
        const char* what;
        std::function<void()> make;
        const char* reason;
    };
    // 64 << 20 is 67,108,864 bytes.
    const Odd cases[] = {
        {"64 MiB of signature", [&] { ASSERT_FALSE(fs::writeFile(package + ".sig", std::string(64 << 20, 'a'))); },
         "signature file too large"},
        {"a folder named like it", [&] { ASSERT_FALSE(fs::makeDirs(package + ".sig")); }, "no signature file"},
        {"an empty file", [&] { ASSERT_FALSE(fs::writeFile(package + ".sig", "")); }, "signature file malformed"},
    };
    for (const auto& odd : cases) {
        (void)fs::removeAll(package + ".sig");
        odd.make();
        PackageFile held;
        std::string detail;
        EXPECT_EQ(checkSignature(held, package, keys, detail), kSignatureRefused) << odd.what;
        EXPECT_THAT(detail, StartsWith(odd.reason)) << odd.what;
    }
}

// From the check to the end of the unpacking nobody can change, replace or
// remove the package: what was verified is what gets unpacked.
TEST(SignatureCheck, ThePackageStaysHeldUnchangeableUntilUnpacked) {
    test::ScratchTree tree;
    const std::string package = tree / kPackageName;
    for (const char* file : {"", ".sig"})
        ASSERT_TRUE(CopyFileW(wide(casePackage("good") + file).c_str(), wide(package + file).c_str(), FALSE));
    PackageFile held;
    std::string detail;
    ASSERT_FALSE(checkSignature(held, package, testKeys(), detail)) << detail;
    ASSERT_TRUE(held.isOpen());

    // Write access is asked for with every share mode allowed, and the test expects even this to
    // fail while the check holds the package.
    HANDLE writer = CreateFileW(wide(package).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "opened for writing while held";
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    const std::string other = tree / "other.zip";
    ASSERT_TRUE(CopyFileW(wide(casePackage("signature-of-another-package")).c_str(), wide(other).c_str(), FALSE));
    EXPECT_FALSE(MoveFileExW(wide(other).c_str(), wide(package).c_str(), MOVEFILE_REPLACE_EXISTING))
        << "replaced while held";
    EXPECT_FALSE(DeleteFileW(wide(package).c_str())) << "deleted while held";

    // Unpacks through the held PackageFile rather than the path, so the bytes that were verified
    // are the bytes unpacked.
    ASSERT_FALSE(unzip(held, tree / "payload"));
    EXPECT_EQ(test::readText(tree / "payload\\package.json"), R"({"name":"nivra","version":"0.34.0"})");
}

}  // namespace
}  // namespace nivra
