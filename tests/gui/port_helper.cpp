// port_helper.exe: the running application and a browser tab, as far as the
// updater can tell them apart. Both write their process number to a file
// (complete when it appears) and then wait until they are ended.
//   port_helper listen PIDFILE   listens on 127.0.0.1:8787 (and [::1]:8787
//                                when the machine has IPv6 loopback)
//   port_helper connect PIDFILE  holds one connection to 127.0.0.1:8787
// Exit code 2: the port could not be taken or reached.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdio>
#include <string>

namespace {

constexpr unsigned short kPort = 8787;

// Written beside the target and renamed, so a reader never sees half a number.
bool writePid(const std::wstring& target) {
    std::wstring part = target + L".tmp";
    FILE* out = _wfopen(part.c_str(), L"wb");
    if (!out) return false;
    std::fprintf(out, "%lu", GetCurrentProcessId());
    std::fclose(out);
    return MoveFileExW(part.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

SOCKET listenOn(int family, const sockaddr* address, int length) {
    SOCKET s = socket(family, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return s;
    BOOL exclusive = TRUE;  // a second copy must fail, not share the port
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    if (bind(s, address, length) != 0 || listen(s, 8) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

int serve(const std::wstring& pidFile) {
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_port = htons(kPort);
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    SOCKET s4 = listenOn(AF_INET, reinterpret_cast<sockaddr*>(&v4), sizeof v4);
    if (s4 == INVALID_SOCKET) {
        std::fprintf(stderr, "port_helper: 127.0.0.1:%u is taken (error %d)\n", kPort, WSAGetLastError());
        return 2;
    }
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(kPort);
    v6.sin6_addr = in6addr_loopback;
    (void)listenOn(AF_INET6, reinterpret_cast<sockaddr*>(&v6), sizeof v6);  // optional, as on many machines
    if (!writePid(pidFile)) return 2;
    for (;;) {
        SOCKET peer = accept(s4, nullptr, nullptr);
        if (peer == INVALID_SOCKET) Sleep(100);
        // Connections stay open: a browser tab keeps its connection too.
    }
}

int holdConnection(const std::wstring& pidFile) {
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_port = htons(kPort);
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET || connect(s, reinterpret_cast<sockaddr*>(&v4), sizeof v4) != 0) return 2;
    if (!writePid(pidFile)) return 2;
    for (;;) Sleep(1000);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fputs("usage: port_helper listen|connect PIDFILE\n", stderr);
        return 1;
    }
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 2;
    const std::wstring mode = argv[1];
    if (mode == L"listen") return serve(argv[2]);
    if (mode == L"connect") return holdConnection(argv[2]);
    return 1;
}
