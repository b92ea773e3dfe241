// netstat.exe for the end-to-end tests. Wine's own netstat names no process
// numbers, so the updater could never find the application there. This one
// prints what Windows' "netstat -ano" prints on a machine where the
// application listens on port 8787 (IPv4 and IPv6) and a browser tab is
// connected to it, with the process numbers of the test's real helpers.
//
// The numbers come from "netstat.pids" beside this program, written by the
// test: lines "listener N" and "client N"; a missing file means that
// nothing listens on 8787. Every call's arguments are appended to
// "netstat.calls" beside it, so the test sees how the updater called it.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::wstring ownFolder() {
    wchar_t path[MAX_PATH * 4] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    std::wstring full(path, length);
    return full.substr(0, full.find_last_of(L'\\'));
}

struct Pids {
    std::string listener, client;
};

Pids readPids(const std::wstring& folder) {
    Pids pids;
    std::ifstream in(std::filesystem::path(folder + L"\\netstat.pids"));
    std::string role, number;
    while (in >> role >> number) {
        if (role == "listener") pids.listener = number;
        if (role == "client") pids.client = number;
    }
    return pids;
}

void recordCall(const std::wstring& folder, int argc, wchar_t** argv) {
    std::wstring line;
    for (int i = 1; i < argc; ++i) line += (i > 1 ? L" " : L"") + std::wstring(argv[i]);
    std::ofstream out(std::filesystem::path(folder + L"\\netstat.calls"), std::ios::app | std::ios::binary);
    out << std::string(line.begin(), line.end()) << "\n";  // the updater passes ASCII only
}

// One row in netstat's fixed columns.
std::string row(const char* proto, const std::string& local, const std::string& foreign, const char* state,
                const std::string& pid) {
    char text[160];
    std::snprintf(text, sizeof text, "  %-6s %-22s %-22s %-15s %s\r\n", proto, local.c_str(), foreign.c_str(), state,
                  pid.c_str());
    return text;
}

std::string table(const Pids& pids) {
    std::string out = "\r\nActive Connections\r\n\r\n  Proto  Local Address          Foreign Address        State           PID\r\n";
    out += row("TCP", "0.0.0.0:135", "0.0.0.0:0", "LISTENING", "1044");
    out += row("TCP", "0.0.0.0:445", "0.0.0.0:0", "LISTENING", "4");
    if (!pids.listener.empty()) out += row("TCP", "127.0.0.1:8787", "0.0.0.0:0", "LISTENING", pids.listener);
    if (!pids.client.empty()) {
        out += row("TCP", "127.0.0.1:52114", "127.0.0.1:8787", "ESTABLISHED", pids.client);
        if (!pids.listener.empty()) out += row("TCP", "127.0.0.1:8787", "127.0.0.1:52114", "ESTABLISHED", pids.listener);
    }
    out += row("TCP", "0.0.0.0:18787", "0.0.0.0:0", "LISTENING", "2216");
    out += row("TCP", "192.168.1.20:52120", "93.184.216.34:443", "TIME_WAIT", "0");
    out += row("TCP", "[::]:135", "[::]:0", "LISTENING", "1044");
    if (!pids.listener.empty()) out += row("TCP", "[::1]:8787", "[::]:0", "LISTENING", pids.listener);
    out += row("UDP", "0.0.0.0:5353", "*:*", "", "2280");
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring folder = ownFolder();
    recordCall(folder, argc, argv);
    if (argc != 2 || std::wstring(argv[1]) != L"-ano") {
        std::fputs("\r\nDisplays protocol statistics and current TCP/IP network connections.\r\n", stdout);
        return 1;
    }
    std::string out = table(readPids(folder));
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
