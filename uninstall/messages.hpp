#pragma once
// What Uninstall.exe says when it cannot hand over to the uninstall window:
// each is shown in one error box, then the program ends with exit code 1.
namespace nivra::uninstall {

inline constexpr const char* kOwnPathUnknownText = "محل برنامه پیدا نشد.";
inline constexpr const char* kScriptNotWrittenText = "پرونده حذف نوشته نشد.";
inline constexpr const char* kWindowNotOpenedText = "پنجرهٔ حذف باز نشد. روی Uninstall.exe راستکلیک کنید و «اجرا بهعنوان Administrator» را بزنید.";

}  // namespace nivra::uninstall
