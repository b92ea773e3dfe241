/*
 * Tests the four-line package signature format and the key lookups around it. parse either returns
 * a signature with a key id and 64 raw bytes, or an exact problem string naming the first rule
 * broken. findKey finds a public key by id, and findInnerSignature finds the ".sig" entry of a
 * package among archive names.
 */
#include "core/signature.hpp"

#include <gtest/gtest.h>

namespace signature = nivra::signature;

namespace {

// Exactly 16 lowercase hex digits, the only key id form the tests accept.
const std::string kKey = "0123456789abcdef";
// 128 hex digits decode to the 64 bytes of rs. Bytes 0 to 30 are 0xaa, byte 31 is 0x0f, bytes 32
// to 62 are 0x11 and byte 63 is 0xff, which the checks at rs[0], rs[31], rs[32] and rs[63] rely
// on.
const std::string kValue = std::string(62, 'a') + "0f" + std::string(62, '1') + "ff";

// Writes the header, algorithm, key and signature lines, each ending in eol, so tests can swap one
// field or the line ending.
std::string text(const std::string& key = kKey, const std::string& value = kValue, const std::string& eol = "\n") {
    return "nivra-package-signature 1" + eol + "algorithm ecdsa-p256-sha256" + eol + "key " + key + eol +
           "signature " + value + eol;
}

}  // namespace

TEST(Signature, ParsesTheFourLines) {
    // LF endings, CRLF endings and a last line with no newline must all parse.
    for (const std::string& good : {text(), text(kKey, kValue, "\r\n"), text().substr(0, text().size() - 1)}) {
        auto parsed = signature::parse(good);
        ASSERT_TRUE(parsed.signature) << parsed.problem;
        EXPECT_EQ(parsed.signature->keyId, kKey);
        EXPECT_EQ(parsed.signature->rs[0], 0xaa);
        EXPECT_EQ(parsed.signature->rs[31], 0x0f);
        EXPECT_EQ(parsed.signature->rs[32], 0x11);
        EXPECT_EQ(parsed.signature->rs[63], 0xff);
    }
}

TEST(Signature, RefusesEverythingElse) {
    const std::string good = text();
    // Inputs paired with the exact problem each must report. A double space or version 2 in the
    // header counts as another format version, but an upper-case header is malformed. Adding 1100
    // bytes reports the size before any line is checked.
    const std::pair<std::string, std::string> cases[] = {
        {"", "signature file malformed"},
        {"\xEF\xBB\xBF" + good, "signature file malformed"},                 // byte-order mark
        {good.substr(0, good.size() / 2), "signature value malformed"},       // truncated mid-value
        {good.substr(0, good.find("key")), "signature file malformed"},      // truncated after two lines
        {good + "\n", "signature file malformed"},                            // a fifth, empty line
        {good + "comment x\n", "signature file malformed"},
        {"\n" + good, "signature file malformed"},
        {text(kKey, kValue, "\r"), "signature file malformed"},              // lone CR
        {text(kKey, kValue, "\n\n"), "signature file malformed"},
        {"nivra-package-signature  1\n" + good.substr(good.find('\n') + 1), "signature file of another format version"},
        {"nivra-package-signature 2\n" + good.substr(good.find('\n') + 1), "signature file of another format version"},
        {"NIVRA-PACKAGE-SIGNATURE 1\n" + good.substr(good.find('\n') + 1), "signature file malformed"},
        {"nivra-package-signature 1\nalgorithm ecdsa-p384-sha384\nkey " + kKey + "\nsignature " + kValue,
         "signature algorithm not supported"},
        {"nivra-package-signature 1\nkey " + kKey + "\nalgorithm ecdsa-p256-sha256\nsignature " + kValue,
         "signature file malformed"},                                         // fields out of order
        {text("0123456789ABCDEF"), "signature key id malformed"},
        {text("0123456789abcde"), "signature key id malformed"},
        {text("0123456789abcdef0"), "signature key id malformed"},
        {text("0123456789abcdeg"), "signature key id malformed"},
        {text(kKey, kValue.substr(2)), "signature value malformed"},
        {text(kKey, kValue + "00"), "signature value malformed"},
        {text(kKey, std::string(127, 'a') + "A"), "signature value malformed"},
        {text(kKey, kValue + " "), "signature value malformed"},
        {text(kKey, std::string(64, 'a') + std::string("\0", 1) + std::string(63, 'a')), "signature file malformed"},
        {text() + std::string(1100, 'x'), "signature file too large"},
    };
    // Each input must give no signature and exactly the listed problem text.
    for (const auto& [input, problem] : cases) {
        auto parsed = signature::parse(input);
        EXPECT_FALSE(parsed.signature) << input;
        EXPECT_EQ(parsed.problem, problem) << input;
    }
}

TEST(Signature, FindsTrustedKeyById) {
    std::vector<signature::PublicKey> keys(2);
    keys[0].keyId = "1111111111111111";
    keys[1].keyId = "2222222222222222";
    // findKey returns a pointer into the given vector, or nullptr when no id matches or the list
    // is empty.
    EXPECT_EQ(signature::findKey(keys, "2222222222222222"), &keys[1]);
    EXPECT_EQ(signature::findKey(keys, "3333333333333333"), nullptr);
    EXPECT_EQ(signature::findKey({}, "1111111111111111"), nullptr);
}

TEST(Signature, InnerSignatureEntryIgnoresCaseAndFolder) {
    const std::vector<std::string> names = {"a/Nivra-Update-Package-1.zip", "x.sig",
                                            "b\\NIVRA-UPDATE-PACKAGE-1.ZIP.SIG", "Nivra-Update-Package-1.zip.sig"};
    // The match ignores case and the folder part, so index 2 under "b\\" matches a package in
    // "a/". Index 2 is returned although index 3 also matches.
    EXPECT_EQ(signature::findInnerSignature(names, "a/Nivra-Update-Package-1.zip"), 2u);
    // Only a ".sig" name counts, so a ".sha256" name gives no match.
    EXPECT_EQ(signature::findInnerSignature({"Nivra-Update-Package-1.zip.sha256"}, "Nivra-Update-Package-1.zip"),
              std::nullopt);
}
