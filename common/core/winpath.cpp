/*
 * Handles Windows paths as strings, without touching the file system. volumeNameLength finds a
 * drive, UNC or device prefix, and clean, parent, base, absolute and relative set that prefix
 * aside and treat only the rest as elements. join and absolute return cleaned paths, with
 * backslashes and "." and ".." resolved. isUnder decides containment through absolute and then
 * relative.
 */
#include "winpath.hpp"

#include "text.hpp"

namespace nivra::path {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Length of the next element starting at `from`.
static size_t elementEnd(std::string_view p, size_t from) {
    while (from < p.size() && !isSeparator(p[from])) ++from;
    return from;
}

size_t volumeNameLength(std::string_view p) {
    // A drive letter gives length 2, so "C:\x" and "C:x" both have the volume "C:".
    if (p.size() >= 2 && isLetter(p[0]) && p[1] == ':') return 2;
    // "\\host\share", "\\?\C:", "\\.\device", "\\?\UNC\host\share"
    if (p.size() < 3 || !isSeparator(p[0]) || !isSeparator(p[1]) || isSeparator(p[2])) return 0;
    // A device path needs "?" or "." as the third character, followed by a separator or the end.
    // "\\?x" is read as a host named "?x".
    bool device = (p[2] == '?' || p[2] == '.') && (p.size() == 3 || isSeparator(p[3]));
    if (device) {
        // The first element after the prefix is the device or the word UNC. For UNC the host and
        // the share are taken too: "\\?\UNC\h\s\x" has the volume "\\?\UNC\h\s", and "\\?\C:\x"
        // has "\\?\C:".
        size_t first = p.size() > 4 ? 4 : p.size();
        size_t end = elementEnd(p, first);
        if (equalFold(p.substr(first, end - first), "UNC") && end < p.size()) {
            size_t host = elementEnd(p, end + 1);
            return host < p.size() ? elementEnd(p, host + 1) : host;
        }
        return end;
    }
    // A plain UNC volume is the host and the share: "\\h\s\x" gives "\\h\s". "\\h" alone gives the
    // whole text.
    size_t hostEnd = elementEnd(p, 2);
    if (hostEnd >= p.size()) return hostEnd;
    return elementEnd(p, hostEnd + 1);
}

std::string volumeName(std::string_view p) { return std::string(p.substr(0, volumeNameLength(p))); }

bool isAbsolute(std::string_view p) {
    size_t vol = volumeNameLength(p);
    if (vol == 0) return false;
    // A UNC or device volume counts as absolute even with nothing after it. A drive needs a
    // separator after the colon, so "C:x" is relative.
    if (isSeparator(p[0]) && isSeparator(p[1])) return true;
    return vol < p.size() && isSeparator(p[vol]);
}

std::string fromSlash(std::string_view p) { return replaceAll(p, "/", "\\"); }
std::string toSlash(std::string_view p) { return replaceAll(p, "\\", "/"); }

std::string clean(std::string_view original) {
    size_t volLen = volumeNameLength(original);
    std::string_view rest = original.substr(volLen);
    // For a bare volume, a UNC or device one is returned with backslashes, and anything else gets
    // "." added: "C:" becomes "C:." and "" becomes ".".
    if (rest.empty()) {
        if (volLen > 1 && isSeparator(original[0]) && isSeparator(original[1]))
            return fromSlash(original);
        return std::string(original) + ".";
    }
    const bool rooted = isSeparator(rest[0]);
    std::string out;
    size_t dotdot = 0;  // length of out that ".." may not cross
    if (rooted) {
        out += '\\';
        dotdot = 1;
    }
    const size_t n = rest.size();
    for (size_t r = 0; r < n;) {
        if (isSeparator(rest[r])) {
            ++r;
        } else if (rest[r] == '.' && (r + 1 == n || isSeparator(rest[r + 1]))) {
            ++r;
        } else if (rest[r] == '.' && r + 1 < n && rest[r + 1] == '.' &&
                   (r + 2 == n || isSeparator(rest[r + 2]))) {
            r += 2;
            // ".." removes the last element written, but never the root or the leading ".."
            // elements kept before dotdot. "a\b\..\c" gives "a\c".
            if (out.size() > dotdot) {
                size_t w = out.size() - 1;
                while (w > dotdot && out[w] != '\\') --w;
                out.resize(w);
            } else if (!rooted) {
                if (!out.empty()) out += '\\';
                out += "..";
                dotdot = out.size();
            }
        } else {
            // A separator goes before each element except the first, which follows the root or
            // starts the path.
            if ((rooted && out.size() != 1) || (!rooted && !out.empty())) out += '\\';
            size_t end = elementEnd(rest, r);
            out.append(rest.substr(r, end - r));
            r = end;
        }
    }
    if (out.empty()) out = ".";
    // The volume keeps its own spelling, with its slashes turned to backslashes: "c:/x/../y" gives
    // "c:\y".
    return fromSlash(original.substr(0, volLen)) + out;
}

std::string join(std::string_view a, std::string_view b) {
    // An empty side is ignored. Two empty sides give an empty string, not ".".
    if (a.empty()) return b.empty() ? std::string() : clean(b);
    if (b.empty()) return clean(a);
    std::string joined(a);
    char last = joined.back();
    if (isSeparator(last)) {
        while (!b.empty() && isSeparator(b.front())) b.remove_prefix(1);
    } else if (last != ':') {  // "C:" + "x" stays drive-relative: "C:x"
        joined += '\\';
    }
    joined.append(b);
    return clean(joined);
}

std::string join(std::string_view a, std::string_view b, std::string_view c) {
    return join(join(a, b), c);
}

// parent sets the volume aside, removes the last element, and cleans what is left: "C:\a\b" gives
// "C:\a", "C:\a" gives "C:\", and "C:a" gives "C:.".
std::string parent(std::string_view p) {
    size_t volLen = volumeNameLength(p);
    size_t i = p.size();
    while (i > volLen && !isSeparator(p[i - 1])) --i;
    std::string dir = clean(p.substr(volLen, i - volLen));
    // A bare share is its own parent, so "\\h\s" gives "\\h\s" and not "\\h\s.".
    if (dir == "." && volLen > 2) return fromSlash(p.substr(0, volLen));  // share root
    return fromSlash(p.substr(0, volLen)) + dir;
}

// Trailing separators are stripped first, so "C:\a\" gives "a". A path that is only a volume and
// root, such as "C:\", gives "\".
std::string base(std::string_view p) {
    if (p.empty()) return ".";
    while (!p.empty() && isSeparator(p.back())) p.remove_suffix(1);
    p.remove_prefix(volumeNameLength(p));
    size_t i = p.size();
    while (i > 0 && !isSeparator(p[i - 1])) --i;
    p.remove_prefix(i);
    return p.empty() ? std::string("\\") : std::string(p);
}

// Only a dot in the last element counts, so "a.b\c" has no extension, and "x.tar.gz" gives ".gz".
std::string extension(std::string_view p) {
    for (size_t i = p.size(); i > 0; --i) {
        char c = p[i - 1];
        if (isSeparator(c)) break;
        if (c == '.') return std::string(p.substr(i - 1));
    }
    return {};
}

std::string absolute(std::string_view p, std::string_view cwd) {
    if (isAbsolute(p)) return clean(p);
    size_t volLen = volumeNameLength(p);
    if (volLen == 0 && !p.empty() && isSeparator(p[0]))  // rooted on the current drive
        return clean(volumeName(cwd) + std::string(p));
    if (volLen == 2) {  // "C:x": relative to the current folder of that drive
        std::string drive(p.substr(0, 2));
        std::string_view rest = p.substr(2);
        // The cwd gives the folder only when its drive matches, ignoring case. Any other drive's
        // path starts at that drive's root, so "D:x" becomes "D:\x".
        if (equalFold(volumeName(cwd), drive)) return join(cwd, rest);
        return clean(drive + "\\" + std::string(rest));
    }
    return join(cwd, p);
}

std::optional<std::string> relative(std::string_view fromPath, std::string_view toPath) {
    std::string fromVol = volumeName(fromPath), toVol = volumeName(toPath);
    std::string from = clean(fromPath), to = clean(toPath);
    // Paths that are equal after cleaning, ignoring case, give ".".
    if (equalFold(to, from)) return std::string(".");
    from.erase(0, fromVol.size());
    to.erase(0, toVol.size());
    // An unrooted "." becomes empty, so it has no elements. A bare share is taken as its root.
    if (from == ".") from.clear();
    else if (from.empty() && fromVol.size() > 2) from = "\\";
    bool fromRooted = !from.empty() && from[0] == '\\';
    bool toRooted = !to.empty() && to[0] == '\\';
    // Both paths must have the same volume, ignoring case, and must be both rooted or both not.
    // Otherwise there is no answer.
    if (fromRooted != toRooted || !equalFold(fromVol, toVol)) return std::nullopt;

    size_t fl = from.size(), tl = to.size();
    size_t f0 = 0, fi = 0, t0 = 0, ti = 0;
    // The loop walks both paths one element at a time while the elements match, ignoring case. f0
    // and t0 end at the first elements that differ.
    while (true) {
        while (fi < fl && from[fi] != '\\') ++fi;
        while (ti < tl && to[ti] != '\\') ++ti;
        if (!equalFold(std::string_view(to).substr(t0, ti - t0),
                       std::string_view(from).substr(f0, fi - f0)))
            break;
        if (fi < fl) ++fi;
        if (ti < tl) ++ti;
        f0 = fi;
        t0 = ti;
        if (f0 == fl && t0 == tl) break;
    }
    // A ".." left over in `from` names a folder that cannot be known, so there is no answer.
    if (from.substr(f0, fi - f0) == "..") return std::nullopt;
    // Each element left in `from` becomes one "..", and the rest of `to` follows. From "a\b\c" to
    // "a\d" this gives "..\..\d".
    if (f0 != fl) {
        std::string up = "..";
        for (size_t i = f0; i < fl; ++i)
            if (from[i] == '\\') up += "\\..";
        if (t0 != tl) up += "\\" + to.substr(t0);
        return up;
    }
    return to.substr(t0);
}

// The test is done on the strings alone. p is inside `folder`, or is `folder` itself, when the
// path from `folder` to p does not begin by climbing with "..". Different volumes give false.
bool isUnder(std::string_view p, std::string_view folder, std::string_view cwd) {
    std::string absPath = absolute(p, cwd), absFolder = absolute(folder, cwd);
    if (absFolder.empty()) return false;
    auto rel = relative(absFolder, absPath);
    if (!rel) return false;
    std::string slashed = toSlash(*rel);
    return !(slashed == ".." || startsWith(slashed, "../"));
}

// Tag 0 counts as a link, as does any tag with the name-surrogate bit set, the bit that Windows
// sets on symbolic links and mount points.
bool isLinkReparseTag(unsigned long tag) {
    constexpr unsigned long kNameSurrogate = 0x20000000;
    return tag == 0 || (tag & kNameSurrogate) != 0;
}

}  // namespace nivra::path
