#pragma once
// The two pieces of the Windows user interface the programs show. Both are
// bound by name from the system folder at the moment of use, so no DLL of
// the same name in a Downloads folder can stand in for them.
#include <cstdint>
#include <string>
#include <vector>

namespace nivra::ui {

constexpr unsigned kRightToLeft = 0x180000;  // MB_RIGHT | MB_RTLREADING
constexpr unsigned kErrorBox = 16;           // MB_ICONERROR | MB_OK
constexpr unsigned kQuestionBox = 36;        // MB_ICONQUESTION | MB_YESNO
constexpr int kIdYes = 6;
extern const char* const kCaption;

// The box's result; 0 when it could not be shown. A text holding a NUL
// cannot be passed and shows as no text.
int messageBox(const std::string& text, unsigned flags);

struct FileDialogRequest {
    std::vector<std::string> filters;  // display name, patterns, display name, patterns, ...
    std::string title;
    std::string defaultExtension;
};
struct FileDialogResult {
    bool accepted = false;
    std::string path;     // the chosen path as the dialog returned it
    std::string failure;  // when not accepted: the system's text for the last error
};
FileDialogResult openFileDialog(const FileDialogRequest& request);

// The two system functions as the programs call them: bound from the
// system folder unless a test has put a recorder in their place (null
// restores the system's).
using MessageBoxFunction = int(__stdcall*)(void* owner, const wchar_t* text, const wchar_t* caption, unsigned flags);
using OpenFileNameFunction = int(__stdcall*)(void* record);
void replaceSystemFunctions(MessageBoxFunction messageBox, OpenFileNameFunction openFileName);
// The dialog's flags as the record carries them; a recorder reads them here.
uint32_t dialogFlagsOf(const void* record);

// Each text as UTF-16 with a zero unit, then one more zero unit.
std::u16string utf16Join(const std::vector<std::string>& texts);

}  // namespace nivra::ui
