#include "inflate_ahead.hpp"

#include <exception>
#include <memory>
#include <new>
#include <system_error>

namespace nivra::zip {

InflateAhead::InflateAhead(const Archive& archive, std::vector<const Entry*> entries, size_t blockSize,
                           size_t blocks)
    : archive_(archive), entries_(std::move(entries)), blockSize_(blockSize == 0 ? 1 : blockSize),
      slots_(blocks < 2 ? 2 : blocks), half_(slots_.size() / 2) {}

InflateAhead::~InflateAhead() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    room_.notify_all();
    if (reader_.joinable()) reader_.join();
}

Error InflateAhead::start() {
    if (started_) return Error::failure("unpack: the read-ahead was started twice");
    try {
        for (Slot& slot : slots_) slot.bytes.resize(blockSize_);
        reader_ = std::thread([this] { run(); });
        started_ = true;
    } catch (const std::bad_alloc&) {
        return Error::failure("unpack: no memory for the blocks being inflated");
    } catch (const std::system_error& e) {
        return Error::failure(std::string("unpack: no second thread: ") + e.what());
    }
    return {};
}

Error InflateAhead::next(Block& block) {
    if (!started_) return Error::failure("unpack: the read-ahead was not started");
    std::unique_lock lock(mutex_);
    // A slot read to its end goes back, unless an error follows its pieces.
    if (holding_ && piece_ == slots_[head_].pieces.size() && !slots_[head_].error) {
        holding_ = false;
        head_ = (head_ + 1) % slots_.size();
        --filled_;
        if (readerWaits_ && filled_ <= slots_.size() - half_) room_.notify_one();
    }
    if (!holding_) {
        if (filled_ == 0 && !ended_) {
            callerWaits_ = true;
            ready_.wait(lock, [this] { return filled_ >= half_ || ended_; });
            callerWaits_ = false;
        }
        if (filled_ == 0) return Error::failure("unpack: no more entries");
        holding_ = true;
        piece_ = 0;
    }
    Slot& slot = slots_[head_];
    if (piece_ == slot.pieces.size()) {
        // The error after the pieces, if any; nothing comes after it.
        holding_ = false;
        filled_ = 0;
        ended_ = true;
        return slot.error ? std::move(slot.error) : Error::failure("unpack: no more entries");
    }
    const Piece& piece = slot.pieces[piece_++];
    block = {piece.index, std::string_view(slot.bytes.data() + piece.offset, piece.size), piece.last};
    return {};
}

void InflateAhead::run() {
    Error error;
    try {
        for (size_t i = 0; i < entries_.size() && !error && !callerGone(); ++i) error = inflateEntry(i);
    } catch (const std::exception& e) {
        // This thread's outermost frame: whatever went wrong reaches the caller as an error.
        error = Error::failure(std::string("unpack: inflating failed: ") + e.what());
    }
    finish(std::move(error));
}

// An entry's data into the slots, each slot going to the caller when full.
Error InflateAhead::inflateEntry(size_t index) {
    std::unique_ptr<EntryReader> reader;
    if (Error err = archive_.openEntry(*entries_[index], reader)) return err;
    while (true) {
        Slot* slot = fillingSlot();
        if (!slot) return {};  // the caller is gone; nothing to tell
        Piece piece{index, slot->size, 0, false};
        while (slot->size < blockSize_) {
            size_t got = 0;
            if (Error err = reader->read(slot->bytes.data() + slot->size, blockSize_ - slot->size, got)) return err;
            if (got == 0) {
                piece.last = true;
                break;
            }
            slot->size += got;
            piece.size += got;
        }
        slot->pieces.push_back(piece);
        if (slot->size == blockSize_) publish();
        if (piece.last) return {};
    }
}

// Asked before each entry, so that nothing more is opened once the caller
// has gone.
bool InflateAhead::callerGone() {
    std::lock_guard lock(mutex_);
    return stop_;
}

InflateAhead::Slot* InflateAhead::fillingSlot() {
    std::unique_lock lock(mutex_);
    if (!begun_ && filled_ == slots_.size()) {
        readerWaits_ = true;
        room_.wait(lock, [this] { return filled_ <= slots_.size() - half_ || stop_; });
        readerWaits_ = false;
    }
    if (stop_) return nullptr;
    if (!begun_) {
        Slot& slot = slots_[tail_];
        slot.size = 0;
        slot.pieces.clear();
        slot.error = {};
        begun_ = true;
    }
    return &slots_[tail_];
}

void InflateAhead::publish() {
    std::lock_guard lock(mutex_);
    tail_ = (tail_ + 1) % slots_.size();
    begun_ = false;
    ++filled_;
    if (callerWaits_ && filled_ >= half_) ready_.notify_one();
}

// The reader's last word: the slot begun goes out as it is, with the error,
// if any, after its pieces.
void InflateAhead::finish(Error error) {
    Slot* slot = (error || begun_) ? fillingSlot() : nullptr;
    if (slot) {
        slot->error = std::move(error);
        publish();
    }
    std::lock_guard lock(mutex_);
    ended_ = true;
    ready_.notify_one();
}

}  // namespace nivra::zip
