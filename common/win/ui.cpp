#include "ui.hpp"

#include <windows.h>

#include <cstddef>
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
    if (utf8.find('\0') != std::string::npos) return nullptr;
    storage = wide(utf8);
    return storage.c_str();
}

FARPROC bindSystemFunction(const wchar_t* dll, const char* name) {
    HMODULE module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) return nullptr;
    // The module stays loaded for the life of the process, as a system DLL would.
    return GetProcAddress(module, name);
}

// The dialog's record in its 64-bit layout, declared here field by field.
struct openFileName {
    uint32_t lStructSize;
    void* hwndOwner;
    void* hInstance;
    const char16_t* lpstrFilter;
    char16_t* lpstrCustomFilter;
    uint32_t nMaxCustFilter;
    uint32_t nFilterIndex;
    char16_t* lpstrFile;
    uint32_t nMaxFile;
    char16_t* lpstrFileTitle;
    uint32_t nMaxFileTitle;
    const char16_t* lpstrInitialDir;
    const char16_t* lpstrTitle;
    uint32_t flags;
    uint16_t nFileOffset;
    uint16_t nFileExtension;
    const char16_t* lpstrDefExt;
    intptr_t lCustData;
    void* lpfnHook;
    const char16_t* lpTemplateName;
    void* pvReserved;
    uint32_t dwReserved;
    uint32_t flagsEx;
};
static_assert(sizeof(openFileName) == 152, "the dialog expects the 64-bit record");
static_assert(offsetof(openFileName, flags) == 96 && offsetof(openFileName, lpstrDefExt) == 104);

constexpr uint32_t kDialogFlags = 0x8180C;  // explorer, file and path must exist, keep folder, no read-only box
constexpr uint32_t kPathBufferUnits = 32768;

MessageBoxFunction messageBoxStandIn = nullptr;
OpenFileNameFunction openFileNameStandIn = nullptr;

}  // namespace

void replaceSystemFunctions(MessageBoxFunction messageBox, OpenFileNameFunction openFileName) {
    messageBoxStandIn = messageBox;
    openFileNameStandIn = openFileName;
}

uint32_t dialogFlagsOf(const void* record) { return static_cast<const openFileName*>(record)->flags; }

int messageBox(const std::string& text, unsigned flags) {
    auto show = messageBoxStandIn ? messageBoxStandIn
                                  : reinterpret_cast<MessageBoxFunction>(
                                        reinterpret_cast<void*>(bindSystemFunction(L"user32.dll", "MessageBoxW")));
    if (!show) return 0;
    std::wstring textStorage, captionStorage;
    return show(nullptr, textOrNull(text, textStorage), textOrNull(kCaption, captionStorage), flags | kRightToLeft);
}

std::u16string utf16Join(const std::vector<std::string>& texts) {
    std::u16string joined;
    for (const auto& text : texts) {
        joined += utf8ToUtf16(text);
        joined += u'\0';
    }
    joined += u'\0';
    return joined;
}

FileDialogResult openFileDialog(const FileDialogRequest& request) {
    auto pick = openFileNameStandIn ? openFileNameStandIn
                                    : reinterpret_cast<OpenFileNameFunction>(reinterpret_cast<void*>(
                                          bindSystemFunction(L"comdlg32.dll", "GetOpenFileNameW")));
    if (!pick) throw std::runtime_error("cannot bind GetOpenFileNameW: " + systemMessage(GetLastError()));
    std::u16string buffer(kPathBufferUnits, u'\0');
    std::u16string filters = utf16Join(request.filters);
    std::u16string title = utf8ToUtf16(request.title);
    std::u16string defaultExtension = utf8ToUtf16(request.defaultExtension);
    openFileName record{};
    record.lStructSize = sizeof record;
    record.lpstrFilter = filters.c_str();
    record.nFilterIndex = 1;
    record.lpstrFile = buffer.data();
    record.nMaxFile = kPathBufferUnits;
    record.lpstrTitle = title.c_str();
    record.flags = kDialogFlags;
    record.lpstrDefExt = defaultExtension.c_str();
    FileDialogResult result;
    if (!pick(&record)) {
        result.failure = systemMessage(GetLastError());
        return result;
    }
    result.accepted = true;
    result.path = utf16ToUtf8(std::u16string_view(buffer.c_str()));
    return result;
}

}  // namespace nivra::ui
