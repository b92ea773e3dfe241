#pragma once
// Reading and inflating a list of entries on a second thread, a few blocks
// ahead of the caller who writes them out, so that the inflating and CRC
// check of what comes next overlap the writing of what came before.
//
// The caller gets the entries in the order of the list, each one's data in
// order, and each entry ends with a block marked last (an empty entry is one
// such block). A block marked last comes only after the entry's size and
// CRC-32 were checked, so a file is complete exactly when its last block has
// arrived. Memory stays bounded whatever the entries claim: `blocks` blocks
// of `blockSize` bytes, a small record for each entry's stretch of a block,
// and the reader of one entry.
//
// Errors are values; nothing here throws. The archive's source is read by
// the second thread only, so it must not be read by anyone else until the
// InflateAhead is gone.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "error.hpp"
#include "zip.hpp"

namespace nivra::zip {

class InflateAhead {
public:
    struct Block {
        size_t index = 0;        // of the entry, in the list given
        std::string_view bytes;  // valid until the next call of next()
        bool last = false;       // the entry's data is complete and checked
    };

    static constexpr size_t kBlockSize = 512 * 1024;
    static constexpr size_t kBlocks = 4;

    InflateAhead(const Archive& archive, std::vector<const Entry*> entries, size_t blockSize = kBlockSize,
                 size_t blocks = kBlocks);
    // Stops the second thread (it may be waiting for room) and waits for it.
    ~InflateAhead();
    InflateAhead(const InflateAhead&) = delete;
    InflateAhead& operator=(const InflateAhead&) = delete;

    // Starts the second thread, once; an error when the system would not
    // give one.
    Error start();

    // Waits for the next block. An error is the one met while reading the
    // entry that comes next (a damaged entry, a failed read), or asking past
    // the last entry; after it, nothing more comes.
    Error next(Block& block);

private:
    // A stretch of one entry's data within a slot.
    struct Piece {
        size_t index = 0;
        size_t offset = 0;
        size_t size = 0;
        bool last = false;
    };
    // Blocks travel in slots that the second thread fills: the data of
    // several small entries shares a slot, so the two threads meet once per
    // slot rather than once per entry.
    struct Slot {
        std::string bytes;
        size_t size = 0;
        std::vector<Piece> pieces;
        Error error;  // after the pieces
    };

    void run();
    Error inflateEntry(size_t index);
    bool callerGone();
    // The slot being filled: the one begun, or the next free one; none when
    // the caller is gone.
    Slot* fillingSlot();
    void publish();
    void finish(Error error);

    const Archive& archive_;
    const std::vector<const Entry*> entries_;
    const size_t blockSize_;
    std::vector<Slot> slots_;
    // Each side sleeps until the other has done half the slots' worth, not
    // one slot: waking the other thread costs more than a slot's copying on
    // some systems.
    const size_t half_;

    std::mutex mutex_;
    std::condition_variable ready_;  // for the caller: slots were published
    std::condition_variable room_;   // for the second thread: slots came back
    size_t filled_ = 0;              // slots published and not yet given back
    size_t head_ = 0;                // the slot the caller reads
    size_t piece_ = 0;               // the piece of it the caller reads next
    bool holding_ = false;           // the caller reads slot head_
    bool callerWaits_ = false;
    bool readerWaits_ = false;
    bool stop_ = false;              // the caller is gone
    bool ended_ = false;             // the reader has published all it will

    // The second thread's own: the slot it fills (tail_), and whether it has
    // begun filling it.
    size_t tail_ = 0;
    bool begun_ = false;
    bool started_ = false;  // the caller's own
    std::thread reader_;
};

}  // namespace nivra::zip
