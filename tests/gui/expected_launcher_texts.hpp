#pragma once
// What Setup.exe and Uninstall.exe say in their error boxes, character for
// character. "\n" breaks a line.
namespace nivra::gui::expected {

// the package does not match its checksum file
inline constexpr const char* S3 = "فایل برنامه با فایل اعتبارسنجی همخوانی ندارد.\nدوباره دانلود کنید و هر دو فایل zip و sha256 را کنار هم بگذارید.";
// the package cannot be unpacked
inline constexpr const char* S5 = "استخراج فایل برنامه ممکن نشد.\nفایل Nivra-Update-Package را کنار Setup.exe بگذارید.";
// neither a package nor an application to install
inline constexpr const char* S6 = "فایل برنامه پیدا نشد.\n\nفایل Nivra-Update-Package-....zip را کنار Setup.exe بگذارید.";
// the uninstall script cannot be written
inline constexpr const char* U2 = "پرونده حذف نوشته نشد.";

}  // namespace nivra::gui::expected
