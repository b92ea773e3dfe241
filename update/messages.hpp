#pragma once
// What the updater says to the user: one box per step that can stop the run,
// and its questions, named for what they say (…Text an error box, …Question
// a Yes/No box). "\n" breaks a line, "%s" takes a value through formatText;
// every other character is exact.
namespace nivra::update {

inline constexpr const char* kOwnPathUnknownText = "محل فایل بهروزرسانی پیدا نشد.";
inline constexpr const char* kAppNotFoundText = "محل نصب نیورا پیدا نشد.\nUpdate.exe را از پوشه برنامه اجرا کنید.";
inline constexpr const char* kPackageNotFoundText = "فایل بسته پیدا نشد.\nبسته بهروزرسانی را انتخاب کنید یا کنار برنامه بگذارید.";
inline constexpr const char* kChecksumMismatchText = "فایل برنامه با فایل اعتبارسنجی همخوانی ندارد.\nدوباره دریافت کنید و هر دو فایل را کنار هم بگذارید.";
inline constexpr const char* kNoChecksumQuestion = "فایل اعتبارسنجی کنار بسته نیست.\nادامه میدهید؟";
inline constexpr const char* kCheckFailedText = "بررسی فایل ممکن نشد.";
inline constexpr const char* kTempFolderFailedText = "پوشه موقت ساخته نشد.";
inline constexpr const char* kPackageInvalidText = "فایل بهروزرسانی معتبر نیست.\nآن را دوباره دریافت کنید.";
inline constexpr const char* kUnpackFailedText = "استخراج بسته ممکن نشد.\nفایل را دوباره دریافت کنید.";
inline constexpr const char* kNoIncomingVersionText = "نسخه بسته مشخص نیست.\nبهروزرسانی لغو شد.";
// The installed version, then the incoming one: the installed is higher.
inline constexpr const char* kDowngradeQuestion = "نسخه نصبشده (%s) از نسخه این بسته (%s) بالاتر است.\nادامه میدهید؟";
// The installed version (or "—"), then the incoming one: install?
inline constexpr const char* kInstallQuestion = "نسخه نصبشده:  %s\nنسخه این بسته:  %s\n\nبهروزرسانی فقط فایلهای برنامه را عوض میکند.\nاطلاعات شرکتها دست نمیخورند.\n\nنصب شود؟";
// The copy failed and the old files are back (or the copy never began).
inline constexpr const char* kRestoredCloseProgramText = "بهروزرسانی کامل نشد و برنامه به حالت قبل برگشت.\nبرنامه را ببندید و دوباره تلاش کنید.";
// The copy left no application folder and the old files are back.
inline constexpr const char* kRestoredText = "بهروزرسانی کامل نشد و برنامه به حالت قبل برگشت.";
// The incoming version: start the application?
inline constexpr const char* kDoneStartQuestion = "بهروزرسانی انجام شد.\nنسخه: %s\n\nبرنامه باز شود؟";
inline constexpr const char* kUnexpectedFailureText = "بهروزرسانی انجام نشد. دوباره تلاش کنید.";
// Another Update.exe holds the run lock: nothing is touched.
inline constexpr const char* kAnotherUpdateRunningText = "بهروزرسانی دیگری در حال اجراست.\nصبر کنید تا تمام شود و دوباره تلاش کنید.";

// Only in a build with the publisher's keys: the package (or the inner
// package of a full pack) has no good signature by one of them.
inline constexpr const char* kSignatureRefusedText = "امضای فایل برنامه تأیید نشد.\nبسته را فقط از نیورا دوباره دریافت کنید و هر سه فایل را کنار هم بگذارید.";

// A restore that failed: the application is neither old nor new, and the
// old files lie in the folder named.
inline constexpr const char* kRestoreFailedText = "بهروزرسانی کامل نشد و برنامه به حالت قبل برنگشت.\nفایلهای قبلی برنامه در این پوشه ماندهاند:\n%s";

}  // namespace nivra::update
