// This machine's addresses and name on a POSIX system: the interfaces'
// IPv4 addresses from getifaddrs, the name from gethostname.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>

#include "platform/NetTransport.h"

namespace Platform {

bool NetLocalAddresses(std::vector<std::string>* addresses) {
    addresses->clear();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return false;
    }
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        const in_addr address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
        // 127.0.0.0/8 only ever reaches this machine.
        if ((ntohl(address.s_addr) >> 24) == 127) {
            continue;
        }
        char dotted[INET_ADDRSTRLEN];
        if (inet_ntop(AF_INET, &address, dotted, sizeof(dotted)) == nullptr) {
            continue;
        }
        if (std::find(addresses->begin(), addresses->end(), dotted) == addresses->end()) {
            addresses->push_back(dotted);
        }
    }
    freeifaddrs(list);
    return true;
}

std::string NetMachineName() {
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0) {
        return std::string();
    }
    return name;
}

}  // namespace Platform
