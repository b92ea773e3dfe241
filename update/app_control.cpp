/*
 * Stops and restarts the application for the updater. stopNivra scans netstat -ano lines that
 * carry LISTENING and :8787, takes each line's last field as a PID and force-ends it with
 * taskkill; startNivra runs Nivra.vbs from the application folder through wscript and logs a
 * launch failure.
 */
#include <set>

#include "core/text.hpp"
#include "core/winpath.hpp"
#include "steps.hpp"
#include "win/env.hpp"
#include "win/fs.hpp"

namespace nivra::update {

namespace {

// An optional sign, then at least one digit: "42" and "-7" pass, while "+", "" and "12a" fail.
bool isDecimalInteger(const std::string& text) {
    size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// Splits on \n alone, so a \r stays in its line and a trailing newline gives a final empty line:
// "a\nb\n" gives "a", "b", "".
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

}  // namespace

// Ends every process that netstat shows listening on the application's port.
void stopNivra(Host& host, const RunLog& log) {
    ProcessOutcome listing = host.runCollecting({"netstat", {"-ano"}, {}, false});
    if (listing.error) log.logf("netstat err=%v", {listing.error.text()});
    std::set<std::string> stopped;
    for (const auto& line : splitLines(listing.output)) {
        if (!contains(toUpper(line), "LISTENING") || !contains(line, ":8787")) continue;
        std::vector<std::string> fields = splitFields(line);
        if (fields.empty()) continue;
        const std::string& pid = fields.back();
        // A non-numeric last field is skipped, and the set ends each PID only once, even when that
        // process listens on several addresses.
        if (!isDecimalInteger(pid) || !stopped.insert(pid).second) continue;
        log.logf("stop pid %s", {pid});
        (void)host.runCollecting({"taskkill", {"/PID", pid, "/F"}, {}, false});
    }
}

void startNivra(Host& host, const RunLog& log, const std::string& appFolder) {
    const std::string script = path::join(appFolder, "Nivra.vbs");
    if (!fs::exists(script)) return;
    std::string scriptHost = path::join(env::get("SystemRoot"), "System32\\wscript.exe");
    if (env::get("SystemRoot").empty() || !fs::exists(scriptHost)) scriptHost = "wscript.exe";
    if (Error err = host.startDetached({scriptHost, {script}, appFolder, true})) log.logf("start err=%v", {err.text()});
}

}  // namespace nivra::update
