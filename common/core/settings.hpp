#pragma once
// The two JSON files the updater reads: the application's package.json and
// the settings file %APPDATA%\Nivra\config.json. Decoding is strict in the
// way the updater has always been: a byte-order mark, invalid JSON or a
// value of the wrong type under a wanted key makes the whole file unusable.
// Lone-surrogate escapes, which the application's runtime writes, are valid
// JSON and are read (see json_reader.hpp).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nivra {

struct ConfigPaths {
    std::string appDir;
    std::string installRoot;
};

// `appDir` and `installRoot`, keys matched without regard to case; none when
// the file cannot be decoded.
std::optional<ConfigPaths> decodeConfigPaths(std::string_view json);
// The trimmed `version` of a package.json, or empty.
std::string decodePackageVersion(std::string_view json);
// Objects and arrays nested deeper than this are not rewritten: the file is
// left as it is. The installer writes two levels.
constexpr size_t kMaxSettingsDepth = 64;

struct Rewrite {
    std::optional<std::string> text;  // none: leave the file as it is
    bool tooDeep = false;             // why: nested deeper than kMaxSettingsDepth
};
// The settings text with `appVersion` set to `version`: keys sorted at every
// level, two-space indent, no final line break, every number in its shortest
// round-trip form, a lone surrogate written back as its escape; no text when
// the text is not a JSON object.
Rewrite withAppVersion(std::string_view json, std::string_view version);

}  // namespace nivra
