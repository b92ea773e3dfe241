#pragma once
// The one place where UTF-8 text becomes the UTF-16 that Windows takes.
#include <string>
#include <string_view>

#include "core/text.hpp"

namespace nivra {

inline std::wstring wide(std::string_view text) {
    std::u16string units = utf8ToUtf16(text);
    return std::wstring(units.begin(), units.end());
}

inline std::string narrow(std::wstring_view text) {
    return utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

}  // namespace nivra
