#pragma once
#include "build_version.hpp"

// What the user reads in the updater's boxes and dialog, and the run-log
// lines these tests look for, character for character, written out here
// apart from the program's own constants. "\n" breaks a line.
namespace nivra::gui::expected {

// own location not found
inline constexpr const char* kOwnPathUnknownText = "محل فایل بهروزرسانی پیدا نشد.";
// installation not found
inline constexpr const char* kAppNotFoundText = "محل نصب نیورا پیدا نشد.\nUpdate.exe را از پوشه برنامه اجرا کنید.";
// no package chosen or found
inline constexpr const char* kPackageNotFoundText = "فایل بسته پیدا نشد.\nبسته بهروزرسانی را انتخاب کنید یا کنار برنامه بگذارید.";
// the package does not match its checksum file
inline constexpr const char* kChecksumMismatchText = "فایل برنامه با فایل اعتبارسنجی همخوانی ندارد.\nدوباره دریافت کنید و هر دو فایل را کنار هم بگذارید.";
// no checksum file beside the package; continue?
inline constexpr const char* kNoChecksumQuestion = "فایل اعتبارسنجی کنار بسته نیست.\nادامه میدهید؟";
// checking the file failed
inline constexpr const char* kCheckFailedText = "بررسی فایل ممکن نشد.";
// temporary folder not created
inline constexpr const char* kTempFolderFailedText = "پوشه موقت ساخته نشد.";
// update file not valid
inline constexpr const char* kPackageInvalidText = "فایل بهروزرسانی معتبر نیست.\nآن را دوباره دریافت کنید.";
// extracting the package failed
inline constexpr const char* kUnpackFailedText = "استخراج بسته ممکن نشد.\nفایل را دوباره دریافت کنید.";
// package version not stated; update cancelled
inline constexpr const char* kNoIncomingVersionText = "نسخه بسته مشخص نیست.\nبهروزرسانی لغو شد.";
// installed version higher (each "%s"); continue?
inline constexpr const char* kDowngradeQuestion = "نسخه نصبشده (%s) از نسخه این بسته (%s) بالاتر است.\nادامه میدهید؟";
// installed and incoming version (each "%s"); install?
inline constexpr const char* kInstallQuestion = "نسخه نصبشده:  %s\nنسخه این بسته:  %s\n\nبهروزرسانی فقط فایلهای برنامه را عوض میکند.\nاطلاعات شرکتها دست نمیخورند.\n\nنصب شود؟";
// update incomplete, program restored; close the program and try again
inline constexpr const char* kRestoredCloseProgramText = "بهروزرسانی کامل نشد و برنامه به حالت قبل برگشت.\nبرنامه را ببندید و دوباره تلاش کنید.";
// update incomplete, program restored
inline constexpr const char* kRestoredText = "بهروزرسانی کامل نشد و برنامه به حالت قبل برگشت.";
// update done, version ("%s"); open the program?
inline constexpr const char* kDoneStartQuestion = "بهروزرسانی انجام شد.\nنسخه: %s\n\nبرنامه باز شود؟";
// the update was not done; try again
inline constexpr const char* kUnexpectedFailureText = "بهروزرسانی انجام نشد. دوباره تلاش کنید.";
// another update is running
inline constexpr const char* kAnotherUpdateRunningText = "بهروزرسانی دیگری در حال اجراست.\nصبر کنید تا تمام شود و دوباره تلاش کنید.";
// update incomplete, program not restored; the old files lie in the folder ("%s")
inline constexpr const char* kRestoreFailedText = "بهروزرسانی کامل نشد و برنامه به حالت قبل برنگشت.\nفایلهای قبلی برنامه در این پوشه ماندهاند:\n%s";
// the package has no good signature by the publisher
inline constexpr const char* kSignatureRefusedText = "امضای فایل برنامه تأیید نشد.\nبسته را فقط از نیورا دوباره دریافت کنید و هر سه فایل را کنار هم بگذارید.";

inline constexpr const char* kDialogTitle = "انتخاب بسته بهروزرسانی نیورا";
inline constexpr const char* kPackageFilterName = "بسته بهروزرسانی (*.zip)";
inline constexpr const char* kAllFilesFilterName = "همه فایلها (*.*)";

inline constexpr const char* kStartLine = "Update.exe " NIVRA_VERSION " worker started";

}  // namespace nivra::gui::expected
