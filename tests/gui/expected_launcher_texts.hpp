#pragma once
// What Setup.exe and Uninstall.exe say in their error boxes, character for
// character, written out here apart from the programs' own constants.
// "\n" breaks a line.
namespace nivra::gui::expected {

namespace setup {
// own location not found
inline constexpr const char* kOwnPathUnknownText = "محل فایل نصب پیدا نشد.";
// the staged script cannot be written anywhere
inline constexpr const char* kScriptNotWrittenText = "نصاب روی این سیستم نوشته نشد. فضای دیسک را بررسی کنید.";
// the package does not match its checksum file
inline constexpr const char* kChecksumMismatchText = "فایل برنامه با فایل اعتبارسنجی همخوانی ندارد.\nدوباره دانلود کنید و هر دو فایل zip و sha256 را کنار هم بگذارید.";
// the payload folder cannot be made
inline constexpr const char* kTempFolderFailedText = "پوشه موقت ساخته نشد.";
// the package cannot be unpacked
inline constexpr const char* kUnpackFailedText = "استخراج فایل برنامه ممکن نشد.\nفایل Nivra-Update-Package را کنار Setup.exe بگذارید.";
// neither a package nor an application to install
inline constexpr const char* kNothingToInstallText = "فایل برنامه پیدا نشد.\n\nفایل Nivra-Update-Package-....zip را کنار Setup.exe بگذارید.";
// the installer script did not run or failed
inline constexpr const char* kWindowNotOpenedText = "پنجرهٔ نصب باز نشد.\n\nSetup.exe را از داخل همان پوشهای که پنج فایل کنار هم هستند اجرا کنید.\nاگر باز هم نشد، روی Setup.exe راستکلیک کنید و «اجرا بهعنوان Administrator» را بزنید.";
// another Setup.exe holds the payload folder
inline constexpr const char* kAnotherSetupRunningText = "نصب دیگری در حال اجراست.\nصبر کنید تا تمام شود و دوباره تلاش کنید.";
// the package has no good signature by the publisher
inline constexpr const char* kSignatureRefusedText = "امضای فایل برنامه تأیید نشد.\nبسته را فقط از نیورا دوباره دانلود کنید و هر سه فایل zip و sha256 و sig را کنار هم بگذارید.";
}  // namespace setup

namespace uninstall {
// own location not found
inline constexpr const char* kOwnPathUnknownText = "محل برنامه پیدا نشد.";
// the uninstall script cannot be written
inline constexpr const char* kScriptNotWrittenText = "پرونده حذف نوشته نشد.";
// the uninstall script did not run or failed
inline constexpr const char* kWindowNotOpenedText = "پنجرهٔ حذف باز نشد. روی Uninstall.exe راستکلیک کنید و «اجرا بهعنوان Administrator» را بزنید.";
}  // namespace uninstall

}  // namespace nivra::gui::expected
