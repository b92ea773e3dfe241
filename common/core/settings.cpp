#include "settings.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "text.hpp"

namespace nivra {

namespace {

using OrderedJson = nlohmann::ordered_json;
using Json = nlohmann::json;  // std::map inside: keys come out in byte order

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The parser would skip a byte-order mark; the updater's files must not have one.
template <typename J>
std::optional<J> parseStrict(std::string_view text) {
    if (startsWith(text, kUtf8Bom)) return std::nullopt;
    J value = J::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

// Assigns a string member to `field`: null leaves it alone, any other type
// makes the whole record undecodable.
bool takeString(const OrderedJson& value, std::string& field) {
    if (value.is_null()) return true;
    if (!value.is_string()) return false;
    field = value.get<std::string>();
    return true;
}

}  // namespace

std::optional<ConfigPaths> decodeConfigPaths(std::string_view text) {
    auto json = parseStrict<OrderedJson>(text);
    if (!json) return std::nullopt;
    ConfigPaths paths;
    if (json->is_null()) return paths;
    if (!json->is_object()) return std::nullopt;
    bool ok = true;
    for (const auto& [key, value] : json->items()) {  // document order: a later key wins
        if (equalFold(key, "appDir")) ok = takeString(value, paths.appDir) && ok;
        else if (equalFold(key, "installRoot")) ok = takeString(value, paths.installRoot) && ok;
    }
    if (!ok) return std::nullopt;
    return paths;
}

std::string decodePackageVersion(std::string_view text) {
    auto json = parseStrict<OrderedJson>(text);
    if (!json || !(json->is_object() || json->is_null())) return {};
    std::string version;
    if (json->is_object()) {
        for (const auto& [key, value] : json->items())
            if (equalFold(key, "version") && !takeString(value, version)) return {};
    }
    return trimSpace(version);
}

namespace {

void writeString(std::string& out, const std::string& text) {
    out += '"';
    for (size_t pos = 0; pos < text.size();) {
        size_t start = pos;
        char32_t cp = decodeUtf8(text, pos);
        char buf[8];
        switch (cp) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // Controls, the HTML-sensitive <, > and &, and the line and
                // paragraph separators go out as \u escapes.
                if (cp < 0x20 || cp == '<' || cp == '>' || cp == '&' || cp == 0x2028 ||
                    cp == 0x2029) {
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(cp));
                    out += buf;
                } else {
                    out.append(text, start, pos - start);
                }
        }
    }
    out += '"';
}

// Numbers are carried as doubles and written in their shortest form, plain
// up to 1e21 and with an exponent beyond (8787 stays 8787, 1e-07 stays 1e-07).
void writeNumber(std::string& out, double value) {
    char digits[64];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific);
    (void)ec;
    std::string sci(digits, end);  // "-1.2345e+02"
    size_t e = sci.find('e');
    int exponent = std::stoi(sci.substr(e + 1));
    double magnitude = std::fabs(value);
    if (magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21)) {
        std::string mantissa = sci.substr(0, e);
        char exp[8];
        std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += mantissa + exp;
        return;
    }
    auto [plainEnd, ec2] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
    (void)ec2;
    out.append(digits, plainEnd);
}

void writeValue(std::string& out, const Json& value, int depth) {
    const std::string indent(2 * (depth + 1), ' '), closing(2 * depth, ' ');
    switch (value.type()) {
        case Json::value_t::object: {
            if (value.empty()) { out += "{}"; return; }
            out += "{\n";
            bool first = true;
            for (const auto& [key, member] : value.items()) {
                if (!first) out += ",\n";
                first = false;
                out += indent;
                writeString(out, key);
                out += ": ";
                writeValue(out, member, depth + 1);
            }
            out += "\n" + closing + "}";
            return;
        }
        case Json::value_t::array: {
            if (value.empty()) { out += "[]"; return; }
            out += "[\n";
            for (size_t i = 0; i < value.size(); ++i) {
                if (i) out += ",\n";
                out += indent;
                writeValue(out, value[i], depth + 1);
            }
            out += "\n" + closing + "]";
            return;
        }
        case Json::value_t::string: writeString(out, value.get_ref<const std::string&>()); return;
        case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
        case Json::value_t::null: out += "null"; return;
        default: writeNumber(out, value.get<double>()); return;
    }
}

}  // namespace

std::optional<std::string> withAppVersion(std::string_view text, std::string_view version) {
    auto json = parseStrict<Json>(text);
    if (!json || !json->is_object()) return std::nullopt;
    (*json)["appVersion"] = std::string(version);
    std::string out;
    writeValue(out, *json, 0);
    return out;
}

}  // namespace nivra
