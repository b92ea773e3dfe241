#pragma once
#include <windows.h>

#include <utility>

namespace nivra {

// Owns a kernel handle and closes it once.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) { reset(h); }
    Handle(Handle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) reset(std::exchange(other.h_, nullptr));
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }

    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    // A failed CreateFileW's INVALID_HANDLE_VALUE is held as no handle.
    void reset(HANDLE h = nullptr) {
        if (h_) CloseHandle(h_);
        h_ = h == INVALID_HANDLE_VALUE ? nullptr : h;
    }
    // Closes now and reports whether closing worked.
    bool close() {
        HANDLE h = std::exchange(h_, nullptr);
        return h == nullptr || CloseHandle(h) != 0;
    }

private:
    HANDLE h_ = nullptr;
};

}  // namespace nivra
