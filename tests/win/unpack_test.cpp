// Checking and unpacking packages on a real file system.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "core/winpath.hpp"
#include "support.hpp"
#include "win/fs.hpp"
#include "win/unpack.hpp"

using namespace nivra;
using namespace nivra::test;

namespace {

std::string fixture(const std::string& name) { return path::clean(std::string(NIVRA_FIXTURES) + "/zip/" + name); }

class Unpack : public ::testing::Test {
protected:
    Error unpack(const std::string& packagePath, const std::string& target) {
        PackageFile package(packagePath);
        (void)package.open();
        return unzip(package, target);
    }
    std::string placeZip(const std::string& name, const std::string& bytes) {
        std::string p = tree / name;
        writeText(p, bytes);
        return p;
    }
    ScratchTree tree;
};

TEST_F(Unpack, ArchivesFromRealToolsUnpackAlike) {
    ASSERT_FALSE(unpack(fixture("infozip.zip"), tree / "reference"));
    auto reference = treeOf(tree / "reference");
    ASSERT_GT(reference.size(), 5u);
    for (const char* name : {"infozip-stream.zip", "7zip.zip", "python.zip", "python-descriptors.zip",
                             "backslash.zip", "zip64.zip"}) {
        const std::string target = tree / (std::string("out-") + name);
        ASSERT_FALSE(unpack(fixture(name), target)) << name;
        EXPECT_EQ(treeOf(target), reference) << name;
    }
}

TEST_F(Unpack, DamagedOrUnsupportedArchivesAreErrors) {
    std::string whole = readText(fixture("infozip.zip"));
    const std::vector<std::pair<std::string, std::string>> cases{
        {"lzma", readText(fixture("lzma.zip"))},
        {"bzip2", readText(fixture("bzip2.zip"))},
        {"encrypted", readText(fixture("encrypted.zip"))},
        {"truncated", whole.substr(0, whole.size() / 2)},
        {"bad crc", makeZip({{"a.txt", "abc", false, true}})},
        {"no zip", "plain text"},
    };
    for (const auto& [label, bytes] : cases)
        EXPECT_TRUE(unpack(placeZip(label + ".zip", bytes), tree / ("out-" + label)).failed()) << label;
}

TEST_F(Unpack, HostileNamesNeverWriteOutsideTheTarget) {
    const std::string target = tree / "inside\\payload";
    std::vector<ZipItem> items;
    for (const char* name : {"../escape1.txt", "..\\escape2.txt", "/rooted.txt", "\\rooted2.txt", "C:/drive.txt",
                             "C:drive2.txt", "ok/stream.txt:hidden", "CON", "aux.txt", "sub/NUL.log", "COM1.json",
                             "trailing./x.txt", "space /x.txt", "\\\\?\\C:\\device.txt", "\\\\server\\share\\unc.txt",
                             "..foo/x.txt", "ok/../../escape3.txt", "a<b.txt"})
        items.push_back({name, "bad"});
    items.push_back({"ok/good.txt", "good"});
    ASSERT_FALSE(unpack(placeZip("hostile.zip", makeZip(items)), target));

    std::map<std::string, std::string> expected{{"ok\\", ""}, {"ok\\good.txt", "good"}};
    EXPECT_EQ(treeOf(target), expected);
    EXPECT_EQ(treeOf(tree / "inside"), (std::map<std::string, std::string>{
                                           {"payload\\", ""}, {"payload\\ok\\", ""}, {"payload\\ok\\good.txt", "good"}}));
    EXPECT_FALSE(fs::linkStatus(tree / "escape1.txt").found);
}

// The unpacking reads and inflates ahead of the writing, on a second
// thread: every file still holds exactly its entry's bytes, whether the
// entry spans many of the blocks that pass between the threads or many
// entries share one.
TEST_F(Unpack, EveryFileHoldsItsEntrysBytes) {
    std::vector<ZipItem> items;
    std::map<std::string, std::string> expected{{"small\\", ""}};
    std::string big;
    uint32_t x = 8787;
    for (int i = 0; i < (5 << 19); ++i) big += static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    items.push_back({"big.bin", big});
    expected["big.bin"] = big;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "s" + std::to_string(i) + ".txt", data = std::string(size_t(i % 7), 'a' + i % 26);
        items.push_back({"small/" + name, data});
        expected["small\\" + name] = data;
    }
    items.push_back({"after.txt", big.substr(0, 70000)});
    expected["after.txt"] = big.substr(0, 70000);
    const std::string target = tree / "payload";
    ASSERT_FALSE(unpack(placeZip("blocks.zip", makeZip(items)), target));
    EXPECT_EQ(treeOf(target), expected);
}

// A file that cannot be written ends the unpacking there: the files before
// it are written, nothing after it is, and nothing of the unpacking holds
// the package once it has returned.
TEST_F(Unpack, AFileThatCannotBeWrittenEndsTheUnpackingThere) {
    const std::string target = tree / "payload";
    ASSERT_FALSE(fs::makeDirs(target + "\\c.txt"));  // a folder where a file is to go
    std::vector<ZipItem> items{{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}, {"d.txt", "d"}};
    for (int i = 0; i < 200; ++i) items.push_back({"e/f" + std::to_string(i) + ".txt", std::string(3000, 'e')});
    const std::string packagePath = placeZip("blocked.zip", makeZip(items));
    PackageFile package(packagePath);
    ASSERT_FALSE(package.open());
    EXPECT_TRUE(unzip(package, target).failed());
    package.close();
    EXPECT_TRUE(DeleteFileW(fs::systemPath(packagePath).c_str())) << "the package is still held";
    EXPECT_EQ(treeOf(target), (std::map<std::string, std::string>{
                                  {"a.txt", "a"}, {"b.txt", "b"}, {"c.txt\\", ""}}));
}

TEST_F(Unpack, HeldPackageCannotBeChangedBetweenCheckAndUnpacking) {
    const std::string verified = makeZip({{"package.json", "{\"version\":\"1.0\"}"}, {"bin/nivra.js", "good"}});
    const std::string packagePath = placeZip("Nivra-Update-Package-1.0.zip", verified);
    writeText(packagePath + ".sha256", sha256Hex(verified));
    const std::string other = placeZip("other.zip", makeZip({{"bin/nivra.js", "evil"}}));

    PackageFile held(packagePath);
    ASSERT_FALSE(held.open());
    ASSERT_FALSE(verifyChecksum(held, MissingChecksum::IsError, nullptr));
    std::wstring system = fs::systemPath(packagePath);
    HANDLE writer = CreateFileW(system.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    EXPECT_FALSE(DeleteFileW(system.c_str()));
    EXPECT_FALSE(MoveFileExW(fs::systemPath(other).c_str(), system.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(MoveFileExW(system.c_str(), fs::systemPath(tree / "moved.zip").c_str(), 0));

    ASSERT_FALSE(unzip(held, tree / "payload"));
    EXPECT_EQ(readText(tree / "payload\\bin\\nivra.js"), "good");
}

TEST_F(Unpack, ChecksumFileRules) {
    const std::string bytes = makeZip({{"a.txt", "a"}});
    const std::string digest = sha256Hex(bytes);
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::string>> checksumFiles;  // suffix replacing ".zip", content
        Error want;
    };
    std::string upper = digest;
    for (auto& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    const std::vector<Case> cases{
        {"first name", {{".zip.sha256", digest + "  p.zip\n"}}, {}},
        {"second name", {{".sha256", digest}}, {}},
        {"upper case and prefix", {{".zip.sha256", "sha256:" + upper}}, {}},
        {"capital prefix is kept", {{".zip.sha256", "SHA256:" + digest}}, kHashMismatch},
        {"byte-order mark", {{".zip.sha256", "\xEF\xBB\xBF" + digest}}, kHashMismatch},
        {"empty first decides", {{".zip.sha256", " \n"}, {".sha256", digest}}, kNoChecksum},
        {"none", {}, kNoChecksum},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string base = tree / ("case" + std::to_string(n++) + "\\p");
        writeText(base + ".zip", bytes);
        for (const auto& [suffix, content] : c.checksumFiles) writeText(base + suffix, content);
        PackageFile package(base + ".zip");
        (void)package.open();
        EXPECT_EQ(verifyChecksum(package, MissingChecksum::IsError, nullptr), c.want) << c.label;
        Error setupResult = verifyChecksum(package, MissingChecksum::Accepted, nullptr);
        EXPECT_EQ(setupResult, c.want == kNoChecksum ? Error() : c.want) << c.label;
    }
}

}  // namespace

// A link or junction that already stands in the target folder is never a
// way out of it: an entry that would be written through it (as a file, as
// a folder, or one level deeper) is an error and nothing lands behind the
// link. Wine shows a Linux symbolic link to a folder as a reparse point; it
// cannot make junctions ("mklink /J" fails in Wine 8).
TEST_F(Unpack, LinkInTheTargetIsNeverWrittenThrough) {
    struct Case { const char* entry; bool folder; };
    const Case cases[] = {{"linked/x.txt", false}, {"linked/deeper/x.txt", false}, {"linked/made/", true},
                          {"Linked/x.txt", false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const std::string target = tree / ("payload" + std::to_string(n)), outside = tree / ("outside" + std::to_string(n));
        ++n;
        writeText(outside + "\\mine.txt", "mine");
        fs::makeDirs(target);
        if (!makeFolderLink(outside, target + "\\linked")) GTEST_SKIP() << "no folder links here";
        std::vector<ZipItem> items{{"first.txt", "first"}, {c.entry, c.folder ? "" : "through the link", c.folder}};
        EXPECT_TRUE(unpack(placeZip("link" + std::to_string(n) + ".zip", makeZip(items)), target).failed());
        EXPECT_EQ(treeOf(outside), (std::map<std::string, std::string>{{"mine.txt", "mine"}}));
        EXPECT_EQ(readText(target + "\\first.txt"), "first");
    }
}

namespace {

// The folders the unpacking made or found are held until it ends: another
// process can neither move one away nor put a link in its place meanwhile.
// Here it waits until the unpacking has left the folder for folder e, then
// tries to swap d (the folder, or the one above it) for a link to a folder
// outside; the entries that follow must still land inside the target, or the
// unpacking must stop. Once it has ended, with success or with an error,
// nothing of it is held.
TEST_F(Unpack, FolderSwappedForALinkMidwayIsNeverWrittenThrough) {
    struct Case { const char* label; const char* folder; bool damaged; };
    const Case cases[] = {{"whole package", "d", false},
                          {"damaged last entry", "d", true},
                          {"one level deeper", "d/sub", false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string run = tree / ("run" + std::to_string(n++));
        const std::string target = run + "\\payload", outside = run + "\\outside";
        const std::string folder = c.folder, below = path::fromSlash(folder.substr(1));  // "" or "\\sub"
        writeText(outside + "\\mine.txt", "mine");
        if (!below.empty()) fs::makeDirs(outside + below);  // so a write through the link would succeed
        std::vector<ZipItem> items{{folder + "/first.txt", "inside"}};
        for (int i = 0; i < 800; ++i) items.push_back({"e/f" + std::to_string(i) + ".txt", "elsewhere"});
        for (int i = 0; i < 20; ++i) items.push_back({folder + "/later" + std::to_string(i) + ".txt", "inside"});
        items.push_back({folder + "/last.txt", "last", false, c.damaged});
        const std::string package = placeZip("midway" + std::to_string(n) + ".zip", makeZip(items));
        const std::map<std::string, std::string> untouched = treeOf(outside);

        const std::wstring d = fs::systemPath(target + "\\d"), e = fs::systemPath(target + "\\e"),
                           back = fs::systemPath(target + "\\d" + below + "\\later0.txt"),
                           aside = fs::systemPath(run + "\\aside");
        auto present = [](const std::wstring& p) { return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES; };
        std::atomic<bool> done{false}, linked{false};
        std::atomic<int> tries{0};
        std::thread other([&] {  // from the first entry in e until the unpacking is back in the folder
            while (!done && !present(e)) Sleep(1);
            for (; !done && !present(back); Sleep(1)) {
                ++tries;
                if (!MoveFileExW(d.c_str(), aside.c_str(), 0)) continue;
                linked = makeFolderLink(outside, target + "\\d");
                return;
            }
        });
        Error err = unpack(package, target);
        done = true;
        other.join();

        EXPECT_EQ(treeOf(outside), untouched);
        EXPECT_GT(tries.load(), 0) << "the other process never came to try";
        EXPECT_FALSE(linked.load()) << "the folder was swapped for a link";
        EXPECT_EQ(err.failed(), c.damaged) << err.text();
        if (!c.damaged) {
            EXPECT_EQ(treeOf(target + "\\d" + below).size(), 22u);
        }
        EXPECT_TRUE(MoveFileExW(d.c_str(), aside.c_str(), 0)) << "still held after the unpacking";
        EXPECT_FALSE(fs::removeAll(target));
    }
}

}  // namespace
