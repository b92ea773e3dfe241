#pragma once
// What the launcher tests share: a scratch machine with its own temporary
// folder and a SystemRoot that holds the stand-in powershell.exe, and a host
// whose boxes are scripted but whose child processes are real.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support.hpp"

namespace nivra::test {

// Boxes as FakeHost keeps them; scripts really run, unless told otherwise.
class LaunchHost : public FakeHost {
public:
    bool realRuns = true;
    std::vector<void*> outputs;  // the handle each run got for its output
    Error runWithOutput(const ProcessSpec& command, void* outputHandle) override;
};

// What the stand-in powershell.exe wrote about its start.
struct StandinRecord {
    bool ran = false;
    std::vector<std::string> args;
    std::map<std::string, std::string> facts;  // cwd, hidden, stdout, stderr, stdin, scriptWritable
};

class LaunchBench {
public:
    LaunchBench();
    ScratchTree tree;
    EnvGuard env;
    LaunchHost host;

    std::string temp() const { return tree / "temp"; }
    std::string standinPath() const;  // where powerShellPath() finds it
    void exitCode(int code);          // what the stand-in ends with
    void expectLog(const std::string& runLog);  // the run log its output should go to
    StandinRecord record() const;
    // The twelve arguments that a run with these folders should pass.
    static std::vector<std::string> twelve(const std::string& script, const std::string& appDir,
                                           const std::string& packDir);
    std::vector<std::string> boxTexts() const;
};

// A file's lines split at CR LF, as written (no time stamps to strip).
std::vector<std::string> plainLines(const std::string& path);
// A file of the build, named by a Linux path through drive Z:.
std::string buildFile(const char* zPath);
void copyInto(const std::string& from, const std::string& to);  // parents made
std::string readBytes(const std::string& path);  // empty when missing
// Starts a program with no arguments and waits (60 s at most); its exit code.
int runChild(const std::string& program);

}  // namespace nivra::test
