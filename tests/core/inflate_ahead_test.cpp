#include "core/inflate_ahead.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "zip_writer.hpp"

namespace zip = nivra::zip;
using nivra::Error;
using namespace nivra::testing;

namespace {

// An entry of the archives here, stored or deflated.
RawEntry file(std::string name, std::string data, bool deflate) {
    RawEntry entry = plain(std::move(name), std::move(data));
    entry.deflate = deflate;
    return entry;
}

std::string sample(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string data(size, '\0');
    for (char& c : data) c = char('a' + random() % 7);  // compressible, not trivially
    return data;
}

struct Drained {
    std::vector<std::string> files;  // each entry's data, in the order received
    std::vector<bool> complete;      // whether its last block came
    Error error;
    size_t errorAt = 0;  // the entry being read when the error came
};

// Takes every block as the unpacking does, checking the order as it goes.
Drained drain(zip::InflateAhead& ahead, size_t count) {
    Drained out;
    out.files.assign(count, "");
    out.complete.assign(count, false);
    for (size_t i = 0; i < count; ++i) {
        zip::InflateAhead::Block block;
        do {
            if ((out.error = ahead.next(block))) {
                out.errorAt = i;
                return out;
            }
            EXPECT_EQ(block.index, i) << "blocks out of order";
            out.files[i].append(block.bytes);
        } while (!block.last);
        out.complete[i] = true;
    }
    return out;
}

struct Opened {
    std::string bytes;
    zip::MemorySource source{std::string_view()};
    zip::Archive archive;
    std::vector<const zip::Entry*> entries;

    explicit Opened(const std::vector<RawEntry>& files) : bytes(buildZip(files)), source(bytes) {
        EXPECT_FALSE(zip::Archive::open(source, archive));
        for (const auto& entry : archive.entries()) entries.push_back(&entry);
    }
};

}  // namespace

TEST(InflateAhead, EveryEntryArrivesWholeAndInOrderWhateverTheBlocks) {
    std::vector<RawEntry> files;
    for (size_t size : {0, 1, 5, 63, 64, 65, 200, 0, 3000, 1, 127, 128, 129})
        files.push_back(file("f" + std::to_string(files.size()), sample(size, unsigned(files.size())), files.size() % 2 == 1));
    files.push_back(file("big-stored", sample(70000, 99), false));
    files.push_back(file("big-deflated", sample(90000, 98), true));
    const Opened opened(files);
    struct Shape {
        size_t blockSize, blocks;
    };
    for (Shape shape : {Shape{1, 2}, Shape{7, 2}, Shape{64, 3}, Shape{64, 4}, Shape{4096, 2}, Shape{1 << 20, 4}}) {
        SCOPED_TRACE("block " + std::to_string(shape.blockSize) + " x " + std::to_string(shape.blocks));
        // Blocks of a few bytes go through the small entries only: a block
        // is a meeting of the two threads, slow under Wine.
        const std::vector<const zip::Entry*> entries(
            opened.entries.begin(), opened.entries.end() - (shape.blockSize < 64 ? 2 : 0));
        zip::InflateAhead ahead(opened.archive, entries, shape.blockSize, shape.blocks);
        ASSERT_FALSE(ahead.start());
        Drained got = drain(ahead, entries.size());
        ASSERT_FALSE(got.error) << got.error.text();
        for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(got.files[i], files[i].data) << files[i].name;
        // Nothing more comes, and asking does not wait for ever.
        zip::InflateAhead::Block block;
        EXPECT_TRUE(ahead.next(block));
        EXPECT_TRUE(ahead.next(block));
    }
}

TEST(InflateAhead, NoEntriesIsAnEmptyStream) {
    const Opened opened({});
    zip::InflateAhead ahead(opened.archive, {});
    ASSERT_FALSE(ahead.start());
    zip::InflateAhead::Block block;
    EXPECT_TRUE(ahead.next(block));
}

// Asking before starting, or starting twice, is a caller's mistake: an
// error, never a wait for ever or the end of the program.
TEST(InflateAhead, MisuseIsAnErrorNotAHang) {
    const Opened opened({file("a", "a", false)});
    zip::InflateAhead ahead(opened.archive, opened.entries);
    zip::InflateAhead::Block block;
    EXPECT_TRUE(ahead.next(block));
    ASSERT_FALSE(ahead.start());
    EXPECT_TRUE(ahead.start());
    ASSERT_FALSE(ahead.next(block));
    EXPECT_EQ(block.bytes, "a");
}

// A damaged entry never ends with a block marked last: its error comes in its
// place, after everything before it, and nothing comes after it.
TEST(InflateAhead, ADamagedEntryEndsTheStreamWithItsError) {
    for (size_t blockSize : {size_t(64), size_t(1) << 16})  // an entry over several blocks; all in one
    for (bool deflate : {false, true}) {
        for (size_t damaged : {size_t(0), size_t(3), size_t(5)}) {
            SCOPED_TRACE(std::string(deflate ? "deflated" : "stored") + ", entry " + std::to_string(damaged) +
                         ", blocks of " + std::to_string(blockSize));
            std::vector<RawEntry> files;
            for (size_t i = 0; i < 6; ++i) files.push_back(file("f" + std::to_string(i), sample(100 + 300 * i, 7), deflate));
            files[damaged].crcDelta = 1;
            const Opened opened(files);
            zip::InflateAhead ahead(opened.archive, opened.entries, blockSize, 2);
            ASSERT_FALSE(ahead.start());
            Drained got = drain(ahead, files.size());
            ASSERT_TRUE(got.error);
            EXPECT_EQ(got.error.text(), "zip: checksum error: f" + std::to_string(damaged));
            EXPECT_EQ(got.errorAt, damaged);
            for (size_t i = 0; i < damaged; ++i) EXPECT_EQ(got.files[i], files[i].data);
            EXPECT_FALSE(got.complete[damaged]);
            zip::InflateAhead::Block block;
            EXPECT_TRUE(ahead.next(block));
        }
    }
}

// --- the read window ---------------------------------------------------------------

namespace {

// A source that answers in small pieces and counts its reads; it can be told
// to fail.
class Trickle final : public zip::Source {
public:
    Trickle(std::string_view bytes, size_t most) : bytes_(bytes), most_(most) {}
    uint64_t size() const override { return bytes_.size(); }
    Error readAt(uint64_t offset, void* buffer, size_t length, size_t& got) override {
        ++reads;
        got = 0;
        if (failing || reads > failAfter) {
            failedAt = offset;
            return Error::failure("read: the disk is gone");
        }
        if (offset >= bytes_.size()) return {};
        got = std::min({length, most_, size_t(bytes_.size() - offset)});
        std::memcpy(buffer, bytes_.data() + offset, got);
        return {};
    }
    size_t reads = 0;
    bool failing = false;
    size_t failAfter = SIZE_MAX;  // reads that succeed before every read fails
    uint64_t failedAt = 0;        // where the last failed read was asked to read

private:
    std::string_view bytes_;
    size_t most_;
};

}  // namespace

// The caller may stop at any point (a file that cannot be written), with the
// second thread waiting for room or in the middle of an entry; leaving must
// neither wait for ever nor read on through the entries left.
TEST(InflateAhead, TheCallerMayLeaveAtAnyBlock) {
    std::vector<RawEntry> files;
    for (size_t i = 0; i < 200; ++i) files.push_back(file("f" + std::to_string(i), sample(500 + 7 * i, unsigned(i)), i % 3 == 0));
    const std::string bytes = buildZip(files);
    Trickle source(bytes, size_t(1) << 30);
    zip::Archive archive;
    ASSERT_FALSE(zip::Archive::open(source, archive));
    std::vector<const zip::Entry*> entries;
    for (const auto& entry : archive.entries()) entries.push_back(&entry);
    for (size_t taken : {0, 1, 2, 5, 17, 60}) {
        SCOPED_TRACE("after " + std::to_string(taken) + " blocks");
        source.reads = 0;
        {
            zip::InflateAhead ahead(archive, entries, 128, 2);
            ASSERT_FALSE(ahead.start());
            zip::InflateAhead::Block block;
            for (size_t i = 0; i < taken; ++i) ASSERT_FALSE(ahead.next(block));
        }
        // Each entry is a header and a piece of data: 400 reads for all.
        EXPECT_LT(source.reads, 100u);
    }
    // Never started: nothing to stop.
    zip::InflateAhead idle(archive, entries);
}

// The package's file failing midway (a disk or share gone) ends the stream
// with that error at the entry being read, after every entry before it.
TEST(InflateAhead, AReadThatFailsEndsTheStreamAtItsEntry) {
    std::vector<RawEntry> files;
    for (size_t i = 0; i < 30; ++i) files.push_back(file("f" + std::to_string(i), sample(300 + 50 * i, unsigned(i)), i % 2 == 0));
    const std::string bytes = buildZip(files);
    for (size_t fine : {0, 1, 7, 40}) {
        SCOPED_TRACE(std::to_string(fine) + " reads before the failure");
        Trickle source(bytes, size_t(1) << 30);
        zip::Archive archive;
        ASSERT_FALSE(zip::Archive::open(source, archive));
        std::vector<const zip::Entry*> entries;
        for (const auto& entry : archive.entries()) entries.push_back(&entry);
        source.failAfter = source.reads + fine;
        zip::InflateAhead ahead(archive, entries, 256, 2);
        ASSERT_FALSE(ahead.start());
        Drained got = drain(ahead, files.size());
        EXPECT_EQ(got.error.text(), "read: the disk is gone");
        size_t failed = 0;  // the entry whose header or data the failed read was for
        while (failed + 1 < entries.size() && entries[failed + 1]->localHeaderOffset <= source.failedAt) ++failed;
        EXPECT_EQ(got.errorAt, failed);
        if (fine == 40) {
            EXPECT_GT(failed, 5u) << "a late failure leaves whole entries before it";
        }
        for (size_t i = 0; i < failed; ++i) EXPECT_EQ(got.files[i], files[i].data) << i;
    }
}

TEST(BufferedSource, GivesTheSourcesBytesForAnyReads) {
    const std::string bytes = sample(10000, 3);
    std::mt19937 random(11);
    for (size_t window : {1, 2, 100, 4096, 20000}) {
        for (size_t most : {size_t(3), size_t(1) << 30}) {
            SCOPED_TRACE("window " + std::to_string(window) + ", pieces of " + std::to_string(most));
            Trickle inner(bytes, most);
            zip::BufferedSource buffered(inner, window);
            EXPECT_EQ(buffered.size(), bytes.size());
            for (int i = 0; i < 2000; ++i) {
                // Mostly forward, sometimes back, sometimes past the end.
                const uint64_t offset = random() % 10 == 0 ? random() % 10200 : (i * 37) % 10000;
                const size_t length = 1 + random() % (random() % 4 == 0 ? 9000 : 300);
                std::string buffer(length, '\0');
                size_t got = 0;
                ASSERT_FALSE(buffered.readAt(offset, buffer.data(), length, got));
                if (offset >= bytes.size()) {
                    EXPECT_EQ(got, 0u);
                    continue;
                }
                ASSERT_GT(got, 0u);
                ASSERT_LE(got, length);
                EXPECT_EQ(buffer.substr(0, got), bytes.substr(offset, got)) << "at " << offset;
            }
        }
    }
}

TEST(BufferedSource, ReadsAnArchiveInFewLargeReads) {
    std::vector<RawEntry> files;
    for (size_t i = 0; i < 200; ++i) files.push_back(file("f" + std::to_string(i), sample(50 + i, unsigned(i)), i % 2 == 0));
    const std::string bytes = buildZip(files);
    Trickle inner(bytes, size_t(1) << 30);
    zip::BufferedSource buffered(inner, 64 * 1024);
    zip::Archive archive;
    ASSERT_FALSE(zip::Archive::open(buffered, archive));
    std::vector<const zip::Entry*> entries;
    for (const auto& entry : archive.entries()) entries.push_back(&entry);
    zip::InflateAhead ahead(archive, entries);
    ASSERT_FALSE(ahead.start());
    Drained got = drain(ahead, files.size());
    ASSERT_FALSE(got.error);
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(got.files[i], files[i].data);
    // Two headers and a piece of data per entry, read one by one, would be
    // some 600 reads; the whole archive fits in two windows.
    EXPECT_LE(inner.reads, 6u);
}

TEST(BufferedSource, AFailedReadIsPassedOnAndNotRemembered) {
    const std::string bytes = sample(1000, 5);
    Trickle inner(bytes, size_t(1) << 30);
    zip::BufferedSource buffered(inner, 256);
    char buffer[16];
    size_t got = 0;
    ASSERT_FALSE(buffered.readAt(0, buffer, sizeof buffer, got));
    inner.failing = true;
    EXPECT_FALSE(buffered.readAt(8, buffer, sizeof buffer, got)) << "inside the window: no read";
    Error err = buffered.readAt(500, buffer, sizeof buffer, got);
    EXPECT_EQ(err.text(), "read: the disk is gone");
    EXPECT_EQ(got, 0u);
    // What the failed read left in the window is never taken for the file's
    // bytes: the next read at that place reads again.
    inner.failing = false;
    const size_t before = inner.reads;
    ASSERT_FALSE(buffered.readAt(500, buffer, sizeof buffer, got));
    EXPECT_EQ(inner.reads, before + 1);
    EXPECT_EQ(std::string(buffer, got), bytes.substr(500, got));
}
