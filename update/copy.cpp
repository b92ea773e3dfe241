#include "core/text.hpp"
#include "core/winpath.hpp"
#include "steps.hpp"
#include "win/env.hpp"
#include "win/fs.hpp"

namespace nivra::update {

// Writes straight into the target, for when the finished copy cannot be
// renamed over it.
static Error copyFileDirect(const std::string& source, const std::string& target);

namespace {

constexpr int kCopyAttempts = 6;
constexpr auto kRetryPause = std::chrono::milliseconds(400);

// How a tree is copied: the snapshot and the update stop at the first
// entry that fails; the restore puts back every file it can, leaves alone
// a file that already holds the saved bytes (one the failed copy never
// replaced, perhaps still held by another process) and reports the first
// failure.
enum class Walk { StopAtFailure, Restore };

// copyFileRetry's attempts. `prepared`: the caller has just made the
// target's folder and seen no read-only file at the target, so the first
// attempt need not do either again; every later one does.
Error copyFileAttempts(Host& host, const std::string& source, const std::string& target, bool prepared);

bool sameContent(const std::string& a, const std::string& b) {
    fs::Status sa = fs::linkStatus(a), sb = fs::linkStatus(b);
    if (!sa.found || !sb.found || sa.folder || sb.folder || sa.size != sb.size) return false;
    fs::File fa, fb;
    if (fs::File::openRead(a, fa) || fs::File::openRead(b, fb)) return false;
    std::string bufferA(64 * 1024, '\0'), bufferB(64 * 1024, '\0');
    while (true) {
        size_t gotA = 0, gotB = 0;
        if (fa.read(bufferA.data(), bufferA.size(), gotA) || fb.read(bufferB.data(), gotA, gotB)) return false;
        if (gotA != gotB) return false;
        if (gotA == 0) return true;
        if (bufferA.compare(0, gotA, bufferB, 0, gotB) != 0) return false;
    }
}

// Copies the contents of `source` into `target`, one folder level at a
// time, in byte-wise name order. Links and junctions in the source are
// never entered or copied, so the walk stays inside the tree it was given;
// other reparse points (deduplicated or cloud files) are copied like any
// file. A link or junction in the target where an entry is to be written is
// an error of that entry: writing through it would change files outside the
// application folder.
Error copyContents(Host& host, const std::string& source, const std::string& target, Walk walk) {
    std::vector<fs::DirEntry> entries;
    if (Error err = fs::listDir(source, entries)) return err;
    Error first;
    for (const auto& entry : entries) {
        if (skipName(entry.name) || entry.link) continue;
        const std::string from = path::join(source, entry.name), to = path::join(target, entry.name);
        const fs::Status seen = fs::linkStatus(to);
        Error err = seen.link ? fs::refuseLink(to) : Error();
        if (!err && entry.folder) {
            err = fs::makeDirs(to);
            if (!err) err = copyContents(host, from, to, walk);
        } else if (!err && !(walk == Walk::Restore && sameContent(from, to))) {
            // This walk has made the target's folder, and no read-only file stands there.
            err = copyFileAttempts(host, from, to, !seen.readOnly);
        }
        if (err && walk == Walk::StopAtFailure) return err;
        if (err && !first) first = err;
    }
    return first;
}

Error copyTreeWalk(Host& host, const std::string& sourceFolder, const std::string& targetFolder, Walk walk) {
    std::string source, target;
    if (Error err = fs::makeAbsolute(sourceFolder, source)) return err;
    if (Error err = fs::makeAbsolute(targetFolder, target)) return err;
    fs::Status root = fs::linkStatus(source);
    if (!root.found) return Error::failure("lstat " + source + ": The system cannot find the file specified.");
    if (skipName(path::base(source))) return {};
    // A tree that is itself a link would be copied as nothing, and a target
    // that is one would be written through: both are refused, not passed over.
    if (root.link) return Error::failure("copy " + source + ": the folder is a link or junction and is not followed");
    if (Error err = fs::refuseLink(target)) return err;
    if (Error err = fs::makeDirs(target)) return err;
    if (!root.folder) return {};
    return copyContents(host, source, target, walk);
}

}  // namespace

bool skipName(const std::string& name) {
    const std::string lower = toLower(name);
    return lower == ".git" || lower == "setup.exe" || lower == "node_modules" || lower == "prerequisites";
}

Error copyTree(Host& host, const std::string& source, const std::string& target) {
    return copyTreeWalk(host, source, target, Walk::StopAtFailure);
}

Error restoreTree(Host& host, const std::string& snapshot, const std::string& target) {
    return copyTreeWalk(host, snapshot, target, Walk::Restore);
}

Error copyFileRetry(Host& host, const std::string& source, const std::string& target) {
    return copyFileAttempts(host, source, target, false);
}

namespace {

Error copyFileAttempts(Host& host, const std::string& source, const std::string& target, bool prepared) {
    Error last;
    for (int attempt = 0; attempt < kCopyAttempts; ++attempt) {
        if (attempt > 0 || !prepared) {
            (void)fs::makeDirs(path::parent(target));
            (void)fs::clearReadOnly(target);
        }
        last = copyFile(source, target);
        if (!last) return {};
        host.pause(kRetryPause);
    }
    return last;
}

}  // namespace

// The new content goes to "<target>.part" first, reaches the disk, and is
// then renamed over the target in one step, so the target is never seen
// half written, and a power cut leaves the old file or the new one.
Error copyFile(const std::string& source, const std::string& target) {
    fs::File in;
    if (Error err = fs::File::openRead(source, in)) return err;
    const std::string part = target + ".part";
    if (Error err = fs::writeDurably(part, [&](fs::File& out) { return fs::copyStream(in, out); })) return err;
    Error renamed = fs::commitReplace(part, target);
    if (!renamed) return {};
    Error direct = copyFileDirect(part, target);
    (void)fs::removeFile(part);
    return direct ? renamed : Error();
}

static Error copyFileDirect(const std::string& source, const std::string& target) {
    fs::File in;
    if (Error err = fs::File::openRead(source, in)) return err;
    fs::File out;
    if (Error err = fs::File::create(target, out)) return err;
    Error copied = fs::copyStream(in, out);
    Error closed = out.close();
    return copied ? copied : closed;
}

}  // namespace nivra::update
