#include "launch_bench.hpp"

#include <windows.h>

#include <stdexcept>

#include "core/text.hpp"
#include "core/winpath.hpp"
#include "win/fs.hpp"
#include "win/wide.hpp"

namespace nivra::test {

Error LaunchHost::runWithOutput(const ProcessSpec& command, void* outputHandle) {
    collected.push_back(command);
    outputs.push_back(outputHandle);
    // Every call is logged first, so a test can check commands even when nothing actually runs.
    return realRuns ? nivra::runWithOutput(command, static_cast<HANDLE>(outputHandle)) : Error();
}

LaunchBench::LaunchBench() {
    fs::makeDirs(temp());
    env.set("TEMP", temp());
    env.set("TMP", temp());
    env.set("SystemRoot", tree / "windows");
    env.set("NIVRA_STANDIN_RECORD", tree / "standin-record.txt");
    env.set("NIVRA_STANDIN_LOG", std::nullopt);
    env.set("NIVRA_STANDIN_EXIT", std::nullopt);
    copyInto(buildFile(NIVRA_STANDIN_POWERSHELL), standinPath());
}

std::string LaunchBench::standinPath() const {
    return tree / "windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe";
}

void LaunchBench::exitCode(int code) { env.set("NIVRA_STANDIN_EXIT", std::to_string(code)); }
void LaunchBench::expectLog(const std::string& runLog) { env.set("NIVRA_STANDIN_LOG", runLog); }

// An empty or unreadable record gives ran false. Each line splits at its first '=': "arg=-File"
// appends "-File" to args in order, other keys overwrite facts so the last wins, and lines without
// '=' are skipped.
StandinRecord LaunchBench::record() const {
    StandinRecord rec;
    std::string text = readBytes(tree / "standin-record.txt");
    if (text.empty()) return rec;
    rec.ran = true;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        // A last line with no newline runs to the end of the text and ends the loop.
        start = end == std::string::npos ? text.size() : end + 1;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (line.compare(0, eq, "arg") == 0)
            rec.args.push_back(line.substr(eq + 1));
        else
            rec.facts[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return rec;
}

std::vector<std::string> LaunchBench::twelve(const std::string& script, const std::string& appDir,
                                             const std::string& packDir) {
    return {"-STA",  "-NoProfile", "-ExecutionPolicy", "Bypass", "-WindowStyle", "Hidden",
            "-File", script,       "-AppDir",          appDir,   "-PackDir",     packDir};
}

std::vector<std::string> LaunchBench::boxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : host.boxes) texts.push_back(box.text);
    return texts;
}

// Splits only on CRLF, so a lone '\n' stays inside a line: "a\r\nb\r\n" gives {"a","b"}, with no
// empty entry after the final pair.
std::vector<std::string> plainLines(const std::string& file) {
    std::string text = readBytes(file);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string buildFile(const char* zPath) { return path::fromSlash(zPath); }

void copyInto(const std::string& from, const std::string& to) {
    if (Error err = fs::makeDirs(path::parent(to))) throw std::runtime_error(err.text());
    if (!CopyFileW(wide(from).c_str(), fs::systemPath(to).c_str(), FALSE))
        throw std::runtime_error("copy " + from + " -> " + to);
}

std::string readBytes(const std::string& file) {
    std::string content;
    // A read error returns an empty string, so a missing file looks the same as an empty one.
    if (fs::readFile(file, content)) return {};
    return content;
}

int runChild(const std::string& program) {
    std::wstring commandLine = L"\"" + wide(program) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(wide(program).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &pi))
        throw std::runtime_error("cannot start " + program);
    // Only the process handle is needed to wait and read the exit code.
    CloseHandle(pi.hThread);
    DWORD code = 0;
    // Waits up to 60 seconds, then kills the child with code 99 and waits up to 5 more seconds.
    if (WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) {
        TerminateProcess(pi.hProcess, 99);  // a box nobody answers: fail, do not hang
        WaitForSingleObject(pi.hProcess, 5000);
    }
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}

}  // namespace nivra::test
