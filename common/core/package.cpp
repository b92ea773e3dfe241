/*
 * Holds the naming and path rules for update packages. It names the checksum files, reads an
 * expected digest, and finds an inner package and its checksum among the entry names. It also
 * decides whether an entry name may be written under a Windows folder. entryTargetPath refuses
 * names that contain "..", a leading slash, or elements that isSafeWindowsName refuses, and
 * returns a relative path. fitsBelow then checks that path against the Windows length and depth
 * limits for a given target folder.
 */
#include "package.hpp"

#include "text.hpp"
#include "winpath.hpp"

namespace nivra::package {

// "x.zip" gives "x.zip.sha256" and "x.sha256". A path without ".zip" gives the same name twice.
std::array<std::string, 2> checksumFileNames(std::string_view packagePath) {
    std::string first = std::string(packagePath) + ".sha256";
    std::string_view stem = packagePath;
    if (endsWith(stem, ".zip")) stem.remove_suffix(4);
    return {first, std::string(stem) + ".sha256"};
}

// The first whitespace-separated field is the digest, with an optional "sha256:" prefix removed
// and then lowercased: "sha256:AB12  file" gives "ab12".
std::optional<std::string> expectedDigest(std::string_view checksumText, bool cut) {
    const std::string trimmed = trimSpace(checksumText);
    const std::vector<std::string> fields = splitFields(trimmed);
    if (fields.empty()) return std::nullopt;
    std::string_view digest = fields.front();
    // When `cut` is set and the text is one field running to its very end with no trailing
    // whitespace, a "+" is appended to the digest.
    const bool unfinished = cut && fields.size() == 1 && endsWith(checksumText, fields.front());
    if (startsWith(digest, "sha256:")) digest.remove_prefix(7);
    return toLower(digest) + (unfinished ? "+" : "");
}

std::string hexDigest(const uint8_t* digest, size_t length) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        // The high nibble comes first, so the byte 0xA5 gives "a5".
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 0x0F];
    }
    return hex;
}

std::string entryBaseName(std::string_view entryName) {
    // Both kinds of separator count: "a/b\\c.zip" gives "c.zip".
    const size_t slash = entryName.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? entryName : entryName.substr(slash + 1));
}

std::optional<size_t> findInnerPackage(const std::vector<std::string>& entryNames) {
    for (size_t i = 0; i < entryNames.size(); ++i) {
        const std::string base = entryBaseName(entryNames[i]);
        const std::string lower = toLower(base);
        // The prefix and extension are matched without regard to case, but isSafeWindowsName
        // checks the name as written. The first match wins.
        if (startsWith(lower, "nivra-update-package-") && endsWith(lower, ".zip") && isSafeWindowsName(base))
            return i;
    }
    return std::nullopt;
}

std::optional<size_t> findInnerChecksum(const std::vector<std::string>& entryNames,
                                        std::string_view innerPackageName) {
    const std::string wanted = entryBaseName(innerPackageName) + ".sha256";
    // This finds "<inner base name>.sha256" in any folder, case-folded, and returns the first
    // match.
    for (size_t i = 0; i < entryNames.size(); ++i)
        if (equalFold(entryBaseName(entryNames[i]), wanted)) return i;
    return std::nullopt;
}

namespace {

bool isIllegalInWindowsName(unsigned char c) {
    return c < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*' ||
           c == '/' || c == '\\';
}

// Windows opens these as devices whatever the folder or extension.
bool isDeviceName(std::string_view element) {
    // The stem is the part before the first dot, with trailing spaces dropped, so "con .txt" and
    // "nul.tar.gz" both count as devices.
    std::string_view stem = element.substr(0, element.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    const std::string upper = toUpper(stem);
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (upper == device) return true;
    if (upper.size() < 4) return false;
    const std::string_view prefix = std::string_view(upper).substr(0, 3);
    if (prefix != "COM" && prefix != "LPT") return false;
    const std::string_view digit = std::string_view(upper).substr(3);
    if (digit.size() == 1) return digit[0] >= '0' && digit[0] <= '9';
    // COM or LPT followed by a single digit 0 to 9, or by superscript one, two or three, also
    // counts as a device.
    return digit == "\u00B9" || digit == "\u00B2" || digit == "\u00B3";
}

}  // namespace

bool isSafeWindowsName(std::string_view element) {
    if (element.empty()) return false;
    for (char c : element)
        if (isIllegalInWindowsName(static_cast<unsigned char>(c))) return false;
    // A name ending in a dot or a space is refused.
    if (element.back() == '.' || element.back() == ' ') return false;
    return !isDeviceName(element);
}

std::optional<std::string> entryTargetPath(std::string_view entryName) {
    // Backslashes count as separators, so "a\\..\\b" is refused just like "a/../b".
    const std::string name = replaceAll(entryName, "\\", "/");
    if (name.empty() || name.front() == '/') return std::nullopt;
    for (size_t begin = 0; begin <= name.size();) {
        size_t end = name.find('/', begin);
        if (end == std::string::npos) end = name.size();
        const std::string_view element = std::string_view(name).substr(begin, end - begin);
        if (element == "..") return std::nullopt;
        // Empty elements, as in "a//b" or a trailing "/", and "." are let through here.
        if (!element.empty() && element != "." && !isSafeWindowsName(element)) return std::nullopt;
        begin = end + 1;
    }
    // The result does not depend on the target folder: the name has no
    // volume, no root and no "..", so any absolute folder gives the same.
    const std::string_view target = "C:\\target";
    const std::optional<std::string> relative = path::relative(target, path::join(target, path::fromSlash(name)));
    // A name that comes down to the folder itself, such as "./", is refused.
    if (!relative || *relative == "." || startsWith(*relative, "..")) return std::nullopt;
    return relative;
}

bool fitsBelow(std::string_view targetFolder, std::string_view relative) {
    // The budget assumes the longest prefix, "\\?\UNC\", plus one separator and the ".part"
    // suffix.
    constexpr size_t kMaxPathUnits = 32767 - 1;  // the terminating NUL counts
    constexpr size_t kMaxElementUnits = 255;
    constexpr std::string_view kLongestPrefix = "\\\\?\\UNC\\", kPartSuffix = ".part";
    size_t depth = 0;
    for (size_t begin = 0; begin <= relative.size();) {
        size_t end = relative.find('\\', begin);
        if (end == std::string_view::npos) end = relative.size();
        // Each element counts toward kMaxEntryDepth and may not exceed 255 UTF-16 units.
        if (++depth > kMaxEntryDepth) return false;
        if (utf8ToUtf16(relative.substr(begin, end - begin)).size() > kMaxElementUnits) return false;
        begin = end + 1;
    }
    // A folder of 10 units with a relative path of 20 units gives 8 + 10 + 1 + 20 + 5 = 44 units.
    const size_t units = kLongestPrefix.size() + utf8ToUtf16(targetFolder).size() + 1 + utf8ToUtf16(relative).size() +
                         kPartSuffix.size();
    return units <= kMaxPathUnits;
}

}  // namespace nivra::package
