// Parses arbitrary bytes as a signature file. Any crash or sanitizer report
// is a finding, and so is an accepted text that is not in the one form the
// format allows.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/signature.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = nivra::signature::parse(text);
    if (parsed.signature) {
        if (parsed.signature->keyId.size() != nivra::signature::kKeyIdDigits || size > 218) __builtin_trap();
        if (!parsed.problem.empty()) __builtin_trap();
    } else if (parsed.problem.empty()) {
        __builtin_trap();
    }
    return 0;
}
