// This machine's addresses and name on Windows, through Winsock (started
// and stopped around each call; it counts its users): the IPv4 addresses
// the machine's own name resolves to, the name from gethostname.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>

#include "platform/NetTransport.h"

namespace Platform {

namespace {

// Winsock for the length of one call.
struct WinsockUse {
    WinsockUse() {
        WSADATA data;
        started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~WinsockUse() {
        if (started) {
            WSACleanup();
        }
    }
    bool started;
};

}  // namespace

bool NetLocalAddresses(std::vector<std::string>* addresses) {
    addresses->clear();
    WinsockUse winsock;
    const std::string name = NetMachineName();
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    addrinfo* list = nullptr;
    if (name.empty() || getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0) {
        return false;
    }
    for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        const sockaddr_in* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
        const unsigned long host = ntohl(address->sin_addr.s_addr);
        char dotted[16];
        if (entry->ai_family != AF_INET || (host >> 24) == 127 ||
            inet_ntop(AF_INET, &address->sin_addr, dotted, sizeof(dotted)) == nullptr) {
            continue;
        }
        if (std::find(addresses->begin(), addresses->end(), dotted) == addresses->end()) {
            addresses->push_back(dotted);
        }
    }
    freeaddrinfo(list);
    return true;
}

std::string NetMachineName() {
    WinsockUse winsock;
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0) {
        return std::string();
    }
    return name;
}

}  // namespace Platform
