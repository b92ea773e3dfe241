// Opens arbitrary bytes as an archive, lists the entries, reads each one to
// its end and runs the entry-name rules on every name. Any crash, hang,
// sanitizer report or unbounded allocation is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/package.hpp"
#include "core/zip.hpp"

namespace {

void readToEnd(const nivra::zip::Archive& archive, const nivra::zip::Entry& entry) {
    std::unique_ptr<nivra::zip::EntryReader> reader;
    if (archive.openEntry(entry, reader)) return;
    static uint8_t buffer[16 * 1024];
    uint64_t total = 0;
    while (true) {
        size_t got = 0;
        if (reader->read(buffer, sizeof buffer, got) || got == 0) break;
        total += got;
        // The reader must stop at the recorded size, whatever the data says.
        if (total > entry.uncompressedSize) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nivra::zip::MemorySource source(std::string_view(reinterpret_cast<const char*>(data), size));
    nivra::zip::Archive archive;
    if (nivra::zip::Archive::open(source, archive)) return 0;
    for (const nivra::zip::Entry& entry : archive.entries()) {
        auto target = nivra::package::entryTargetPath(entry.name);
        // A kept path is relative, below the target, and free of parent parts.
        if (target && (target->empty() || target->front() == '\\' || target->find(':') != std::string::npos ||
                       target->rfind("..", 0) == 0 || target->find("\\..\\") != std::string::npos))
            __builtin_trap();
        (void)entry.isFolder();
        readToEnd(archive, entry);
    }
    return 0;
}
