#include "settings.hpp"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <vector>

#include "json_reader.hpp"
#include "text.hpp"

namespace nivra {

namespace {

// Takes the string values of a few keys of the top-level object, matched
// without regard to case; a later key wins. Nothing else of the text is kept,
// so an odd value elsewhere (a huge number, deep nesting) changes nothing.
class TopLevelStrings final : public json::Reader {
public:
    explicit TopLevelStrings(std::vector<std::pair<const char*, std::string*>> fields) : fields_(std::move(fields)) {}

    bool null() override {
        wanted_ = nullptr;  // a null leaves the field as it was
        return true;
    }
    bool boolean(bool) override { return notWanted(); }
    bool number(const std::string&) override { return notWanted(); }
    bool string(std::string& value) override {
        if (depth_ == 1 && wanted_) *wanted_ = value;
        wanted_ = nullptr;
        return depth_ != 0;
    }
    bool key(std::string& name) override {
        wanted_ = nullptr;
        if (depth_ != 1) return true;
        for (auto& [wanted, field] : fields_)
            if (equalFold(name, wanted)) wanted_ = field;
        return true;
    }
    bool startObject() override { return enter(); }
    bool startArray() override { return depth_ != 0 && enter(); }
    bool endObject() override { return leave(); }
    bool endArray() override { return leave(); }

private:
    // A value of another type under a wanted key makes the record undecodable.
    bool notWanted() {
        const bool ok = depth_ != 0 && !(depth_ == 1 && wanted_);
        wanted_ = nullptr;
        return ok;
    }
    bool enter() {
        if (depth_ == 1 && wanted_) return false;
        ++depth_;
        return true;
    }
    bool leave() {
        --depth_;
        return true;
    }

    std::vector<std::pair<const char*, std::string*>> fields_;
    std::string* wanted_ = nullptr;
    size_t depth_ = 0;
};

// The settings object for the rewrite. Keys are kept in a std::map, so they
// come out in byte order; a number is kept as its token (a binary value,
// which no JSON text can produce) so that it is written back as it was meant.
using Json = nlohmann::json;

class DocumentBuilder final : public json::Reader {
public:
    Json root;
    bool tooDeep = false;

    bool null() override { return put(nullptr); }
    bool boolean(bool value) override { return put(value); }
    bool number(const std::string& token) override {
        return put(Json::binary(std::vector<std::uint8_t>(token.begin(), token.end())));
    }
    bool string(std::string& value) override { return put(std::move(value)); }
    bool key(std::string& name) override {
        key_ = std::move(name);
        return true;
    }
    bool startObject() override { return open(Json::object()); }
    bool startArray() override { return open(Json::array()); }
    bool endObject() override { return close(); }
    bool endArray() override { return close(); }

private:
    Json* place(Json value) {
        if (open_.empty()) {
            root = std::move(value);
            return &root;
        }
        Json& container = *open_.back();
        if (container.is_object()) {
            Json& slot = container[key_];
            slot = std::move(value);
            return &slot;
        }
        container.push_back(std::move(value));
        return &container.back();
    }
    bool put(Json value) {
        place(std::move(value));
        return true;
    }
    bool open(Json container) {
        if (open_.size() >= kMaxSettingsDepth) {
            tooDeep = true;
            return false;
        }
        open_.push_back(place(std::move(container)));
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    std::vector<Json*> open_;
    std::string key_;
};

void writeString(std::string& out, const std::string& text) {
    out += '"';
    for (size_t pos = 0; pos < text.size();) {
        char buf[8];
        if (char16_t unit = json::loneSurrogateAt(text, pos)) {  // kept as the escape it was read from
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(unit));
            out += buf;
            pos += 3;
            continue;
        }
        const size_t start = pos;
        const char32_t cp = decodeUtf8(text, pos);
        switch (cp) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // Controls, the HTML-sensitive <, > and &, and the line and
                // paragraph separators go out as \u escapes.
                if (cp < 0x20 || cp == '<' || cp == '>' || cp == '&' || cp == 0x2028 || cp == 0x2029) {
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(cp));
                    out += buf;
                } else {
                    out.append(text, start, pos - start);
                }
        }
    }
    out += '"';
}

// Recursion is bounded: the document was refused beyond kMaxSettingsDepth.
void writeValue(std::string& out, const Json& value, size_t depth) {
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
        case Json::value_t::binary: {
            const auto& token = value.get_binary();
            out += json::shortestNumber(std::string(token.begin(), token.end()));
            return;
        }
        default: out += "null"; return;
    }
}

}  // namespace

std::optional<ConfigPaths> decodeConfigPaths(std::string_view text) {
    ConfigPaths paths;
    TopLevelStrings reader({{"appDir", &paths.appDir}, {"installRoot", &paths.installRoot}});
    if (!json::read(text, reader)) return std::nullopt;
    return paths;
}

std::string decodePackageVersion(std::string_view text) {
    std::string version;
    TopLevelStrings reader({{"version", &version}});
    if (!json::read(text, reader)) return {};
    return trimSpace(version);
}

Rewrite withAppVersion(std::string_view text, std::string_view version) {
    DocumentBuilder document;
    if (!json::read(text, document)) return {std::nullopt, document.tooDeep};
    if (!document.root.is_object()) return {};
    document.root["appVersion"] = std::string(version);
    std::string out;
    writeValue(out, document.root, 0);
    return {std::move(out), false};
}

}  // namespace nivra
