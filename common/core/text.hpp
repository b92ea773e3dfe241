#pragma once
// Text helpers. All text is UTF-8 in std::string; UTF-16 appears only where
// the Windows layer hands text to the system.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nivra {

constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes the code point at `pos` and advances `pos`. An invalid or truncated
// sequence yields U+FFFD and advances by one byte, so every byte is consumed.
char32_t decodeUtf8(std::string_view text, size_t& pos, bool* valid = nullptr);
void appendUtf8(std::string& out, char32_t cp);

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

bool isUnicodeSpace(char32_t cp);
std::string trimSpace(std::string_view text);  // white space at both ends
std::vector<std::string> splitFields(std::string_view text);  // at runs of white space

char32_t toLowerRune(char32_t cp);
std::string toLower(std::string_view text);  // Unicode-aware for the common scripts
std::string toUpper(std::string_view text);
bool equalFold(std::string_view a, std::string_view b);

bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);
bool contains(std::string_view text, std::string_view part);
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace nivra
