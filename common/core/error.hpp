#pragma once
// Errors are values: an operation that can fail returns an Error, which is empty
// on success. A failure carries the text the run log shows for it ("%v").
#include <string>
#include <utility>

namespace nivra {

class Error {
public:
    Error() = default;  // success

    static Error failure(std::string text) { return Error(std::move(text), Kind::Plain); }
    // A named error that callers recognise by comparing (the checksum outcomes).
    static Error constant(std::string text) { return Error(std::move(text), Kind::Constant); }

    bool failed() const { return kind_ != Kind::None; }
    explicit operator bool() const { return failed(); }
    const std::string& text() const { return text_; }

    // Constant errors are equal when their texts are; a plain failure never
    // equals a constant one, whatever its text.
    friend bool operator==(const Error& a, const Error& b) {
        return a.kind_ == b.kind_ && a.text_ == b.text_;
    }
    friend bool operator!=(const Error& a, const Error& b) { return !(a == b); }

private:
    enum class Kind { None, Plain, Constant };
    Error(std::string text, Kind kind) : kind_(kind), text_(std::move(text)) {}
    Kind kind_ = Kind::None;
    std::string text_;
};

}  // namespace nivra
