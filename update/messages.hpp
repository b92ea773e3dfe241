#pragma once
// What the updater says to the user: one box per step that can stop the run,
// and its questions. "\n" breaks a line; every other character is exact.
namespace nivra::update {

inline constexpr const char* M1 = "محل فایل بهروزرسانی پیدا نشد.";
inline constexpr const char* M2 = "محل نصب نیورا پیدا نشد.\nUpdate.exe را از پوشه برنامه اجرا کنید.";
inline constexpr const char* M3 = "فایل بسته پیدا نشد.\nبسته بهروزرسانی را انتخاب کنید یا کنار برنامه بگذارید.";
inline constexpr const char* M4 = "فایل برنامه با فایل اعتبارسنجی همخوانی ندارد.\nدوباره دریافت کنید و هر دو فایل را کنار هم بگذارید.";
inline constexpr const char* M5 = "فایل اعتبارسنجی کنار بسته نیست.\nادامه میدهید؟";
inline constexpr const char* M6 = "بررسی فایل ممکن نشد.";
inline constexpr const char* M7 = "پوشه موقت ساخته نشد.";
inline constexpr const char* M8 = "فایل بهروزرسانی معتبر نیست.\nآن را دوباره دریافت کنید.";
inline constexpr const char* M9 = "استخراج بسته ممکن نشد.\nفایل را دوباره دریافت کنید.";
inline constexpr const char* M10 = "نسخه بسته مشخص نیست.\nبهروزرسانی لغو شد.";
inline constexpr const char* M11 = "نسخه نصبشده (%s) از نسخه این بسته (%s) بالاتر است.\nادامه میدهید؟";
inline constexpr const char* M12 = "نسخه نصبشده:  %s\nنسخه این بسته:  %s\n\nبهروزرسانی فقط فایلهای برنامه را عوض میکند.\nاطلاعات شرکتها دست نمیخورند.\n\nنصب شود؟";
inline constexpr const char* M13 = "بهروزرسانی کامل نشد و برنامه به حالت قبل برگشت.\nبرنامه را ببندید و دوباره تلاش کنید.";
inline constexpr const char* M14 = "بهروزرسانی کامل نشد و برنامه به حالت قبل برگشت.";
inline constexpr const char* M15 = "بهروزرسانی انجام شد.\nنسخه: %s\n\nبرنامه باز شود؟";
inline constexpr const char* M16 = "بهروزرسانی انجام نشد. دوباره تلاش کنید.";
// Another Update.exe holds the run lock: nothing is touched.
inline constexpr const char* M17 = "بهروزرسانی دیگری در حال اجراست.\nصبر کنید تا تمام شود و دوباره تلاش کنید.";

// Only in a build with the publisher's keys: the package (or the inner
// package of a full pack) has no good signature by one of them.
inline constexpr const char* kSignatureRefusedText = "امضای فایل برنامه تأیید نشد.\nبسته را فقط از نیورا دوباره دریافت کنید و هر سه فایل را کنار هم بگذارید.";

// A restore that failed: the application is neither old nor new, and the
// old files lie in the folder named.
inline constexpr const char* M18 = "بهروزرسانی کامل نشد و برنامه به حالت قبل برنگشت.\nفایلهای قبلی برنامه در این پوشه ماندهاند:\n%s";

}  // namespace nivra::update
