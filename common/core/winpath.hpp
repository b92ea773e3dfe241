#pragma once
// Path text with the rules Windows gives it: "\" and "/" both separate, a
// volume is a drive ("C:") or a share ("\\host\share"), and names compare
// without regard to case. Nothing here touches the file system.
#include <optional>
#include <string>
#include <string_view>

namespace nivra::path {

bool isSeparator(char c);
size_t volumeNameLength(std::string_view p);
std::string volumeName(std::string_view p);
bool isAbsolute(std::string_view p);

// Removes repeated separators and "." elements, resolves ".." on the text,
// uses "\" throughout, and drops a trailing separator except after a root.
std::string clean(std::string_view p);
// Joins with one separator and cleans; empty elements are left out.
std::string join(std::string_view a, std::string_view b);
std::string join(std::string_view a, std::string_view b, std::string_view c);
// The folder part, cleaned; a root is its own parent.
std::string parent(std::string_view p);
// The last element; "\" for a root, "." for the empty path.
std::string base(std::string_view p);
// From the last "." of the last element to the end, or empty.
std::string extension(std::string_view p);
// `p` made absolute against the folder `cwd` (itself absolute), and cleaned.
std::string absolute(std::string_view p, std::string_view cwd);
// The relative path from `from` to `to`, names compared without regard to
// case; none when the two lie on different volumes or cannot be related.
std::optional<std::string> relative(std::string_view from, std::string_view to);
// Whether `p` is `folder` itself or lies below it, on the text alone.
bool isUnder(std::string_view p, std::string_view folder, std::string_view cwd);

// Whether a reparse point with this tag stands for another entry (a
// symbolic link, a junction, any other name surrogate) and must never be
// entered or written through. Other reparse points (deduplicated or
// cloud-placeholder files, say) hold their own data. Tag 0 is what Wine
// reports for a link, so an unknown tag counts as a link.
bool isLinkReparseTag(unsigned long tag);

// Converts "/" to "\".
std::string fromSlash(std::string_view p);
std::string toSlash(std::string_view p);

}  // namespace nivra::path
