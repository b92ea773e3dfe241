/*
 * Builds the run log's text. formatText walks the format, putting the values in by order and
 * sending each "%q" value through quoteEscaped. quoteEscaped decodes UTF-8 with decodeUtf8 and
 * escapes every code point that isPrintable refuses. logLine puts a timestamp in front and ends
 * the line with CR LF.
 */
#include "format.hpp"

#include <cstdio>

#include "text.hpp"

namespace nivra {

namespace {

bool inRange(char32_t cp, char32_t lo, char32_t hi) { return cp >= lo && cp <= hi; }

// Whether a code point is shown as itself inside "%q": letters, marks, digits,
// punctuation and symbols of any script, and the ASCII blank. Controls, other
// blanks, invisible format characters, private-use and non-characters are escaped.
bool isPrintable(char32_t cp) {
    // This rejects C0 controls, DEL through the no-break space, and the soft hyphen; the rest of
    // ASCII prints.
    if (cp < 0x20 || inRange(cp, 0x7F, 0xA0) || cp == 0xAD) return false;
    if (cp < 0x7F) return true;
    static constexpr char32_t hidden[][2] = {
        {0x0600, 0x0605}, {0x061C, 0x061C}, {0x06DD, 0x06DD}, {0x070F, 0x070F},
        {0x08E2, 0x08E2}, {0x1680, 0x1680}, {0x180E, 0x180E}, {0x2000, 0x200F},
        {0x2028, 0x202F}, {0x205F, 0x206F}, {0x3000, 0x3000}, {0xD800, 0xF8FF},
        {0xFDD0, 0xFDEF}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0x110BD, 0x110BD},
        {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
        {0xE0000, 0xE0FFF}, {0xF0000, 0x10FFFF},
    };
    for (const auto& range : hidden)
        if (inRange(cp, range[0], range[1])) return false;
    // A code point whose low sixteen bits are FFFE or FFFF is refused in every plane.
    return (cp & 0xFFFE) != 0xFFFE;
}

std::string hexEscape(const char* prefix, unsigned value, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%0*x", prefix, digits, value);
    return buf;
}

}  // namespace

std::string quoteEscaped(std::string_view text) {
    std::string out = "\"";
    for (size_t pos = 0; pos < text.size();) {
        size_t start = pos;
        bool valid = true;
        char32_t cp = decodeUtf8(text, pos, &valid);
        if (!valid) {
            // For invalid UTF-8, only the byte at `start` is written, as \x and two digits;
            // scanning goes on wherever decodeUtf8 left `pos`.
            out += hexEscape("\\x", static_cast<unsigned char>(text[start]), 2);
            continue;
        }
        switch (cp) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\a': out += "\\a"; continue;
            case '\b': out += "\\b"; continue;
            case '\f': out += "\\f"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            case '\v': out += "\\v"; continue;
        }
        // A printable code point is copied as its original bytes, not re-encoded.
        if (isPrintable(cp)) out.append(text.substr(start, pos - start));
        else if (cp < 0x20 || cp == 0x7F) out += hexEscape("\\x", cp, 2);
        else if (cp < 0x10000) out += hexEscape("\\u", cp, 4);
        else out += hexEscape("\\U", cp, 8);
    }
    return out + "\"";
}

std::string formatText(std::string_view format, const std::vector<std::string>& values) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        // A '%' that is the last character is copied as it is.
        if (c != '%' || i + 1 == format.size()) {
            out += c;
            continue;
        }
        char verb = format[++i];
        if (verb == '%') {
            out += '%';
            continue;
        }
        // When there are more placeholders than values, "%v and %q" with one value gives "x and
        // %!q(MISSING)". Values left over at the end are ignored.
        if (next >= values.size()) {
            out += "%!";
            out += verb;
            out += "(MISSING)";
            continue;
        }
        const std::string& value = values[next++];
        // Every verb other than q, including an unknown letter, puts the value in unchanged.
        out += verb == 'q' ? quoteEscaped(value) : value;
    }
    return out;
}

std::string logLine(const LocalTime& t, std::string_view text) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d ", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return stamp + std::string(text) + "\r\n";
}

}  // namespace nivra
