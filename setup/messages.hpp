#pragma once
// What Setup.exe says when it cannot hand over to the installer window:
// each is shown in one error box, then the program ends with exit code 1.
// "\n" breaks a line; every other character is exact.
namespace nivra::setup {

inline constexpr const char* kOwnPathUnknownText = "محل فایل نصب پیدا نشد.";
inline constexpr const char* kScriptNotWrittenText = "نصاب روی این سیستم نوشته نشد. فضای دیسک را بررسی کنید.";
inline constexpr const char* kChecksumMismatchText = "فایل برنامه با فایل اعتبارسنجی همخوانی ندارد.\nدوباره دانلود کنید و هر دو فایل zip و sha256 را کنار هم بگذارید.";
inline constexpr const char* kTempFolderFailedText = "پوشه موقت ساخته نشد.";
inline constexpr const char* kUnpackFailedText = "استخراج فایل برنامه ممکن نشد.\nفایل Nivra-Update-Package را کنار Setup.exe بگذارید.";
inline constexpr const char* kNothingToInstallText = "فایل برنامه پیدا نشد.\n\nفایل Nivra-Update-Package-....zip را کنار Setup.exe بگذارید.";
inline constexpr const char* kWindowNotOpenedText = "پنجرهٔ نصب باز نشد.\n\nSetup.exe را از داخل همان پوشهای که پنج فایل کنار هم هستند اجرا کنید.\nاگر باز هم نشد، روی Setup.exe راستکلیک کنید و «اجرا بهعنوان Administrator» را بزنید.";
// Another Setup.exe holds the payload folder: nothing is touched.
inline constexpr const char* kAnotherSetupRunningText = "نصب دیگری در حال اجراست.\nصبر کنید تا تمام شود و دوباره تلاش کنید.";

// Only in a build with the publisher's keys: the package has no good
// signature by one of them.
inline constexpr const char* kSignatureRefusedText = "امضای فایل برنامه تأیید نشد.\nبسته را فقط از نیورا دوباره دانلود کنید و هر سه فایل zip و sha256 و sig را کنار هم بگذارید.";

}  // namespace nivra::setup
