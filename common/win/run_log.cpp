#include "run_log.hpp"

#include "core/format.hpp"
#include "env.hpp"
#include "fs.hpp"

namespace nivra {

// An empty path means there is no temporary folder: nothing is written,
// least of all into the working folder.
void RunLog::logf(std::string_view format, const std::vector<std::string>& values) const {
    if (path_.empty()) return;
    (void)fs::appendFile(path_, logLine(env::localTime(), formatText(format, values)));
}

void appendLog(const std::string& path, std::string_view line) {
    if (path.empty()) return;
    (void)fs::appendFile(path, std::string(line) + "\r\n");
}

}  // namespace nivra
