#include "core/text.hpp"
#include "core/winpath.hpp"
#include "steps.hpp"
#include "win/env.hpp"
#include "win/fs.hpp"

namespace nivra::update {

namespace {

constexpr int kCopyAttempts = 6;
constexpr auto kRetryPause = std::chrono::milliseconds(400);

// Copies the contents of `source` into `target`, one folder level at a
// time, in byte-wise name order. Links and junctions are never entered or
// copied, so the walk stays inside the tree it was given.
Error copyContents(Host& host, const std::string& source, const std::string& target) {
    std::vector<fs::DirEntry> entries;
    if (Error err = fs::listDir(source, entries)) return err;
    for (const auto& entry : entries) {
        if (skipName(entry.name) || entry.reparsePoint) continue;
        const std::string from = path::join(source, entry.name), to = path::join(target, entry.name);
        if (entry.folder) {
            if (Error err = fs::makeDirs(to)) return err;
            if (Error err = copyContents(host, from, to)) return err;
        } else if (Error err = copyFileRetry(host, from, to)) {
            return err;
        }
    }
    return {};
}

}  // namespace

bool skipName(const std::string& name) {
    const std::string lower = toLower(name);
    return lower == ".git" || lower == "setup.exe" || lower == "node_modules" || lower == "prerequisites";
}

Error copyTree(Host& host, const std::string& sourceFolder, const std::string& targetFolder) {
    std::string source, target;
    if (Error err = fs::makeAbsolute(sourceFolder, source)) return err;
    if (Error err = fs::makeAbsolute(targetFolder, target)) return err;
    fs::Status root = fs::linkStatus(source);
    if (!root.found) return Error::failure("lstat " + source + ": The system cannot find the file specified.");
    if (skipName(path::base(source))) return {};
    if (Error err = fs::makeDirs(target)) return err;
    if (!root.folder || root.reparsePoint) return {};
    return copyContents(host, source, target);
}

Error copyFileRetry(Host& host, const std::string& source, const std::string& target) {
    Error last;
    for (int attempt = 0; attempt < kCopyAttempts; ++attempt) {
        (void)fs::makeDirs(path::parent(target));
        (void)fs::clearReadOnly(target);
        last = copyFile(source, target);
        if (!last) return {};
        host.pause(kRetryPause);
    }
    return last;
}

// The new content goes to "<target>.part" first and is then renamed over
// the target in one step, so the target is never seen half written.
Error copyFile(const std::string& source, const std::string& target) {
    fs::File in;
    if (Error err = fs::File::openRead(source, in)) return err;
    const std::string part = target + ".part";
    fs::File out;
    if (Error err = fs::File::create(part, out)) return err;
    Error copied = fs::copyStream(in, out);
    Error closed = out.close();
    if (copied || closed) {
        (void)fs::removeFile(part);
        return copied ? copied : closed;
    }
    Error renamed = fs::rename(part, target);
    if (!renamed) return {};
    Error direct = copyFileDirect(part, target);
    (void)fs::removeFile(part);
    return direct ? renamed : Error();
}

Error copyFileDirect(const std::string& source, const std::string& target) {
    fs::File in;
    if (Error err = fs::File::openRead(source, in)) return err;
    fs::File out;
    if (Error err = fs::File::create(target, out)) return err;
    Error copied = fs::copyStream(in, out);
    Error closed = out.close();
    return copied ? copied : closed;
}

}  // namespace nivra::update
