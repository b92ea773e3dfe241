#pragma once
// The two JSON files the updater reads: the application's package.json and
// the settings file %APPDATA%\Nivra\config.json. Decoding is strict in the
// way the updater has always been: a byte-order mark, invalid JSON or a
// value of the wrong type makes the whole file unusable.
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
// The settings text with `appVersion` set to `version`: keys sorted at every
// level, two-space indent, no final line break; none when the text is not a
// JSON object.
std::optional<std::string> withAppVersion(std::string_view json, std::string_view version);

}  // namespace nivra
