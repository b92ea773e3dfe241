#pragma once
#include <windows.h>

#include <utility>

namespace nivra {

// Owns a kernel handle and closes it once.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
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
    void reset(HANDLE h = nullptr) {
        if (h_) CloseHandle(h_);
        h_ = h;
    }
    // Closes now and reports whether closing worked.
    bool close() {
        HANDLE h = std::exchange(h_, nullptr);
        return h == nullptr || CloseHandle(h) != 0;
    }

private:
    HANDLE h_ = nullptr;
};

// Owns a module loaded with LoadLibraryExW.
class Module {
public:
    explicit Module(HMODULE m) : m_(m) {}
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    ~Module() {
        if (m_) FreeLibrary(m_);
    }
    HMODULE get() const { return m_; }

private:
    HMODULE m_;
};

}  // namespace nivra
