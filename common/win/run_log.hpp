#pragma once
// The run logs in the temporary folder. Each line is one open, append and
// close, so the updater and its worker copy can write to one file, and a
// log that cannot be written never changes what a program does.
#include <string>
#include <string_view>
#include <vector>

namespace nivra {

class RunLog {
public:
    explicit RunLog(std::string path) : path_(std::move(path)) {}
    // A time-stamped line; the format takes %s, %v, %q.
    void logf(std::string_view format, const std::vector<std::string>& values = {}) const;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A line as it comes, with CR LF and no time stamp.
void appendLog(const std::string& path, std::string_view line);

}  // namespace nivra
