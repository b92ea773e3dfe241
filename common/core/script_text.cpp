/*
 * Builds the staged script's bytes: stagedScript drops one leading UTF-8 mark, crlf sets the line
 * ends while the text is still UTF-8, and toUTF16LE converts the result behind a byte-order mark.
 */
#include "script_text.hpp"

#include "text.hpp"

namespace nivra {

namespace {
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
}

std::string crlf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        // For "a\r\nb" the CR is skipped and the LF writes CR LF, so one pair comes out, not CR CR
        // LF.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // its LF adds the CR back
        if (text[i] == '\n') out += '\r';
        out += text[i];
    }
    return out;
}

std::string toUTF16LE(std::string_view text) {
    std::u16string units = utf8ToUtf16(text);
    std::string out;
    out.reserve(2 + units.size() * 2);
    out += "\xFF\xFE";
    for (char16_t unit : units) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}

std::string stagedScript(std::string_view embedded) {
    if (startsWith(embedded, kUtf8Mark)) embedded.remove_prefix(kUtf8Mark.size());
    return toUTF16LE(crlf(embedded));
}

}  // namespace nivra
