#include "ui.hpp"

#include <windows.h>
// After windows.h, which WIN32_LEAN_AND_MEAN keeps from including it.
#include <commdlg.h>

#include <cstdint>
#include <stdexcept>

#include "handle.hpp"
#include "sys_error.hpp"
#include "wide.hpp"

namespace nivra::ui {

const char* const kCaption = "نیورا";

namespace {

// Null when the text holds a NUL, which no UTF-16 string can carry.
const wchar_t* textOrNull(const std::string& utf8, std::wstring& storage) {
    // A NUL inside would cut the UTF-16 string short, so the whole text is dropped instead of
    // being shown cut.
    if (utf8.find('\0') != std::string::npos) return nullptr;
    storage = wide(utf8);
    return storage.c_str();
}

FARPROC bindSystemFunction(const wchar_t* dll, const char* name) {
    // LOAD_LIBRARY_SEARCH_SYSTEM32 limits the search to the system folder; if the load fails, the
    // caller treats the function as unavailable.
    HMODULE module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) return nullptr;
    // The module stays loaded for the life of the process, as a system DLL would.
    return GetProcAddress(module, name);
}

constexpr DWORD kDialogFlags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
constexpr uint32_t kPathBufferUnits = 32768;

// Windows' wchar_t is a UTF-16 unit, as char16_t is.
const wchar_t* asWide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

MessageBoxFunction messageBoxStandIn = nullptr;
OpenFileNameFunction openFileNameStandIn = nullptr;

}  // namespace

void replaceSystemFunctions(MessageBoxFunction messageBox, OpenFileNameFunction openFileName) {
    messageBoxStandIn = messageBox;
    openFileNameStandIn = openFileName;
}

uint32_t dialogFlagsOf(const void* record) { return static_cast<const OPENFILENAMEW*>(record)->Flags; }

int messageBox(const std::string& text, unsigned flags) {
    auto show = messageBoxStandIn ? messageBoxStandIn
                                  : reinterpret_cast<MessageBoxFunction>(
                                        reinterpret_cast<void*>(bindSystemFunction(L"user32.dll", "MessageBoxW")));
    if (!show) return 0;
    std::wstring textStorage, captionStorage;
    // Every box is right-to-left, whatever flags the caller passed.
    return show(nullptr, textOrNull(text, textStorage), textOrNull(kCaption, captionStorage), flags | kRightToLeft);
}

std::u16string utf16Join(const std::vector<std::string>& texts) {
    std::u16string joined;
    for (const auto& text : texts) {
        joined += utf8ToUtf16(text);
        joined += u'\0';
    }
    // The extra zero unit ends the list, so "A" and "*.a" give A\0*.a\0\0.
    joined += u'\0';
    return joined;
}

FileDialogResult openFileDialog(const FileDialogRequest& request) {
    auto pick = openFileNameStandIn ? openFileNameStandIn
                                    : reinterpret_cast<OpenFileNameFunction>(reinterpret_cast<void*>(
                                          bindSystemFunction(L"comdlg32.dll", "GetOpenFileNameW")));
    // Unlike messageBox, a missing dialog function is thrown, carrying the text of the load or
    // lookup error.
    if (!pick) throw std::runtime_error("cannot bind GetOpenFileNameW: " + systemMessage(GetLastError()));
    // The dialog writes the chosen path here, and nMaxFile gives it the same size in units.
    std::u16string buffer(kPathBufferUnits, u'\0');
    std::u16string filters = utf16Join(request.filters);
    std::u16string title = utf8ToUtf16(request.title);
    std::u16string defaultExtension = utf8ToUtf16(request.defaultExtension);
    OPENFILENAMEW record{};
    record.lStructSize = sizeof record;
    record.lpstrFilter = asWide(filters);
    record.nFilterIndex = 1;
    record.lpstrFile = reinterpret_cast<wchar_t*>(buffer.data());
    record.nMaxFile = kPathBufferUnits;
    record.lpstrTitle = asWide(title);
    record.Flags = kDialogFlags;
    record.lpstrDefExt = asWide(defaultExtension);
    FileDialogResult result;
    if (!pick(&record)) {
        // A failure and a cancel both leave accepted false, with the text of the last error.
        result.failure = systemMessage(GetLastError());
        return result;
    }
    result.accepted = true;
    // Only the text up to the first zero unit is read; the rest of the buffer is ignored.
    result.path = utf16ToUtf8(std::u16string_view(buffer.c_str()));
    return result;
}

}  // namespace nivra::ui
