#pragma once
// Rules of the update package that need no file system: the checksum file's
// names and content, the inner package of a full pack, and where an archive
// entry may be written on Windows.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nivra::package {

// The two names the checksum file is looked for under, in order: the
// package path + ".sha256", then the path without a final lower-case ".zip"
// + ".sha256" (the same as the first when the path does not end in ".zip").
std::array<std::string, 2> checksumFileNames(std::string_view packagePath);

// The expected digest in a checksum file's text: the first field after
// trimming white space, without a leading lower-case "sha256:", lower-cased.
// None when the text is empty or only white space. A byte-order mark is not
// white space, so it stays in the field (and the digest will not match).
// `cut` says the text is only the start of a longer file: a first field
// that runs to its end may go on beyond it, so it is made one that matches
// no digest.
std::optional<std::string> expectedDigest(std::string_view checksumText, bool cut = false);

// How much of a checksum file is read: room for a digest line after any
// white space a tool may put first. The rest of the file cannot change the
// first field, so memory stays flat whatever the file's size.
constexpr size_t kChecksumPrefix = 4096;

// A digest as lower-case hexadecimal digits.
std::string hexDigest(const uint8_t* digest, size_t length);

// The part of an entry name after its last "/" or "\".
std::string entryBaseName(std::string_view entryName);

// The index of the inner package of a full pack: the first entry whose base
// name, lower-cased, begins with "nivra-update-package-" and ends with
// ".zip". An entry whose base name is not a usable Windows file name is
// passed over, since the inner package is written under that name.
std::optional<size_t> findInnerPackage(const std::vector<std::string>& entryNames);

// The index of the inner package's checksum entry: the first entry whose
// base name equals the inner package's base name + ".sha256", ignoring case.
std::optional<size_t> findInnerChecksum(const std::vector<std::string>& entryNames,
                                        std::string_view innerPackageName);

// Whether one path element can be created on Windows as it is named: no
// control characters, none of < > : " | ? * / \, no trailing dot or space
// (Windows would strip them), and not a device name (CON, PRN, AUX, NUL,
// COM0-9, LPT0-9 with the superscript digits, CONIN$, CONOUT$), with or
// without an extension, in any case.
bool isSafeWindowsName(std::string_view element);

// Where an entry is written, relative to the target folder, with "\"
// separators; none when the entry must be skipped. "\" counts as "/"; an
// empty name, a ".." element, a leading separator, any element that is not
// a safe Windows name (drive letters, alternate data streams, device names,
// "\\?\" and UNC forms all fall here), or a name that resolves to the
// target folder itself or outside it is skipped.
std::optional<std::string> entryTargetPath(std::string_view entryName);

// Entries are refused, not skipped, when Windows could not hold them below
// `targetFolder` (an absolute folder): a path of more than 32,767 UTF-16
// units (with the extended-length prefix and the ".part" of a copy), an
// element of more than 255, or more than kMaxEntryDepth levels. Windows has
// no depth limit of its own, but every later step (snapshot, copy, removal,
// the installer's robocopy, Explorer) walks the tree level by level, and no
// application is a tenth as deep.
constexpr size_t kMaxEntryDepth = 256;
bool fitsBelow(std::string_view targetFolder, std::string_view relative);

}  // namespace nivra::package
