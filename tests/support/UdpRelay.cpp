#include "UdpRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace test {

namespace {

sockaddr_in Loopback(Uint16 port) {
    sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

int OpenSocket(Uint16 port) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return -1;
    }
    const sockaddr_in address = Loopback(port);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

UdpRelay::UdpRelay()
    : clientSide(-1),
      serverSide(-1),
      port(0),
      serverPort(0),
      haveClient(false),
      relayed(0),
      lost(0),
      duplicated(0) {}

UdpRelay::~UdpRelay() {
    if (clientSide >= 0) {
        close(clientSide);
    }
    if (serverSide >= 0) {
        close(serverSide);
    }
}

bool UdpRelay::Open(Uint16 listenPort, Uint16 serverPort, const Impairment& impairment,
                    std::string* error) {
    clientSide = OpenSocket(listenPort);
    serverSide = OpenSocket(0);
    if (clientSide < 0 || serverSide < 0) {
        *error = "the relay cannot open its sockets: " + std::string(std::strerror(errno));
        return false;
    }
    sockaddr_in bound;
    socklen_t length = sizeof(bound);
    getsockname(clientSide, reinterpret_cast<sockaddr*>(&bound), &length);
    port = ntohs(bound.sin_port);
    this->serverPort = serverPort;
    SetImpairment(impairment);
    return true;
}

void UdpRelay::SetImpairment(const Impairment& impairment) {
    this->impairment = impairment;
    random.seed(impairment.seed);
}

void UdpRelay::Hold(bool toServer, const Uint8* data, size_t size, Uint32 now) {
    std::uniform_int_distribution<Uint32> jitter(0, impairment.jitter);
    held.push_back(Held{now + impairment.delay + jitter(random), toServer,
                        std::vector<Uint8>(data, data + size)});
}

void UdpRelay::Receive(int socket, bool toServer, Uint32 now) {
    Uint8 buffer[65536];
    std::uniform_int_distribution<int> percent(0, 99);
    for (;;) {
        sockaddr_in from;
        socklen_t length = sizeof(from);
        const ssize_t size = recvfrom(socket, buffer, sizeof(buffer), 0,
                                      reinterpret_cast<sockaddr*>(&from), &length);
        if (size < 0) {
            return;
        }
        if (toServer) {
            // The one client is whoever sent last.
            const Uint8* bytes = reinterpret_cast<const Uint8*>(&from);
            clientAddress.assign(bytes, bytes + sizeof(from));
            haveClient = true;
        }
        if (percent(random) < impairment.lossPercent) {
            ++lost;
            continue;
        }
        Hold(toServer, buffer, static_cast<size_t>(size), now);
        if (percent(random) < impairment.duplicatePercent) {
            ++duplicated;
            Hold(toServer, buffer, static_cast<size_t>(size), now);
        }
    }
}

void UdpRelay::Pump(Uint32 now) {
    Receive(clientSide, true, now);
    Receive(serverSide, false, now);
    const sockaddr_in server = Loopback(serverPort);
    for (auto it = held.begin(); it != held.end();) {
        if (static_cast<Sint32>(now - it->due) < 0) {
            ++it;
            continue;
        }
        if (it->toServer) {
            sendto(serverSide, it->data.data(), it->data.size(), 0,
                   reinterpret_cast<const sockaddr*>(&server), sizeof(server));
        } else if (haveClient) {
            sendto(clientSide, it->data.data(), it->data.size(), 0,
                   reinterpret_cast<const sockaddr*>(clientAddress.data()),
                   static_cast<socklen_t>(clientAddress.size()));
        }
        ++relayed;
        it = held.erase(it);
    }
}

}  // namespace test
