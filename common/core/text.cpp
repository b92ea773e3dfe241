/*
 * Decodes and encodes UTF-8, converts to and from UTF-16, trims and splits at white space, maps
 * case and searches strings. decodeUtf8 underlies most of these: it moves pos forward by at least
 * one byte, so every loop that calls it ends on any input, and bad bytes read as U+FFFD. Case
 * mapping covers only the listed ranges, and equalFold compares the lower-cased forms byte for
 * byte.
 */
#include "text.hpp"

namespace nivra {

char32_t decodeUtf8(std::string_view text, size_t& pos, bool* valid) {
    auto fail = [&]() -> char32_t {
        ++pos;
        if (valid) *valid = false;
        return kReplacementChar;
    };
    if (valid) *valid = true;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // Callers must keep pos below text.size(), because the first byte is read without a check.
    unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    size_t len;
    char32_t cp;
    char32_t min;
    // The lead byte fixes the length and the smallest code point that length may carry. A
    // continuation byte or a byte from F8 up as the lead fails.
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return fail();
    }
    // A sequence cut off by the end of the text fails and consumes only its lead byte. The bytes
    // after it are then decoded one at a time.
    if (pos + len > text.size()) return fail();
    for (size_t i = 1; i < len; ++i) {
        unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) return fail();
        cp = (cp << 6) | (b & 0x3F);
    }
    // The minimum refuses overlong forms: C0 80 decodes to 0, which is below 0x80. Surrogates and
    // values above U+10FFFF are refused as well.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return fail();
    pos += len;
    return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
    // Values that UTF-8 cannot carry are written as U+FFFD, so the output is valid UTF-8 for any
    // input.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        char32_t cp = decodeUtf8(text, pos);
        // Above U+FFFF the code point is split into a pair. For U+1F600, subtracting 0x10000
        // leaves 0xF600, which gives 0xD800+0x3D = 0xD83D and 0xDC00+0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        // A high surrogate joins only a low one that comes right after it. Any other surrogate
        // goes to appendUtf8 alone and is replaced there.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            appendUtf8(out, unit);  // a lone surrogate becomes U+FFFD
        }
    }
    return out;
}

bool isUnicodeSpace(char32_t cp) {
    switch (cp) {
        case '\t': case '\n': case '\v': case '\f': case '\r': case ' ':
        case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
        case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return cp >= 0x2000 && cp <= 0x200A;
    }
}

std::string trimSpace(std::string_view text) {
    size_t begin = 0;
    // Leading white space is skipped one code point at a time. Invalid bytes decode as U+FFFD,
    // which is not space, so they stop the skip and are kept.
    while (begin < text.size()) {
        size_t next = begin;
        if (!isUnicodeSpace(decodeUtf8(text, next))) break;
        begin = next;
    }
    // end starts at begin, so a text of only white space gives an empty string. After each
    // non-space code point, end moves past it, which drops trailing space and keeps inner space.
    size_t end = begin;
    for (size_t pos = begin; pos < text.size();) {
        char32_t cp = decodeUtf8(text, pos);
        if (!isUnicodeSpace(cp)) end = pos;
    }
    return std::string(text.substr(begin, end - begin));
}

std::vector<std::string> splitFields(std::string_view text) {
    std::vector<std::string> fields;
    std::string current;
    bool inField = false;
    for (size_t pos = 0; pos < text.size();) {
        size_t start = pos;
        char32_t cp = decodeUtf8(text, pos);
        // Each white-space code point closes the current field, so runs of space, and space at
        // either end, produce no empty fields.
        if (isUnicodeSpace(cp)) {
            if (inField) fields.push_back(std::move(current));
            current.clear();
            inField = false;
        } else {
            // The source bytes are copied rather than re-encoded, so invalid bytes reach the field
            // unchanged.
            current.append(text.substr(start, pos - start));
            inField = true;
        }
    }
    if (inField) fields.push_back(std::move(current));
    return fields;
}

char32_t toLowerRune(char32_t cp) {
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    // Latin-1 capitals from U+00C0 to U+00DE shift by 32, except U+00D7, the multiplication sign,
    // which has no lower case.
    if ((cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)) return cp + 32;  // Latin-1
    // U+0130, U+0138, U+0149 and U+017F have no simple pair here and are passed over. Example:
    // U+0141 is odd in a shifted run, so it is upper case and gives U+0142.
    if (cp >= 0x100 && cp <= 0x17F && cp != 0x130 && cp != 0x138 && cp != 0x149 && cp != 0x17F) {
        // Latin Extended-A pairs upper/lower on even/odd code points, shifted after U+0138.
        bool shifted = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
        bool isUpper = shifted ? (cp % 2 == 1) : (cp % 2 == 0);
        // U+0178 lies in this range but pairs with U+00FF, outside it. Without this line the
        // parity rule would give U+0179.
        if (cp == 0x178) return 0xFF;
        return isUpper ? cp + 1 : cp;
    }
    // Greek capitals shift by 32. U+03A2 is unassigned and is skipped.
    if (cp >= 0x391 && cp <= 0x3AB && cp != 0x3A2) return cp + 32;  // Greek
    if (cp >= 0x410 && cp <= 0x42F) return cp + 32;                  // Cyrillic
    // U+0400 to U+040F lower to U+0450 to U+045F, 80 above.
    if (cp >= 0x400 && cp <= 0x40F) return cp + 80;
    if (cp >= 0xFF21 && cp <= 0xFF3A) return cp + 32;                // full-width Latin
    return cp;
}

static char32_t toUpperRune(char32_t cp) {
    if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
    return cp;  // only the ASCII upper case is ever needed (tool output)
}

template <typename Map>
static std::string mapRunes(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        size_t start = pos;
        bool valid = true;
        char32_t cp = decodeUtf8(text, pos, &valid);
        // Invalid bytes are copied one at a time instead of becoming U+FFFD, so case mapping never
        // changes bytes it cannot read.
        if (!valid) {
            out.append(text.substr(start, pos - start));  // keep stray bytes as they are
            continue;
        }
        appendUtf8(out, map(cp));
    }
    return out;
}

std::string toLower(std::string_view text) { return mapRunes(text, toLowerRune); }
std::string toUpper(std::string_view text) { return mapRunes(text, toUpperRune); }

// Only the mappings in toLowerRune fold. Letters of other scripts must match exactly.
bool equalFold(std::string_view a, std::string_view b) { return toLower(a) == toLower(b); }

bool startsWith(std::string_view text, std::string_view prefix) {
    // substr clamps to the text's length, so a prefix longer than the text compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    size_t pos = 0;
    while (true) {
        // An empty `from` matches nothing, so the text comes back unchanged instead of looping
        // forever.
        size_t hit = from.empty() ? std::string_view::npos : text.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        // The search goes on after the matched text, so matches do not overlap and `to` is never
        // searched. Replacing "aa" in "aaa" with "b" gives "ba".
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

}  // namespace nivra
