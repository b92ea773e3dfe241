#pragma once
// What the user reads in the updater's boxes and dialog, and the run-log
// lines these tests look for, character for character. "\n" breaks a line.
namespace nivra::gui::expected {

// installation not found
inline constexpr const char* M2 = "محل نصب نیورا پیدا نشد.\nUpdate.exe را از پوشه برنامه اجرا کنید.";
// no package chosen or found
inline constexpr const char* M3 = "فایل بسته پیدا نشد.\nبسته بهروزرسانی را انتخاب کنید یا کنار برنامه بگذارید.";
// no checksum file beside the package; continue?
inline constexpr const char* M5 = "فایل اعتبارسنجی کنار بسته نیست.\nادامه میدهید؟";
// update file not valid
inline constexpr const char* M8 = "فایل بهروزرسانی معتبر نیست.\nآن را دوباره دریافت کنید.";
// installed and incoming version (each "%s"); install?
inline constexpr const char* M12 = "نسخه نصبشده:  %s\nنسخه این بسته:  %s\n\nبهروزرسانی فقط فایلهای برنامه را عوض میکند.\nاطلاعات شرکتها دست نمیخورند.\n\nنصب شود؟";

// package version not stated; update cancelled
inline constexpr const char* M10 = "نسخه بسته مشخص نیست.\nبهروزرسانی لغو شد.";
// installed version higher; continue?
inline constexpr const char* M11 = "نسخه نصبشده (%s) از نسخه این بسته (%s) بالاتر است.\nادامه میدهید؟";
// update incomplete, program restored; close the program and try again
inline constexpr const char* M13 = "بهروزرسانی کامل نشد و برنامه به حالت قبل برگشت.\nبرنامه را ببندید و دوباره تلاش کنید.";
// update incomplete, program restored
inline constexpr const char* M14 = "بهروزرسانی کامل نشد و برنامه به حالت قبل برگشت.";
// update done, version (each "%s"); open the program?
inline constexpr const char* M15 = "بهروزرسانی انجام شد.\nنسخه: %s\n\nبرنامه باز شود؟";
inline constexpr const char* M17 = "بهروزرسانی دیگری در حال اجراست.\nصبر کنید تا تمام شود و دوباره تلاش کنید.";

inline constexpr const char* kDialogTitle = "انتخاب بسته بهروزرسانی نیورا";
inline constexpr const char* kPackageFilterName = "بسته بهروزرسانی (*.zip)";
inline constexpr const char* kAllFilesFilterName = "همه فایلها (*.*)";

inline constexpr const char* kStartLine = "Update.exe 0.33.29 worker started";

}  // namespace nivra::gui::expected
