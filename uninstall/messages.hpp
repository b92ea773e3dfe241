#pragma once
// What Uninstall.exe says when it cannot hand over to the uninstall window:
// each is shown in one error box, then the program ends with exit code 1.
namespace nivra::uninstall {

inline constexpr const char* U1 = "محل برنامه پیدا نشد.";
inline constexpr const char* U2 = "پرونده حذف نوشته نشد.";
inline constexpr const char* U3 = "پنجرهٔ حذف باز نشد. روی Uninstall.exe راستکلیک کنید و «اجرا بهعنوان Administrator» را بزنید.";

}  // namespace nivra::uninstall
