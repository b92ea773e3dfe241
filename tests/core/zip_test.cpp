/*
 * Tests the zip reader against fixture archives made by real tools and against archives built or
 * altered in memory. Archive::open reads the central directory into entries and refuses a damaged
 * structure as a whole. openEntry and EntryReader::read then stream one entry and check its
 * method, CRC and size. unpack copies the updater's decisions by sending each entry name through
 * package::entryTargetPath, so the results can be compared with fixtureTree.
 */
#include "core/zip.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "core/package.hpp"
#include "core/text.hpp"
#include "zip_writer.hpp"

namespace zip = nivra::zip;
namespace fs = std::filesystem;
using nivra::Error;
using namespace nivra::testing;

namespace {

// Found from this source file's own path, two folders up, so the fixtures must sit beside the
// tests folder of the source tree.
fs::path fixtureDir() { return fs::path(__FILE__).parent_path().parent_path() / "fixtures" / "zip"; }

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string fixture(const std::string& name) {
    std::string bytes = readFile(fixtureDir() / name);
    // A missing file reads as empty, and that is reported as a test failure here instead of as an
    // open error later.
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

// Reads an entry to its end in reads of `chunk` bytes; the error of the
// read that failed, if one did.
Error readEntry(const zip::Archive& archive, const zip::Entry& entry, std::string& data, size_t chunk = 4096) {
    data.clear();
    std::unique_ptr<zip::EntryReader> reader;
    if (Error err = archive.openEntry(entry, reader)) return err;
    std::string buffer(chunk, '\0');
    while (true) {
        size_t got = 0;
        if (Error err = reader->read(buffer.data(), buffer.size(), got)) {
            // A read that fails must report zero bytes.
            EXPECT_EQ(got, 0u);
            return err;
        }
        // Zero bytes with no error marks the end of the entry.
        if (got == 0) return {};
        data.append(buffer, 0, got);
    }
}

// Returns the first entry whose decoded name matches exactly, or nullptr. Callers dereference the
// result directly.
const zip::Entry* findEntry(const zip::Archive& archive, std::string_view name) {
    for (const zip::Entry& e : archive.entries())
        if (e.name == name) return &e;
    return nullptr;
}

struct Unpacked {
    std::map<std::string, std::string> files;
    std::set<std::string> folders;
};

// Unpacks in memory with the same decisions the updater makes on disk.
Unpacked unpack(const std::string& bytes) {
    Unpacked out;
    zip::MemorySource source(bytes);
    zip::Archive archive;
    Error err = zip::Archive::open(source, archive);
    EXPECT_FALSE(err) << err.text();
    for (const zip::Entry& entry : archive.entries()) {
        // Entries with no target path are skipped. The targets use backslashes, which is why the
        // expected tree is keyed like "Nivra\\bin\\nivra.js".
        auto target = nivra::package::entryTargetPath(entry.name);
        if (!target) continue;
        if (entry.isFolder()) {
            out.folders.insert(*target);
            continue;
        }
        std::string data;
        Error readErr = readEntry(archive, entry, data);
        EXPECT_FALSE(readErr) << entry.name << ": " << readErr.text();
        out.files[*target] = data;
    }
    return out;
}

// The tree that tests/fixtures/zip/make-fixtures.sh packs.
std::map<std::string, std::string> fixtureTree() {
    // 12000 six-digit numbered lines with non-ASCII text, which make an entry large and well
    // compressible for deflate.
    std::string big;
    char line[64];
    for (int i = 0; i < 12000; ++i) {
        std::snprintf(line, sizeof line, "%06d \u062f\u0641\u062a\u0631 ledger line\n", i);
        big += line;
    }
    std::string noise;
    uint64_t x = 12345;
    for (int i = 0; i < 6000; ++i) {
        // A linear congruential step modulo 2^31, taking bits 16 to 23 as each of 6000 bytes of
        // poorly compressible data. It must generate the same bytes the fixture script packed.
        x = (x * 1103515245 + 12345) % (1ull << 31);
        noise += static_cast<char>((x >> 16) & 0xFF);
    }
    // zero.txt checks an empty file. The "Nivra\\empty" folder is not in this map and is checked
    // through Unpacked::folders.
    return {
        {"Nivra\\package.json", "{\"name\":\"nivra\",\"version\":\"0.34.0\"}\n"},
        {"Nivra\\bin\\nivra.js", "require('../server').start(8787);\n"},
        {"Nivra\\public\\\u0641\u0627\u06a9\u062a\u0648\u0631.html", "<p>\u0646\u06cc\u0648\u0631\u0627</p>\n"},
        {"Nivra\\zero.txt", ""},
        {"Nivra\\data\\big.txt", big},
        {"Nivra\\data\\noise.bin", noise},
    };
}

// The offset of the directory header of the entry named `name`.
size_t directoryHeaderOf(const std::string& bytes, const std::string& name) {
    // Scans each central directory signature and compares the name stored 46 bytes in, after the
    // fixed header. It returns 0 after a failure if the name is absent.
    for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 1))
        if (bytes.compare(at + 46, name.size(), name) == 0) return at;
    ADD_FAILURE() << "no directory header for " << name;
    return 0;
}

// Returns the first error from open or from reading any entry to its end.
Error openAndReadAll(const std::string& bytes) {
    zip::MemorySource source(bytes);
    zip::Archive archive;
    if (Error err = zip::Archive::open(source, archive)) return err;
    for (const zip::Entry& entry : archive.entries()) {
        std::string data;
        if (Error err = readEntry(archive, entry, data)) return err;
    }
    return {};
}

}  // namespace

TEST(Zip, ArchivesFromRealToolsUnpackIdentically) {
    const auto expected = fixtureTree();
    for (const char* name : {"infozip.zip", "infozip-stream.zip", "7zip.zip", "python.zip",
                             "python-descriptors.zip", "backslash.zip", "zip64.zip"}) {
        SCOPED_TRACE(name);
        Unpacked got = unpack(fixture(name));
        EXPECT_EQ(got.files, expected);
        // Each fixture must also hold "Nivra\\empty" as a folder entry.
        EXPECT_TRUE(got.folders.count("Nivra\\empty")) << "the empty folder is a folder entry";
    }
}

TEST(Zip, FixturesExerciseWhatTheyAreNamedFor) {
    for (const char* name : {"infozip-stream.zip", "python-descriptors.zip"}) {
        const std::string bytes = fixture(name);
        zip::MemorySource source(bytes);
        zip::Archive archive;
        ASSERT_FALSE(zip::Archive::open(source, archive)) << name;
        // The streamed fixtures must write big.txt with a data descriptor, or the test would not
        // cover that layout.
        EXPECT_TRUE(findEntry(archive, "Nivra/data/big.txt")->hasDataDescriptor()) << name;
    }
    const std::string zip64 = fixture("zip64.zip");
    // The ZIP64 end record and its locator must both be present.
    EXPECT_NE(zip64.find("PK\x06\x06"), std::string::npos);
    EXPECT_NE(zip64.find("PK\x06\x07"), std::string::npos);
    // Sizes and offsets live only in the ZIP64 extra field.
    const size_t header = directoryHeaderOf(zip64, "Nivra/data/big.txt");
    // Bytes 20 to 27 of the directory header hold the 32-bit compressed and uncompressed sizes.
    // Both are 0xFFFFFFFF, so the real values come only from the extra field.
    EXPECT_EQ(zip64.compare(header + 20, 8, std::string(8, '\xFF')), 0);
}

TEST(Zip, ReadsTheSameInAnyChunkSize) {
    const std::string bytes = fixture("python.zip");
    zip::MemorySource source(bytes);
    zip::Archive archive;
    ASSERT_FALSE(zip::Archive::open(source, archive));
    const auto expected = fixtureTree();
    for (const char* name : {"Nivra/data/big.txt", "Nivra/data/noise.bin"}) {
        // One byte, seven bytes, 64 KiB and 1 MiB reads must all give the same data.
        for (size_t chunk : {size_t(1), size_t(7), size_t(65536), size_t(1) << 20}) {
            if (chunk == 1 && std::string(name) == "Nivra/data/big.txt") continue;  // slow and adds nothing
            std::string data;
            ASSERT_FALSE(readEntry(archive, *findEntry(archive, name), data, chunk)) << name << " " << chunk;
            // The expected tree is keyed by target path, so the archive name's slashes become
            // backslashes.
            EXPECT_EQ(data, expected.at(nivra::replaceAll(name, "/", "\\"))) << name << " " << chunk;
        }
    }
}

TEST(Zip, NamesAreDecodedToUtf8) {
    const std::string cp437 = fixture("cp437.zip");
    zip::MemorySource source(cp437);
    zip::Archive archive;
    ASSERT_FALSE(zip::Archive::open(source, archive));
    ASSERT_EQ(archive.entries().size(), 1u);
    // Without the UTF-8 flag the name is read as code page 437, so byte 0x82 becomes é, while
    // rawName keeps the bytes as stored.
    EXPECT_EQ(archive.entries()[0].name, "caf\u00e9.txt");
    EXPECT_EQ(archive.entries()[0].rawName, "caf\x82.txt");

    // Info-ZIP's Unicode Path field wins when its checksum matches the stored name.
    const std::string stored = "caf\x82.txt", unicode = "\u0641\u0627\u06a9\u062a\u0648\u0631.txt";
    // Builds an Info-ZIP Unicode Path extra field with id 0x7075. Its size is 1 version byte plus
    // a 4-byte CRC plus the UTF-8 name, and the CRC is meant to be that of the stored raw name.
    auto unicodeField = [&](uint32_t nameCrc) {
        std::string field;
        put16(field, 0x7075), put16(field, uint32_t(5 + unicode.size()));
        field += '\x01';
        put32(field, nameCrc);
        return field + unicode;
    };
    // The second entry's CRC has its low bit flipped with ^1, so its field no longer matches the
    // stored name.
    const std::string bytes = buildZip({{stored, "a", 0x031E, 0, 0, unicodeField(crcOf(stored))},
                                        {stored, "b", 0x031E, 0, 0, unicodeField(crcOf(stored) ^ 1)}});
    zip::MemorySource rawSource(bytes);
    ASSERT_FALSE(zip::Archive::open(rawSource, archive));
    EXPECT_EQ(archive.entries()[0].name, unicode);
    EXPECT_EQ(archive.entries()[1].name, "caf\u00e9.txt") << "a stale Unicode Path field is ignored";
}

TEST(Zip, FolderEntriesAreRecognised) {
    struct Case {
        const char* name;
        uint16_t madeBy;
        uint32_t attributes;
        bool folder;
    };
    // Each case sets the version made by, whose high byte is 0x00 for MS-DOS, 0x0B for NTFS and
    // 0x03 for Unix, and the external attributes. A Unix mode in the upper 16 bits decides over
    // the DOS directory bit 0x10, and without a mode the DOS bit counts. A trailing slash or
    // backslash marks a folder whatever the attributes say.
    const Case cases[] = {
        {"a/", 0x031E, 0100644u << 16, true},          // the name decides
        {"a\\", 0x0014, 0, true},                       // Compress-Archive's folders
        {"a", 0x0014, 0x10, true},                      // MS-DOS directory bit
        {"a", 0x0B14, 0x10, true},                      // NTFS
        {"a", 0x031E, (040755u << 16) | 0x10, true},    // Unix S_IFDIR
        {"a", 0x031E, 040755u << 16, true},
        {"a", 0x031E, (0100644u << 16) | 0x10, false},  // Unix mode says file
        {"a", 0x031E, 0x10, true},                      // Unix creator without a mode
        {"a", 0x0014, 0x20, false},
        {"a", 0x031E, 0120777u << 16, false},           // a symbolic link is not a folder
    };
    for (const Case& c : cases) {
        zip::Entry e;
        e.name = c.name, e.versionMadeBy = c.madeBy, e.externalAttributes = c.attributes;
        EXPECT_EQ(e.isFolder(), c.folder) << c.name << " " << std::hex << c.madeBy << " " << c.attributes;
    }
}

TEST(Zip, DamagedEntriesFailWhenRead) {
    const std::string good = fixture("python.zip");
    struct Case {
        const char* what;
        const char* entry;  // big.txt is deflated, noise.bin stored
        size_t field;       // offset in the directory header
        int64_t delta;      // added to that 32-bit field; 0: flip a data byte instead
        const char* error;
    };
    // Offsets 16, 20 and 24 of a directory header hold the CRC-32, the compressed size and the
    // uncompressed size.
    const Case cases[] = {
        {"wrong CRC, deflated", "Nivra/data/big.txt", 16, 1, "zip: checksum error: Nivra/data/big.txt"},
        {"wrong CRC, stored", "Nivra/data/noise.bin", 16, 1, "zip: checksum error: Nivra/data/noise.bin"},
        {"size too large", "Nivra/data/big.txt", 24, 1, "zip: size mismatch: Nivra/data/big.txt"},
        {"size too small", "Nivra/data/big.txt", 24, -1, "zip: size mismatch: Nivra/data/big.txt"},
        {"stored size too small", "Nivra/data/noise.bin", 24, -1, "zip: size mismatch: Nivra/data/noise.bin"},
        {"compressed data cut short", "Nivra/data/big.txt", 20, -100,
         "zip: unexpected end of compressed data: Nivra/data/big.txt"},
        {"stored data altered", "Nivra/data/noise.bin", 0, 0, "zip: checksum error: Nivra/data/noise.bin"},
        {"deflated data altered", "Nivra/data/big.txt", 0, 0, "zip: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        const size_t header = directoryHeaderOf(bytes, c.entry);
        // Reads the little-endian 32-bit field, adds delta and writes it back, so -1 on a size of
        // 0 would wrap to 0xFFFFFFFF.
        if (c.delta != 0) {
            const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + header + c.field);
            const uint32_t value = p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
            set32(bytes, header + c.field, uint32_t(value + c.delta));
        } else {
            // Offset 42 holds the local header offset. The local header is 30 fixed bytes and then
            // the name, so adding 1000 lands inside the entry's data.
            const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + header + 42);
            const size_t local = p[0] | (p[1] << 8) | (p[2] << 16) | (size_t(p[3]) << 24);
            bytes[local + 30 + std::strlen(c.entry) + 1000] ^= 0x55;
        }
        zip::MemorySource source(bytes);
        zip::Archive archive;
        ASSERT_FALSE(zip::Archive::open(source, archive));
        std::string data;
        Error err = readEntry(archive, *findEntry(archive, c.entry), data);
        ASSERT_TRUE(err);
        // rfind at position 0 tests for a prefix. For altered deflated data only "zip: " is
        // required, because the error raised depends on where decoding fails.
        EXPECT_EQ(err.text().rfind(c.error, 0), 0u) << err.text();
        // Asking again gives the same error, never the rest of the data.
        std::unique_ptr<zip::EntryReader> reader;
        ASSERT_FALSE(archive.openEntry(*findEntry(archive, c.entry), reader));
        std::string sink(1 << 20, '\0');
        size_t got = 0;
        Error first;
        // Drains the reader until it fails or reaches the end. Another read must then give the
        // same error and zero bytes.
        while (!(first = reader->read(sink.data(), sink.size(), got)) && got > 0) {
        }
        EXPECT_EQ(reader->read(sink.data(), sink.size(), got), first);
        EXPECT_EQ(got, 0u);
    }
}

TEST(Zip, UnsupportedEntriesFailWhenOpened) {
    const std::pair<const char*, const char*> cases[] = {
        {"lzma.zip", "zip: unsupported compression algorithm 14: repeat.txt"},
        {"bzip2.zip", "zip: unsupported compression algorithm 12: repeat.txt"},
        {"encrypted.zip", "zip: encrypted entries are not supported: repeat.txt"},
    };
    for (auto [file, error] : cases) {
        const std::string bytes = fixture(file);
        zip::MemorySource source(bytes);
        zip::Archive archive;
        ASSERT_FALSE(zip::Archive::open(source, archive)) << file;
        std::unique_ptr<zip::EntryReader> reader;
        // Methods 14 and 12 are LZMA and bzip2. These entries, like encrypted ones, fail at
        // openEntry and leave the reader null.
        EXPECT_EQ(archive.openEntry(archive.entries().at(0), reader).text(), error);
        EXPECT_EQ(reader, nullptr);
    }
}

TEST(Zip, DamagedArchivesFailToOpen) {
    const std::string good = fixture("infozip.zip");
    std::vector<std::pair<const char*, std::string>> cases = {
        {"empty file", ""},
        {"not a zip", "Nivra-Update-Package-0.34.0.zip is a text file, not an archive\n"},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"last byte missing", good.substr(0, good.size() - 1)},
        {"directory end only", good.substr(good.rfind("PK\x05\x06"))},
    };
    // The directory claims more entries than it holds.
    std::string moreEntries = good;
    // Offsets 8 and 10 of the end record hold the entry counts for this disk and in total. Setting
    // their low bytes to 0xFF raises both above the real count.
    const size_t end = moreEntries.rfind("PK\x05\x06");
    moreEntries[end + 10] = '\xFF', moreEntries[end + 8] = '\xFF';
    cases.emplace_back("entry count too large", moreEntries);
    // A directory header that is not one.
    std::string badHeader = good;
    // The second byte of the signature is changed from 'K', so the header no longer starts with PK
    // 01 02.
    badHeader[directoryHeaderOf(good, "Nivra/zero.txt") + 1] = 'X';
    cases.emplace_back("damaged directory header", badHeader);
    for (const auto& [what, bytes] : cases) {
        zip::MemorySource source(bytes);
        zip::Archive archive;
        Error err = zip::Archive::open(source, archive);
        // Every case gives the same message and leaves the archive without entries.
        EXPECT_EQ(err.text(), "zip: not a valid zip file") << what;
        EXPECT_TRUE(archive.entries().empty()) << what;
    }
}

TEST(Zip, ALocalHeaderThatIsNotOneFailsWhenOpened) {
    std::string bytes = buildZip({plain("a.txt", "hello")});
    // The first local header starts at offset 0, so this breaks its signature while the central
    // directory stays intact. Open succeeds and openEntry fails.
    bytes[1] = 'X';
    zip::MemorySource source(bytes);
    zip::Archive archive;
    ASSERT_FALSE(zip::Archive::open(source, archive));
    std::unique_ptr<zip::EntryReader> reader;
    EXPECT_EQ(archive.openEntry(archive.entries()[0], reader).text(), "zip: not a valid zip file");
}

TEST(Zip, OverlappingEntriesAreRefused) {
    // Two directory entries pointing at the same data: the shape of a zip bomb.
    std::string bytes = buildZip({plain("a.txt", std::string(100, 'a')), plain("b.txt", std::string(100, 'b'))});
    // Offset 42 set to 0 points b.txt's local header at a.txt's.
    set32(bytes, directoryHeaderOf(bytes, "b.txt") + 42, 0);
    zip::MemorySource source(bytes);
    zip::Archive archive;
    EXPECT_EQ(zip::Archive::open(source, archive).text(),
              "zip: not a valid zip file (entries overlap or run into the directory)");
}

TEST(Zip, HugeClaimsAreBoundedByTheFile) {
    // A ZIP64 end record that claims 2^64-1 entries of a huge directory.
    std::string bytes = buildZip({plain("a.txt", "x")});
    const size_t end = bytes.rfind("PK\x05\x06");
    std::string zip64;
    // The ZIP64 end record gives a record size of 44, versions 45 and disk numbers 0. Both entry
    // counts are 2^64-1, the directory size is 2^63-1 and the directory offset is 0.
    put32(zip64, 0x06064b50), put64(zip64, 44), put16(zip64, 45), put16(zip64, 45), put32(zip64, 0), put32(zip64, 0);
    put64(zip64, ~0ull), put64(zip64, ~0ull), put64(zip64, ~0ull >> 1), put64(zip64, 0);
    std::string locator;
    // The locator gives disk 0, the offset of the ZIP64 record, which is inserted at the old end
    // record's position, and 1 disk in total.
    put32(locator, 0x07064b50), put32(locator, 0), put64(locator, end), put32(locator, 1);
    bytes.insert(end, zip64 + locator);
    zip::MemorySource source(bytes);
    zip::Archive archive;
    EXPECT_EQ(zip::Archive::open(source, archive).text(), "zip: not a valid zip file");

    // A directory entry that claims a 4 GiB entry in a tiny file.
    std::string big = buildZip({plain("a.txt", "x")});
    // A compressed size of 0xFFFFFFF0 runs far past the file, so open must report an error.
    set32(big, directoryHeaderOf(big, "a.txt") + 20, 0xFFFFFFF0);
    zip::MemorySource bigSource(big);
    EXPECT_TRUE(zip::Archive::open(bigSource, archive));
}

TEST(Zip, AnEmptyArchiveHasNoEntries) {
    const std::string bytes = buildZip({});
    zip::MemorySource source(bytes);
    zip::Archive archive;
    ASSERT_FALSE(zip::Archive::open(source, archive));
    EXPECT_TRUE(archive.entries().empty());
}

TEST(Zip, AnArchiveCommentIsSkipped) {
    std::string bytes = buildZip({plain("a.txt", "hello")});
    // The last two bytes of the end record hold the comment length. 5 matches the four signature
    // bytes plus "!" appended next.
    bytes[bytes.size() - 2] = 5;
    bytes += "PK\x05\x06";  // a comment that looks like a record must not confuse the search
    bytes += "!";
    EXPECT_FALSE(openAndReadAll(bytes));
}

#ifndef _WIN32
// More than 65,535 entries need the ZIP64 end record: made by Python's
// zipfile at test time (too large for a fixture).
TEST(Zip, ManyEntriesThroughZip64) {
    // std::system returns nonzero when python3 or its zipfile module is missing, so the test is
    // skipped.
    if (std::system("python3 -c 'import zipfile' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not found";
    // The process id keeps runs in parallel from sharing the temporary file.
    const fs::path file = fs::temp_directory_path() / ("nivra-zip-many-" + std::to_string(::getpid()) + ".zip");
    const std::string command =
        "python3 -c \"import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    for i in range(70000): z.writestr(f'd{i // 1000}/f{i}.txt', str(i))\" " +
        file.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string bytes = readFile(file);
    fs::remove(file);
    zip::MemorySource source(bytes);
    zip::Archive archive;
    ASSERT_FALSE(zip::Archive::open(source, archive));
    ASSERT_EQ(archive.entries().size(), 70000u);
    // The indices sit on both sides of 65535, the largest count the classic end record can hold.
    for (size_t i : {size_t(0), size_t(65535), size_t(65536), size_t(69999)}) {
        const zip::Entry& entry = archive.entries()[i];
        EXPECT_EQ(entry.name, "d" + std::to_string(i / 1000) + "/f" + std::to_string(i) + ".txt");
        std::string data;
        ASSERT_FALSE(readEntry(archive, entry, data));
        EXPECT_EQ(data, std::to_string(i));
    }
}
#endif
