/*
 * Parses the signature file into a key id and the 64 bytes of r and s, and finds the trusted key
 * and the pack entry that go with it. parse splits the text into lines and checks each line
 * against its field name in fixed order before it checks the values. Each refusal carries a short
 * reason for the run log. findKey and findInnerSignature are linear searches that return the first
 * match.
 */
#include "signature.hpp"

#include "package.hpp"
#include "text.hpp"

namespace nivra::signature {

namespace {

constexpr std::string_view kFields[] = {"nivra-package-signature", "algorithm", "key", "signature"};
constexpr std::string_view kFormatVersion = "1";
constexpr std::string_view kAlgorithm = "ecdsa-p256-sha256";

// Only lower-case digits count. An upper-case 'A' gives -1, so isLowerHex refuses it, as the
// format requires.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool isLowerHex(std::string_view text, size_t digits) {
    if (text.size() != digits) return false;
    for (char c : text)
        if (hexValue(c) < 0) return false;
    return true;
}

// The lines of the text, each without its LF or CR LF; none when a line
// holds a lone CR or the text holds a NUL.
std::optional<std::vector<std::string_view>> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without LF is still taken, and a final LF adds no empty line, so "a\nb\n"
        // gives two lines.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A CR that is left after one line-end CR is removed is a lone CR. The two-character view
        // is needed because a plain "\r\0" literal would stop at the NUL.
        if (line.find_first_of(std::string_view("\r\0", 2)) != std::string_view::npos) return std::nullopt;
        lines.push_back(line);
    }
    return lines;
}

Parsed refused(std::string problem) { return {std::nullopt, std::move(problem)}; }

}  // namespace

Parsed parse(std::string_view text) {
    if (text.size() > kMaxFileSize) return refused("signature file too large");
    auto lines = splitLines(text);
    // Exactly four lines are required, so a blank line added at the end makes the file malformed.
    if (!lines || lines->size() != std::size(kFields)) return refused("signature file malformed");
    std::string_view values[std::size(kFields)];
    for (size_t i = 0; i < std::size(kFields); ++i) {
        const std::string_view line = (*lines)[i];
        // The name must be followed by a blank and at least one more character, so "keyx 1" and
        // "key" are refused. A second blank ends up in the value and fails the checks below.
        if (!startsWith(line, kFields[i]) || line.size() <= kFields[i].size() || line[kFields[i].size()] != ' ')
            return refused("signature file malformed");
        values[i] = line.substr(kFields[i].size() + 1);
    }
    if (values[0] != kFormatVersion) return refused("signature file of another format version");
    if (values[1] != kAlgorithm) return refused("signature algorithm not supported");
    if (!isLowerHex(values[2], kKeyIdDigits)) return refused("signature key id malformed");
    Signature signature;
    // 128 digits give the 64 bytes. Each pair becomes one byte, high digit first, so "1f" gives
    // 31.
    if (!isLowerHex(values[3], signature.rs.size() * 2)) return refused("signature value malformed");
    signature.keyId = std::string(values[2]);
    for (size_t i = 0; i < signature.rs.size(); ++i)
        signature.rs[i] = static_cast<uint8_t>(hexValue(values[3][2 * i]) * 16 + hexValue(values[3][2 * i + 1]));
    return {signature, {}};
}

const PublicKey* findKey(const std::vector<PublicKey>& keys, std::string_view keyId) {
    for (const auto& key : keys)
        if (key.keyId == keyId) return &key;
    return nullptr;
}

std::optional<size_t> findInnerSignature(const std::vector<std::string>& entryNames,
                                         std::string_view innerPackageName) {
    // Only base names are compared, so folders in either name do not matter. The case of ".sig" is
    // ignored too, through equalFold.
    const std::string wanted = package::entryBaseName(innerPackageName) + ".sig";
    for (size_t i = 0; i < entryNames.size(); ++i)
        if (equalFold(package::entryBaseName(entryNames[i]), wanted)) return i;
    return std::nullopt;
}

}  // namespace nivra::signature
