#pragma once
// Event-by-event reading of a JSON text, as the updater needs it for files
// that other programs write: the application's runtime writes a lone
// surrogate as "\ud83d", and numbers may be larger or finer than a double.
// nlohmann-json's SAX parser does the parsing (iteratively, so nesting costs
// no stack); a pass before it takes every number out as its token and
// replaces lone-surrogate escapes with a private mark, which is turned back
// into the surrogate (in WTF-8, three bytes ED xx xx) before a string is
// handed on. A text with a byte-order mark or a NUL byte is refused.
#include <string>
#include <string_view>

namespace nivra::json {

class Reader {
public:
    virtual ~Reader() = default;
    // Each returns false to stop the reading (the text then counts as unreadable).
    virtual bool null() = 0;
    virtual bool boolean(bool value) = 0;
    virtual bool number(const std::string& token) = 0;  // exactly as written
    virtual bool string(std::string& value) = 0;        // UTF-8, lone surrogates in WTF-8
    virtual bool key(std::string& name) = 0;
    virtual bool startObject() = 0;
    virtual bool endObject() = 0;
    virtual bool startArray() = 0;
    virtual bool endArray() = 0;
};

// True when the whole text is one valid JSON value and the reader took every event.
bool read(std::string_view text, Reader& reader);

// A number token in its shortest round-trip form: an integer keeps its
// digits as written ("-0" stays "-0"); any other number that a double holds
// is written as the shortest text that reads back to it, plain from 1e-6 up
// to 1e21 and with an exponent outside ("1e-7", "1e+21"); a number beyond
// the double range is kept as written.
std::string shortestNumber(std::string_view token);

// The code unit of a lone surrogate written in WTF-8 at `pos`, or 0.
char16_t loneSurrogateAt(std::string_view text, size_t pos);

}  // namespace nivra::json
