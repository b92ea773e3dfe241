/*
 * Reads JSON with nlohmann-json's SAX parser while keeping number tokens exactly as written and
 * lone surrogate escapes. prepare copies the text, puts "0" in place of each number and records
 * its token, and rewrites string escapes through copyString. Adapter then takes the parser's
 * events, gives out the next recorded token for each number and, through restoreSurrogates, turns
 * the marks back into WTF-8 surrogates. The tokens pair with the number events only because
 * prepare and the parser both meet the numbers front to back, and string contents never reach the
 * number scan.
 */
#include "json_reader.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "text.hpp"

namespace nivra::json {

namespace {

using Json = nlohmann::json;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// U+FDD0, a noncharacter: it stands for a lone surrogate while nlohmann-json
// reads the text. A real U+FDD0 in a string is doubled, so the two never mix.
constexpr std::string_view kMark = "\xEF\xB7\x90";
constexpr std::string_view kMarkEscape = "\\ufdd0";

struct Prepared {
    std::string text;
    // Adapter uses these strictly in order, one for each number event.
    std::vector<std::string> numbers;  // every number token, in document order
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// This reads exactly four hex digits of either case at `pos`, so "d83d" gives 0xD83D. It gives
// nullopt when fewer than four characters remain or one of them is not hex.
std::optional<unsigned> hex4(std::string_view text, size_t pos) {
    if (pos + 4 > text.size()) return std::nullopt;
    unsigned value = 0;
    for (size_t i = pos; i < pos + 4; ++i) {
        const char c = text[i];
        unsigned digit;
        if (isDigit(c)) digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

bool isHigh(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLow(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// JSON's number grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(std::string_view t) {
    size_t i = 0;
    auto digits = [&] {
        size_t start = i;
        while (i < t.size() && isDigit(t[i])) ++i;
        return i > start;
    };
    if (i < t.size() && t[i] == '-') ++i;
    // A leading zero takes no more digits, so "012" stops after the 0 and fails the final length
    // check.
    if (i < t.size() && t[i] == '0') ++i;
    else if (!digits()) return false;
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (!digits()) return false;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (!digits()) return false;
    }
    // The whole token must match. prepare passes the longest run of number characters, so "1-2" or
    // "1.2.3" fail here and the whole text is refused.
    return i == t.size();
}

// Copies the string literal that starts at `pos` (its opening quote) and
// returns the position after it. Anything malformed is copied as it is, for
// the parser to refuse.
size_t copyString(std::string_view in, size_t pos, std::string& out) {
    out += in[pos++];
    while (pos < in.size()) {
        const char c = in[pos];
        if (c == '"') {
            out += c;
            return pos + 1;
        }
        // A raw U+FDD0 in the input becomes two escaped marks, which restoreSurrogates turns back
        // into one.
        if (in.substr(pos, kMark.size()) == kMark) {
            out += kMarkEscape;
            out += kMarkEscape;
            pos += kMark.size();
            continue;
        }
        // Other escapes are copied as two bytes so that an escaped quote does not end the literal.
        // A backslash at the very end is copied alone.
        if (c != '\\' || pos + 1 >= in.size() || in[pos + 1] != 'u') {
            const size_t length = c == '\\' && pos + 1 < in.size() ? 2 : 1;
            out.append(in, pos, length);
            pos += length;
            continue;
        }
        auto unit = hex4(in, pos + 2);
        if (!unit) {
            out += "\\u";
            pos += 2;
            continue;
        }
        if (isHigh(*unit) && in.substr(pos + 6, 2) == "\\u") {
            auto next = hex4(in, pos + 8);
            if (next && isLow(*next)) {  // a proper pair
                out.append(in, pos, 12);
                pos += 12;
                continue;
            }
        }
        if (isHigh(*unit) || isLow(*unit)) {
            out += kMarkEscape;
            out.append(in, pos + 2, 4);
        } else if (*unit == 0xFDD0) {
            out += kMarkEscape;
            out += kMarkEscape;
        } else {
            out.append(in, pos, 6);
        }
        pos += 6;
    }
    return pos;
}

std::optional<Prepared> prepare(std::string_view in) {
    if (startsWith(in, kUtf8Bom) || in.find('\0') != std::string_view::npos) return std::nullopt;
    Prepared prepared;
    prepared.text.reserve(in.size());
    for (size_t pos = 0; pos < in.size();) {
        const char c = in[pos];
        if (c == '"') {
            pos = copyString(in, pos, prepared.text);
        } else if (c == '-' || isDigit(c)) {
            // Only characters outside string literals reach this point, because copyString
            // consumes whole literals. The number runs over digits and "+-.eE".
            size_t end = pos;
            while (end < in.size() && (isDigit(in[end]) || std::string_view("+-.eE").find(in[end]) != std::string_view::npos))
                ++end;
            const std::string_view token = in.substr(pos, end - pos);
            if (!isJsonNumber(token)) return std::nullopt;
            prepared.numbers.emplace_back(token);
            // Each number becomes "0", so the parser always sees a valid, small number, and
            // Adapter ignores the value it parses.
            prepared.text += '0';
            pos = end;
        } else {
            prepared.text += c;
            ++pos;
        }
    }
    return prepared;
}

void appendSurrogate(std::string& out, unsigned unit) {
    // Writes the unit in the three-byte UTF-8 form: 0xD83D gives 0xE0|0xD = ED, 0x80|0x20 = A0 and
    // 0x80|0x3D = BD.
    out += static_cast<char>(0xE0 | (unit >> 12));
    out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (unit & 0x3F));
}

// Turns the marks of copyString back: a doubled mark into one U+FDD0, a mark
// with four hexadecimal digits into that lone surrogate.
void restoreSurrogates(std::string& s) {
    if (s.find(kMark) == std::string::npos) return;
    std::string out;
    out.reserve(s.size());
    for (size_t pos = 0; pos < s.size();) {
        if (s.compare(pos, kMark.size(), kMark) != 0) {
            out += s[pos++];
            continue;
        }
        pos += kMark.size();
        // A doubled mark becomes a single U+FDD0.
        if (s.compare(pos, kMark.size(), kMark) == 0) {
            out += kMark;
            pos += kMark.size();
        } else if (auto unit = hex4(s, pos)) {
            appendSurrogate(out, *unit);
            pos += 4;
        }
    }
    s = std::move(out);
}

// Hands nlohmann-json's events on, with numbers and surrogates restored.
class Adapter final : public nlohmann::json_sax<Json> {
public:
    Adapter(Reader& reader, const std::vector<std::string>& numbers) : reader_(reader), numbers_(numbers) {}

    bool null() override { return reader_.null(); }
    bool boolean(bool value) override { return reader_.boolean(value); }
    // All three number callbacks ignore the parsed value and hand on the next recorded token
    // instead.
    bool number_integer(number_integer_t) override { return nextNumber(); }
    bool number_unsigned(number_unsigned_t) override { return nextNumber(); }
    bool number_float(number_float_t, const string_t&) override { return nextNumber(); }
    bool string(string_t& value) override {
        restoreSurrogates(value);
        return reader_.string(value);
    }
    // Binary values and parse errors stop the parse, so read returns false.
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return reader_.startObject(); }
    bool key(string_t& name) override {
        restoreSurrogates(name);
        return reader_.key(name);
    }
    bool end_object() override { return reader_.endObject(); }
    bool start_array(std::size_t) override { return reader_.startArray(); }
    bool end_array() override { return reader_.endArray(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // If the parser reports more numbers than prepare recorded, reading stops.
    bool nextNumber() { return next_ < numbers_.size() && reader_.number(numbers_[next_++]); }

    Reader& reader_;
    const std::vector<std::string>& numbers_;
    size_t next_ = 0;
};

}  // namespace

bool read(std::string_view text, Reader& reader) {
    auto prepared = prepare(text);
    if (!prepared) return false;
    Adapter adapter(reader, prepared->numbers);
    return Json::sax_parse(prepared->text.begin(), prepared->text.end(), &adapter, nlohmann::json::input_format_t::json,
                           /*strict=*/true);
}

std::string shortestNumber(std::string_view token) {
    // A token with no '.', 'e' or 'E' is an integer and is returned as written, whatever its size.
    if (token.find_first_of(".eE") == std::string_view::npos) return std::string(token);
    double value = 0;
    auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    // A token that fails to parse fully, or that does not fit a double, is kept as written.
    if (ec != std::errc() || ptr != token.data() + token.size() || !std::isfinite(value)) return std::string(token);
    // Zero keeps only its sign: "-0.0" gives "-0" and "0e5" gives "0".
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    char digits[64];
    const double magnitude = std::fabs(value);
    // to_chars with a format and no precision writes the shortest text that reads back to the same
    // double, so "1.50" gives "1.5".
    if (magnitude >= 1e-6 && magnitude < 1e21) {
        auto [end, err] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
        (void)err;
        return std::string(digits, end);
    }
    // Outside the plain range the exponent is rewritten without padding: to_chars gives "1e-07",
    // which becomes "1e-7", and 1e21 becomes "1e+21".
    auto [end, err] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific);
    (void)err;
    const std::string scientific(digits, end);  // "-1.2345e+02", "1e-07"
    const size_t e = scientific.find('e');
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    return scientific.substr(0, e) + "e" + (exponent < 0 ? "-" : "+") + std::to_string(std::abs(exponent));
}

char16_t loneSurrogateAt(std::string_view text, size_t pos) {
    if (pos + 3 > text.size()) return 0;
    const auto b0 = static_cast<unsigned char>(text[pos]), b1 = static_cast<unsigned char>(text[pos + 1]),
               b2 = static_cast<unsigned char>(text[pos + 2]);
    // The pattern is ED, then A0 through BF, then a continuation byte. For ED A0 BD this gives
    // 0xD000 | 0x20<<6 | 0x3D = 0xD83D. With fewer than three bytes left, the result is 0.
    if (b0 != 0xED || b1 < 0xA0 || b1 > 0xBF || (b2 & 0xC0) != 0x80) return 0;
    return static_cast<char16_t>(0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
}

}  // namespace nivra::json
