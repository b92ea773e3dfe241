/*
 * Resolves a program to a file and starts it with CreateProcessW in three ways: detached, with its
 * output collected through a pipe, or with its output sent to a given handle. createProcess does
 * the work for all three. It looks the program up with findProgram, builds the quoted command
 * line, and when output is redirected it gives the child the null device as input and limits the
 * handles the child inherits to that input and the output. Both waiting forms block until the
 * child exits and turn a non-zero exit code into an error. The lookup reads PATHEXT and PATH from
 * the environment on every call.
 */
#include "process.hpp"

#include <memory>

#include "core/cmdline.hpp"
#include "core/winpath.hpp"
#include "env.hpp"
#include "fs.hpp"
#include "handle.hpp"
#include "sys_error.hpp"
#include "wide.hpp"

namespace nivra {

namespace {

std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Empty parts are kept, a trailing separator included: "a;;b;" gives "a", "", "b", "". Empty
    // text gives one empty part.
    while (start <= text.size()) {
        size_t end = text.find(by, start);
        if (end == std::string::npos) end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::vector<std::string> executableExtensions() {
    std::string pathext = toLower(env::get("PATHEXT"));
    // With PATHEXT unset or empty, the usual four extensions are used.
    if (pathext.empty()) pathext = ".com;.exe;.bat;.cmd";
    std::vector<std::string> exts;
    for (auto& ext : split(pathext, ';'))
        if (!ext.empty()) exts.push_back(ext[0] == '.' ? ext : "." + ext);
    return exts;
}

// A file of the name itself when it already carries a known extension, else
// of the name with each known extension in turn.
bool findExecutable(const std::string& base, const std::vector<std::string>& exts, std::string& found) {
    std::string ext = toLower(path::extension(base));
    for (const auto& known : exts) {
        if (ext == known && fs::exists(base)) {
            found = base;
            return true;
        }
    }
    // The extensions are tried in PATHEXT order, so "tool" finds "tool.com" before "tool.exe". A
    // "tool.exe" that is missing still goes on to try "tool.exe.com" and the rest.
    for (const auto& known : exts) {
        if (fs::exists(base + known)) {
            found = base + known;
            return true;
        }
    }
    return false;
}

struct Started {
    Handle process;
    Error error;
};

Started createProcess(const ProcessSpec& command, HANDLE output, bool inheritOutput) {
    std::string program;
    if (Error err = findProgram(command.program, program)) return {Handle(), err};
    // argv[0] is the resolved path rather than the name the caller gave.
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), command.args.begin(), command.args.end());
    std::wstring commandLine = wide(joinCommandLine(argv));
    // Passing the application explicitly keeps CreateProcessW from doing a search of its own on
    // the command line.
    std::wstring application = wide(program);
    std::wstring folder = wide(command.workFolder);

    STARTUPINFOEXW info{};
    info.StartupInfo.cb = sizeof info;
    if (command.hiddenWindow) {
        info.StartupInfo.dwFlags |= STARTF_USESHOWWINDOW;
        info.StartupInfo.wShowWindow = SW_HIDE;
    }
    Handle nullInput;
    HANDLE inherited[2];
    // The attribute list must outlive CreateProcessW, so its buffer is held here until the
    // function returns.
    std::unique_ptr<char[]> attributeBuffer;
    DWORD flags = CREATE_UNICODE_ENVIRONMENT;
    if (inheritOutput) {
        SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
        nullInput.reset(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                    OPEN_EXISTING, 0, nullptr));
        info.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
        info.StartupInfo.hStdInput = nullInput.get();
        info.StartupInfo.hStdOutput = output;
        info.StartupInfo.hStdError = output;
        // Only these two handles reach the child, none of ours besides.
        inherited[0] = nullInput.get();
        inherited[1] = output;
        SIZE_T size = 0;
        // The first call, with no list, only reports the buffer size that the list needs.
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        attributeBuffer.reset(new char[size]);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeBuffer.get());
        if (InitializeProcThreadAttributeList(list, 1, 0, &size) &&
            UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                      (inherited[0] == inherited[1] ? 1 : 2) * sizeof(HANDLE), nullptr, nullptr)) {
            // The handle list is attached only when both calls succeed.
            info.lpAttributeList = list;
            flags |= EXTENDED_STARTUPINFO_PRESENT;
        }
    }
    PROCESS_INFORMATION pi{};
    // The command line is passed as a writable buffer because CreateProcessW may modify it.
    // Handles are inherited only in the redirected forms.
    BOOL ok = CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, inheritOutput, flags, nullptr,
                             folder.empty() ? nullptr : folder.c_str(), &info.StartupInfo, &pi);
    // The error code is read at once, before the cleanup calls can overwrite it.
    DWORD code = GetLastError();
    if (info.lpAttributeList) DeleteProcThreadAttributeList(info.lpAttributeList);
    if (!ok) return {Handle(), Error::failure("fork/exec " + program + ": " + systemMessage(code))};
    // Only the process handle is needed for waiting.
    CloseHandle(pi.hThread);
    return {Handle(pi.hProcess), {}};
}

Error waitForExit(const Handle& process) {
    WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    if (!GetExitCodeProcess(process.get(), &code)) return Error::failure("wait: " + systemMessage(GetLastError()));
    // For example, a child that exits with 3 gives "exit status 3".
    if (code != 0) return Error::failure("exit status " + std::to_string(code));
    return {};
}

}  // namespace

Error findProgram(const std::string& program, std::string& resolved) {
    auto exts = executableExtensions();
    // A separator or a colon makes the name a path, which is used as it is without any PATH
    // search.
    if (program.find_first_of("\\/:") != std::string::npos) {
        if (findExecutable(program, exts, resolved)) return {};
        return Error::failure("exec: " + program + ": file does not exist");
    }
    // PATH folders are tried in order and the first hit wins. Relative entries such as "." or
    // "bin" are passed over.
    for (auto folder : split(env::get("PATH"), ';')) {
        // A quoted entry such as "C:\Tools" in quotes is unwrapped before use.
        if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') folder = folder.substr(1, folder.size() - 2);
        if (folder.empty() || !path::isAbsolute(folder)) continue;  // never the current folder
        if (findExecutable(path::join(folder, program), exts, resolved)) return {};
    }
    return Error::failure("exec: \"" + program + "\": executable file not found in %PATH%");
}

Error startDetached(const ProcessSpec& command) { return createProcess(command, nullptr, false).error; }

ProcessOutcome runCollecting(const ProcessSpec& command) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0))
        return {Error::failure("pipe: " + systemMessage(GetLastError())), {}};
    Handle reader(readEnd), writer(writeEnd);
    // The read end stays with the parent alone. Only the write end may be inherited, since the
    // child would otherwise hold a read end of its own pipe.
    SetHandleInformation(reader.get(), HANDLE_FLAG_INHERIT, 0);
    Started started = createProcess(command, writer.get(), true);
    writer.reset();  // the child holds the only write end now, so reading ends with it
    if (started.error) return {started.error, {}};
    ProcessOutcome outcome;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(reader.get(), buffer, sizeof buffer, &n, nullptr) && n > 0) outcome.output.append(buffer, n);
    // The wait comes after the output is drained, because a child that fills the pipe would block
    // forever if nothing read it.
    outcome.error = waitForExit(started.process);
    return outcome;
}

Error runWithOutput(const ProcessSpec& command, HANDLE output) {
    Handle nullOutput;
    // Without an output handle, the null device is opened as an inheritable output in its place.
    if (!output) {
        SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
        nullOutput.reset(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                     OPEN_EXISTING, 0, nullptr));
        output = nullOutput.get();
    }
    Started started = createProcess(command, output, true);
    if (started.error) return started.error;
    return waitForExit(started.process);
}

}  // namespace nivra
