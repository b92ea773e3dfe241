#include "core/package.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace package = nivra::package;

TEST(Package, ChecksumFileNames) {
    using Names = std::array<std::string, 2>;
    EXPECT_EQ(package::checksumFileNames("C:\\Users\\x\\Nivra-Update-Package-0.34.0.zip"),
              (Names{"C:\\Users\\x\\Nivra-Update-Package-0.34.0.zip.sha256",
                     "C:\\Users\\x\\Nivra-Update-Package-0.34.0.sha256"}));
    // Only a final lower-case ".zip" is removed.
    EXPECT_EQ(package::checksumFileNames("D:\\P.ZIP"), (Names{"D:\\P.ZIP.sha256", "D:\\P.ZIP.sha256"}));
    EXPECT_EQ(package::checksumFileNames("pkg.zip.bak"), (Names{"pkg.zip.bak.sha256", "pkg.zip.bak.sha256"}));
    EXPECT_EQ(package::checksumFileNames("C:\\x.zip\\pkg"), (Names{"C:\\x.zip\\pkg.sha256", "C:\\x.zip\\pkg.sha256"}));
}

TEST(Package, ExpectedDigestFromChecksumText) {
    const std::string hex = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {hex, hex},
        {hex + "  Nivra-Update-Package-0.34.0.zip\r\n", hex},
        {"\t \n" + hex + "\nsecond line\n", hex},
        {"9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08", hex},
        {"sha256:" + hex, hex},
        {"sha256:9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08", hex},
        {"SHA256:" + hex, "sha256:" + hex},                  // only the lower-case prefix is removed
        {"\xEF\xBB\xBF" + hex, "\xEF\xBB\xBF" + hex},      // a byte-order mark is not white space
        {"\u00A0" + hex + "\u3000", hex},                  // Unicode white space is
        {"sha256:", ""},                                   // present, and matches nothing
        {"not-a-digest", "not-a-digest"},
        {"", std::nullopt},
        {" \r\n\t ", std::nullopt},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(package::expectedDigest(text), want) << text;
}

// Only the start of a checksum file is read. A first field that reaches the
// end of that start may go on in the file, so it must match nothing.
TEST(Package, ExpectedDigestFromTheStartOfALongerFile) {
    const std::string hex = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {hex + "  Nivra-Update-Package-1.zip\n", hex},   // the field ends inside the start
        {hex + " ", hex},
        {std::string(100, ' ') + hex + "\n", hex},
        {std::string(100, ' ') + hex, hex + "+"},         // may go on: "<digest>junk" in the file
        {"sha256:" + hex, hex + "+"},
        {std::string(4096, ' '), std::nullopt},          // nothing but white space in the start
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(package::expectedDigest(text, true), want) << text;
}

TEST(Package, HexDigestIsLowerCase) {
    const uint8_t digest[] = {0x00, 0x9F, 0xAB, 0xFF, 0x10};
    EXPECT_EQ(package::hexDigest(digest, sizeof digest), "009fabff10");
    EXPECT_EQ(package::hexDigest(digest, 0), "");
}

TEST(Package, InnerPackageIsTheFirstInArchiveOrder) {
    const std::vector<std::string> pack = {
        "Nivra-Update-Package-0.34.0/",
        "README.txt",
        "x/Nivra-Update-Package-0.34.0.zip/",             // a folder, not a package
        "nivra-update-package-0.33.0.zip.sha256",
        "nivra-update-package-a:b.zip",                    // not a usable Windows file name
        "payload\\inner\\NIVRA-UPDATE-PACKAGE-0.34.0.ZIP",
        "Nivra-Update-Package-0.35.0.zip",
        "SHA\\nivra-update-package-0.34.0.zip.SHA256",
        "nivra-update-package-0.34.0.zip.sha256",
    };
    EXPECT_EQ(package::findInnerPackage(pack), 5u);
    EXPECT_EQ(package::entryBaseName(pack[5]), "NIVRA-UPDATE-PACKAGE-0.34.0.ZIP");
    EXPECT_EQ(package::findInnerChecksum(pack, pack[5]), 7u);
    EXPECT_EQ(package::findInnerChecksum(pack, pack[6]), std::nullopt);
    EXPECT_EQ(package::findInnerPackage({"Nivra/package.json", "Nivra/bin/nivra.js", "update.zip"}), std::nullopt);
    EXPECT_EQ(package::findInnerPackage({}), std::nullopt);
    EXPECT_EQ(package::findInnerPackage({"nivra-update-package-.zip"}), 0u);
}

TEST(Package, EntryTargetPathKeepsOrdinaryNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"Nivra/package.json", "Nivra\\package.json"},
        {"Nivra\\bin\\nivra.js", "Nivra\\bin\\nivra.js"},
        {"Nivra/bin/", "Nivra\\bin"},
        {"a//b/./c", "a\\b\\c"},
        {"./a", "a"},
        {"Nivra/public/\u0641\u0627\u06a9\u062a\u0648\u0631.html", "Nivra\\public\\\u0641\u0627\u06a9\u062a\u0648\u0631.html"},
        {".gitignore", ".gitignore"},
        {"a..b/c d.txt", "a..b\\c d.txt"},
        {" leading space", " leading space"},
        {"CONSOLE.txt", "CONSOLE.txt"},
        {"COM10", "COM10"},
        {"LPT", "LPT"},
        {"nul-report.txt", "nul-report.txt"},
        {"auxiliary/x", "auxiliary\\x"},
        {"node_modules/@scope/pkg/index.js", "node_modules\\@scope\\pkg\\index.js"},
        {"a [1] (copy) & 100% #x $y", "a [1] (copy) & 100% #x $y"},
    };
    for (auto [name, want] : cases) EXPECT_EQ(package::entryTargetPath(name), want) << name;
}

TEST(Package, EntryTargetPathSkipsHostileNames) {
    const std::string hostile[] = {
        // Empty, and names that resolve to the target folder itself
        "", ".", "./", "a/..",
        // Parent parts anywhere, and a first part that begins with ".."
        "..", "../x", "..\\x", "a/../b", "a/../../x", "a\\..\\..\\x", "..foo/x",
        // Rooted
        "/", "/etc/passwd", "\\Windows\\win.ini", "/C:/x",
        // Drive letters, drive-relative names and alternate data streams
        "C:/x", "C:\\Windows\\System32\\x.dll", "C:x", "c:", "C:", "file.txt:stream", "file.txt::$DATA",
        "a:b/c", "Nivra/bin:x/y",
        // Device paths and shares
        "\\\\?\\C:\\x", "\\\\?\\UNC\\host\\share\\x", "\\\\host\\share\\x", "//host/share/x", "\\\\.\\PhysicalDrive0",
        // Device names, any case, with or without extension, in any part
        "CON", "con", "Con.txt", "PRN", "AUX", "NUL", "nul.tar.gz", "COM1", "com9.log", "COM0", "LPT1", "lpt9",
        "COM\u00B9", "lpt\u00B3.txt", "com\u00B2", "a/CON/b", "Nivra\\nul", "CON .txt", "CONIN$", "conout$.x",
        // Trailing dots and spaces, which Windows strips
        "a.", "a ", "dir./x", "dir /x", "...", "a/b.", "a/b ",
        // Characters Windows does not allow in names
        "a<b", "a>b", "a\"b", "a|b", "a?b", "a*b", "a\tb", "a\nb", "a\rb", "a\x01" "b", "a\x1f" "b",
        std::string("a\0b", 3),
    };
    for (const std::string& name : hostile)
        EXPECT_EQ(package::entryTargetPath(name), std::nullopt) << "\"" << name << "\"";
}

TEST(Package, SafeWindowsNames) {
    EXPECT_TRUE(package::isSafeWindowsName("nivra.js"));
    EXPECT_TRUE(package::isSafeWindowsName("\u0646\u06cc\u0648\u0631\u0627.lnk"));
    EXPECT_FALSE(package::isSafeWindowsName(""));
    EXPECT_FALSE(package::isSafeWindowsName("a/b"));
    EXPECT_FALSE(package::isSafeWindowsName("a\\b"));
    EXPECT_FALSE(package::isSafeWindowsName("PRN.json"));
}

// What Windows could not hold below a target folder is refused.
TEST(Package, EntriesThatFitBelowATargetFolder) {
    auto levels = [](size_t n, const std::string& element) {
        std::string name = element;
        for (size_t i = 1; i < n; ++i) name += "\\" + element;
        return name;
    };
    const std::string target = "C:\\Users\\me\\AppData\\Local\\Temp\\Nivra-Update-Work\\payload";
    const size_t room = 32766 - 8 - target.size() - 1 - 5;  // prefix, separator, ".part"
    auto persian = [](size_t letters) {
        std::string name;
        for (size_t i = 0; i < letters; ++i) name += "\u0646";
        return name;
    };
    auto ofLength = [](size_t total) {  // elements of 250 units, the last one shorter
        std::string name;
        while (name.size() + 251 < total) name += std::string(250, 'l') + "\\";
        return name + std::string(total - name.size(), 'x');
    };
    const std::pair<std::string, bool> cases[] = {
        {"Nivra\\bin\\nivra.js", true},
        {levels(package::kMaxEntryDepth, "a"), true},
        {levels(package::kMaxEntryDepth + 1, "a"), false},
        {levels(12000, "a"), false},
        {std::string(255, 'n'), true},
        {std::string(256, 'n'), false},
        {persian(255), true},  // 510 bytes in UTF-8, 255 units in UTF-16
        {persian(256), false},
        {ofLength(room), true},
        {ofLength(room + 1), false},
    };
    for (const auto& [relative, fits] : cases)
        EXPECT_EQ(package::fitsBelow(target, relative), fits) << relative.substr(0, 40) << " " << relative.size();
}
