#include "run_log.hpp"

#include "core/format.hpp"
#include "env.hpp"
#include "fs.hpp"

namespace nivra {

void RunLog::logf(std::string_view format, const std::vector<std::string>& values) const {
    (void)fs::appendFile(path_, logLine(env::localTime(), formatText(format, values)));
}

void appendLog(const std::string& path, std::string_view line) {
    (void)fs::appendFile(path, std::string(line) + "\r\n");
}

}  // namespace nivra
