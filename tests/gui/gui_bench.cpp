/*
 * Finds, reads and answers another process's dialogs from outside it. EnumWindows is polled for a
 * visible "#32770" window with a given caption and owner. Text is read with SendMessageTimeoutW,
 * so a hung target yields an empty string instead of blocking. Answers are WM_COMMAND clicks
 * posted to the dialog, followed by polling until the window is gone or hidden. The box's icon is
 * found by comparing the icon control's screen pixels with each system icon drawn on the same
 * background. photographBoxes sets file-scope state that each later waitForMessageBox uses to save
 * a PNG of the box.
 */
#include "gui_bench.hpp"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>

#include "win/fs.hpp"
#include "win/wide.hpp"

namespace nivra::gui {

namespace {

using Clock = std::chrono::steady_clock;
// Every wait loop sleeps this long between checks, so a deadline can be overshot by up to one
// interval plus one check.
constexpr milliseconds kPollInterval{50};
// Another process's window answers within this, or counts as hung.
constexpr UINT kSendTimeoutMs = 2000;

// waitForMessageBox looks up the box's message text with GetDlgItem under this id.
constexpr int kMessageTextId = 0xFFFF;
constexpr int kFileNameComboId = 0x47C;  // cmb13, the newer dialog's name box
constexpr int kFileNameEditId = 0x480;   // edt1, the older dialog's name box
constexpr int kFileTypeComboId = 0x470;  // cmb1

// ---- windows and their texts ------------------------------------------------

std::wstring className(HWND window) {
    // Zero-filled, so a failed call yields an empty name. A class name longer than the buffer is
    // cut short, and then it simply never equals "#32770", "Static" or "Button".
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// "&Yes" reads "Yes" on the screen; "&&" is a literal "&".
std::string withoutMnemonic(const std::string& text) {
    // Trace of "A&&B": at i=1 the '&' has a successor, so i skips to 2 and that '&' is appended,
    // giving "A&B". "&Yes" gives "Yes", and a lone trailing '&' is dropped.
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        else if (text[i] == '&') continue;
        shown += text[i];
    }
    return shown;
}

DWORD ownerProcess(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return pid;
}

// Both message boxes and the file-open dialog have this class. A processId of 0 accepts a window
// of any process.
bool isVisibleDialog(HWND window, DWORD processId) {
    if (!IsWindowVisible(window) || className(window) != L"#32770") return false;
    return processId == 0 || ownerProcess(window) == processId;
}

// Passed to matchDialog through the LPARAM; found stays null when no window matches.
struct DialogSearch {
    DWORD processId;
    std::string title;
    HWND found = nullptr;
};

BOOL CALLBACK matchDialog(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<DialogSearch*>(param);
    // Visibility and class are checked first, so the cross-process text query only reaches
    // candidate dialogs. Returning TRUE continues the enumeration, and FALSE stops it at the first
    // match that EnumWindows reaches.
    if (!isVisibleDialog(window, search->processId) || windowText(window) != search->title) return TRUE;
    search->found = window;
    return FALSE;
}

HWND findDialog(const std::string& title, DWORD processId) {
    DialogSearch search{processId, title};
    EnumWindows(matchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The search runs before the deadline test, so even a zero timeout searches once.
HWND waitForDialog(const std::string& title, DWORD processId, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (HWND window = findDialog(title, processId)) return window;
        if (Clock::now() >= deadline) return nullptr;
        std::this_thread::sleep_for(kPollInterval);
    }
}

// Returns true as soon as the window is destroyed or merely hidden, and false only when it is
// still showing at the deadline.
bool waitUntilClosed(HWND window, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (IsWindow(window) && IsWindowVisible(window)) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

// EnumChildWindows also reaches grandchildren, such as the Edit inside a combo box. The
// capture-free lambda converts to the callback type.
std::vector<HWND> childWindows(HWND parent) {
    std::vector<HWND> children;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM param) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(param)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

// A click as the dialog itself would receive it: posted, so a box that
// closes (or hangs) never blocks the bench.
bool postClick(HWND dialog, int controlId) {
    // GetDlgItem gives null for an absent id, and the post then carries 0 as the control.
    // PostMessageW returns at once, so success only means the message was queued.
    HWND control = GetDlgItem(dialog, controlId);
    return PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(controlId, BN_CLICKED), reinterpret_cast<LPARAM>(control)) != 0;
}

// ---- the box's icon -----------------------------------------------------------
// Another process's icon handle cannot be read here, so the icon is told by
// what the screen shows: the icon control's pixels against each system icon
// drawn on the same background.

struct Pixels {
    // One pixel per element in the DIB's blue-green-red-unused byte order, top row first,
    // width*height entries. An empty vector marks a drawing that failed.
    int width = 0, height = 0;
    std::vector<uint32_t> bgra;
};

class ScreenBitmap {
public:
    // The memory DC is screen-compatible, and the DIB is a 32-bit section whose bits_ stay valid
    // until the bitmap is deleted.
    ScreenBitmap(int width, int height) : dc_(CreateCompatibleDC(nullptr)) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        // old_ is put back in the destructor before DeleteObject, because a bitmap still selected
        // into a DC must not be deleted.
        if (bitmap_) old_ = SelectObject(dc_, bitmap_);
        width_ = width;
        height_ = height;
    }
    ~ScreenBitmap() {
        if (old_) SelectObject(dc_, old_);
        if (bitmap_) DeleteObject(bitmap_);
        if (dc_) DeleteDC(dc_);
    }
    ScreenBitmap(const ScreenBitmap&) = delete;
    ScreenBitmap& operator=(const ScreenBitmap&) = delete;

    HDC dc() const { return dc_; }
    bool ok() const { return bitmap_ != nullptr; }
    Pixels pixels() {
        // GdiFlush makes any batched GDI drawing reach bits_ before they are copied, so the
        // returned Pixels holds the finished picture and outlives the bitmap.
        GdiFlush();
        return {width_, height_, std::vector<uint32_t>(bits_, bits_ + static_cast<size_t>(width_) * height_)};
    }

private:
    HDC dc_;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
    int width_ = 0, height_ = 0;
};

// Gives nullopt for an empty rectangle, a bitmap or screen DC that could not be had, or a failed
// BitBlt.
std::optional<Pixels> captureScreen(const RECT& area) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return std::nullopt;
    ScreenBitmap target(width, height);
    HDC screen = GetDC(nullptr);
    if (!screen || !target.ok()) return std::nullopt;
    const BOOL copied = BitBlt(target.dc(), 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    if (!copied) return std::nullopt;
    return target.pixels();
}

// background is in the captured order, with blue in the low byte, so RGB() gets the bytes
// reordered: pixel 0x00F0F0F0 fills with RGB(240,240,240). mirrored reverses each row so that a
// horizontally flipped icon on the screen can also match.
Pixels drawIcon(HICON icon, int width, int height, uint32_t background, bool mirrored) {
    ScreenBitmap target(width, height);
    Pixels empty{width, height, {}};
    if (!target.ok()) return empty;
    HBRUSH brush = CreateSolidBrush(RGB((background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF));
    RECT all{0, 0, width, height};
    FillRect(target.dc(), &all, brush);
    DeleteObject(brush);
    DrawIconEx(target.dc(), 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
    Pixels drawn = target.pixels();
    if (mirrored)
        for (int y = 0; y < height; ++y)
            std::reverse(drawn.bgra.begin() + y * width, drawn.bgra.begin() + (y + 1) * width);
    return drawn;
}

// Mean difference per colour channel, 0 (same) to 255.
double difference(const Pixels& a, const Pixels& b) {
    // Mismatched or empty images score the worst value, 255, so a failed drawing can never win.
    // The fourth byte is ignored. Example: two 2-pixel images differing by 30 in one channel give
    // 30/6 = 5.
    if (a.bgra.size() != b.bgra.size() || a.bgra.empty()) return 255;
    double sum = 0;
    for (size_t i = 0; i < a.bgra.size(); ++i)
        for (int shift : {0, 8, 16}) sum += std::abs(int((a.bgra[i] >> shift) & 0xFF) - int((b.bgra[i] >> shift) & 0xFF));
    return sum / (3.0 * a.bgra.size());
}

// Returns the first Static child whose style type is SS_ICON, in enumeration order.
HWND iconControl(HWND box) {
    for (HWND child : childWindows(box)) {
        if (className(child) != L"Static") continue;
        if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) return child;
    }
    return nullptr;
}

BoxIcon iconOnScreen(HWND control) {
    RECT area;
    if (!GetWindowRect(control, &area)) return BoxIcon::Unknown;
    std::optional<Pixels> shown = captureScreen(area);
    if (!shown) return BoxIcon::Unknown;
    // The top-left pixel is taken as the background that each candidate is drawn onto.
    const uint32_t background = shown->bgra.front();  // the system icons leave their corners clear
    struct Candidate {
        BoxIcon icon;
        const wchar_t* id;
    };
    const Candidate candidates[] = {{BoxIcon::Error, IDI_HAND},
                                    {BoxIcon::Question, IDI_QUESTION},
                                    {BoxIcon::Warning, IDI_EXCLAMATION},
                                    {BoxIcon::Information, IDI_ASTERISK}};
    BoxIcon best = BoxIcon::Unknown;
    // The icon drawn here and the one on the screen are the same pixels; the
    // question and information icons differ by only about 5 on average.
    double bestDifference = 3;
    for (const auto& candidate : candidates) {
        // These are shared system icons loaded by id, and none is destroyed here.
        HICON icon = LoadIconW(nullptr, candidate.id);
        for (bool mirrored : {false, true}) {
            double d = difference(*shown, drawIcon(icon, shown->width, shown->height, background, mirrored));
            if (d < bestDifference) {
                bestDifference = d;
                best = candidate.icon;
            }
        }
    }
    return best;
}

BoxIcon readIcon(HWND box) {
    HWND control = iconControl(box);
    // A missing or hidden icon control means no icon. A zero STM_GETICON answer also means none.
    // If the send itself fails, the screen comparison still runs.
    if (!control || !IsWindowVisible(control)) return BoxIcon::None;
    DWORD_PTR icon = 0;
    if (SendMessageTimeoutW(control, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &icon) && icon == 0)
        return BoxIcon::None;
    // On a busy machine the first paint can reach the screen late.
    const auto deadline = Clock::now() + milliseconds(3000);
    // The screen is read again every poll interval while the result stays Unknown. After three
    // seconds Unknown is returned as it stands.
    BoxIcon seen = iconOnScreen(control);
    while (seen == BoxIcon::Unknown && Clock::now() < deadline) {
        std::this_thread::sleep_for(kPollInterval);
        seen = iconOnScreen(control);
    }
    return seen;
}

std::vector<BoxButton> readButtons(HWND box) {
    // Each button is keyed by its left edge on the screen, so sorting orders them left to right.
    // std::sort is not stable, so buttons with equal left edges come out in any order.
    std::vector<std::pair<LONG, BoxButton>> placed;
    for (HWND child : childWindows(box)) {
        if (className(child) != L"Button" || !IsWindowVisible(child)) continue;
        RECT where{};
        GetWindowRect(child, &where);
        placed.push_back({where.left, {GetDlgCtrlID(child), withoutMnemonic(windowText(child))}});
    }
    std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<BoxButton> buttons;
    for (auto& [left, button] : placed) buttons.push_back(std::move(button));
    return buttons;
}

// ---- the file-open dialog -------------------------------------------------------

std::vector<std::string> comboItems(HWND combo) {
    std::vector<std::string> items;
    DWORD_PTR count = 0;
    // A count that cannot be read gives an empty list.
    if (!SendMessageTimeoutW(combo, CB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &count)) return items;
    for (WPARAM i = 0; i < count; ++i) {
        DWORD_PTR length = 0;
        SendMessageTimeoutW(combo, CB_GETLBTEXTLEN, i, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &length);
        // One extra character is allocated for the terminator that CB_GETLBTEXT writes.
        std::wstring item(length + 1, L'\0');
        DWORD_PTR copied = 0;
        SendMessageTimeoutW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()), SMTO_ABORTIFHUNG,
                            kSendTimeoutMs, &copied);
        // Keeps the characters actually copied, capped at the reported length, which drops the
        // terminator. A failed copy leaves copied at 0 and an empty item.
        item.resize(std::min<size_t>(copied, length));
        items.push_back(narrow(item));
    }
    return items;
}

// The newer dialog's name combo is preferred, and inside it the Edit child that takes typing.
// Otherwise the combo itself is used, and without the combo the older dialog's edit box.
HWND fileNameBox(HWND dialog) {
    if (HWND combo = GetDlgItem(dialog, kFileNameComboId)) {
        if (HWND edit = FindWindowExW(combo, nullptr, L"Edit", nullptr)) return edit;
        return combo;
    }
    return GetDlgItem(dialog, kFileNameEditId);
}

// ---- pictures ------------------------------------------------------------------

void put32(std::string& out, uint32_t value) {
    // Writes big-endian, as PNG requires: 13 becomes bytes 00 00 00 0D.
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// Each chunk holds the data length, the 4-byte type, the data, then a CRC-32 over type plus data.
// The empty IEND chunk comes to 12 bytes.
void chunk(std::string& png, const char* type, const std::string& data) {
    put32(png, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    put32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// bgrRows is a bottom-up 24-bit DIB with each row padded to stride. PNG wants the top row first,
// in RGB order, with a filter-type byte in front of each row.
std::string encodePng(int width, int height, const std::vector<uint8_t>& bgrRows, int stride) {
    std::string raw;
    // Each row takes 1 + 3*width bytes; for example, width 100 gives 301.
    raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // no filter
        // Row y of the PNG comes from DIB row height-1-y, because the DIB stores the bottom row
        // first.
        const uint8_t* row = bgrRows.data() + static_cast<size_t>(height - 1 - y) * stride;  // bottom-up
        for (int x = 0; x < width; ++x) {
            raw += static_cast<char>(row[x * 3 + 2]);
            raw += static_cast<char>(row[x * 3 + 1]);
            raw += static_cast<char>(row[x * 3]);
        }
    }
    // compressBound gives the worst-case size, and compress2 (level 9) lowers size to the bytes it
    // actually wrote, which the resize then keeps.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 9);
    packed.resize(size);
    std::string header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    // In order: bit depth 8, colour type 2 (truecolour), then compression, filter and interlace
    // all 0.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
    // The fixed 8-byte PNG signature.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    return png;
}

}  // namespace

// WM_GETTEXT through the system's cross-process marshalling, bounded in time.
std::string windowText(HWND window) {
    DWORD_PTR length = 0;
    // The length excludes the terminator, so the buffer gets length+1. A target that does not
    // answer within kSendTimeoutMs, or that is hung, yields an empty string.
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &length)) return {};
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                             kSendTimeoutMs, &copied))
        return {};
    // If the text changed between the two messages, the result is cut to whichever is smaller: the
    // copied count or the first length.
    text.resize(std::min<size_t>(copied, length));
    return narrow(text);
}

// Unknown, and any value outside the enumerators, falls through to "unknown".
const char* iconName(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::None: return "none";
        case BoxIcon::Error: return "error";
        case BoxIcon::Question: return "question";
        case BoxIcon::Warning: return "warning";
        case BoxIcon::Information: return "information";
        case BoxIcon::Unknown: break;
    }
    return "unknown";
}

namespace {
// Both are set by photographBoxes and read by each later waitForMessageBox.
std::string boxPictureFolder;
std::function<std::string()> boxPictureName;
}  // namespace

// An empty folder, an empty function, or a name() that returns an empty string means no picture is
// taken.
void photographBoxes(const std::string& folder, std::function<std::string()> name) {
    boxPictureFolder = folder;
    boxPictureName = std::move(name);
}

bool savePicture(HWND window, const std::string& path) {
    // With a null window the whole primary screen is captured.
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (window && !GetWindowRect(window, &area)) return false;
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    // The bitmap is deselected before GetDIBits, which must not be given a bitmap that is selected
    // into a DC.
    SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // DIB rows are padded to a multiple of 4 bytes: width 101 gives 303, rounded to 304.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * height);
    const int rows = GetDIBits(memory, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    // Fewer rows than asked for means a partial picture, which is not written.
    if (rows != height) return false;
    // writeFile's result converts to false on success, so the negation turns it into true.
    return !fs::writeFile(path, encodePng(width, height, pixels, stride));
}

std::optional<MessageBoxView> waitForMessageBox(DWORD processId, milliseconds timeout) {
    // Only the caption and owner are matched, so any dialog of the process with that caption is
    // read as a message box.
    HWND box = waitForDialog(kBoxCaption, processId, timeout);
    if (!box) return std::nullopt;
    // The box is shown before its first paint reaches the screen.
    std::this_thread::sleep_for(milliseconds(300));
    MessageBoxView view;
    view.window = box;
    // Taken from the window itself, so a search with processId 0 still records the real owner.
    view.processId = ownerProcess(box);
    view.caption = windowText(box);
    // The text stays empty when the box has no control with that id.
    if (HWND text = GetDlgItem(box, kMessageTextId)) view.text = windowText(text);
    view.icon = readIcon(box);
    view.buttons = readButtons(box);
    // The picture is taken after all reading. A failed save is ignored and still returns the view.
    if (!boxPictureFolder.empty() && boxPictureName) {
        const std::string name = boxPictureName();
        if (!name.empty()) savePicture(box, boxPictureFolder + "\\" + name + ".png");
    }
    return view;
}

bool pressButton(const MessageBoxView& box, int buttonId, milliseconds timeout) {
    // A missing button returns false at once, instead of waiting out the timeout for a close that
    // cannot come.
    if (!GetDlgItem(box.window, buttonId)) return false;
    return postClick(box.window, buttonId) && waitUntilClosed(box.window, timeout);
}

std::optional<FileDialogView> waitForFileDialog(const std::string& title, DWORD processId, milliseconds timeout) {
    HWND dialog = waitForDialog(title, processId, timeout);
    if (!dialog) return std::nullopt;
    FileDialogView view;
    view.window = dialog;
    view.processId = ownerProcess(dialog);
    view.title = windowText(dialog);
    // The filters stay empty when the dialog has no file-type combo.
    if (HWND types = GetDlgItem(dialog, kFileTypeComboId)) view.filters = comboItems(types);
    return view;
}

bool openPath(const FileDialogView& dialog, const std::string& path, milliseconds timeout) {
    HWND nameBox = fileNameBox(dialog.window);
    if (!nameBox) return false;
    // WM_SETTEXT's string is marshalled by the system into the dialog's process, so a local wide
    // buffer can be passed. OK is posted only after the text has been set.
    std::wstring typed = wide(path);
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(nameBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()), SMTO_ABORTIFHUNG,
                             kSendTimeoutMs, &result))
        return false;
    return postClick(dialog.window, IDOK) && waitUntilClosed(dialog.window, timeout);
}

bool cancelDialog(const FileDialogView& dialog, milliseconds timeout) {
    // True only means the dialog disappeared within the timeout.
    return postClick(dialog.window, IDCANCEL) && waitUntilClosed(dialog.window, timeout);
}

// The callback returns !seen, so enumeration stops at the first visible dialog. With processId 0
// the result is true only when no process shows one.
bool processShowsNoDialog(DWORD processId) {
    struct Search {
        DWORD processId;
        bool seen = false;
    } search{processId};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            if (isVisibleDialog(window, s->processId)) s->seen = true;
            return !s->seen;
        },
        reinterpret_cast<LPARAM>(&search));
    return !search.seen;
}

}  // namespace nivra::gui
