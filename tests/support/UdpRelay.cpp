/*
 * Passes datagrams between two sockets, one facing the client and one facing the server, by way of
 * a list of held copies. Open must succeed before Pump is called. Each Pump first empties both
 * sockets into the list, where loss, duplication and delay are decided, then sends what is due.
 * Time comes only from the caller's now, and the random draws from one generator that both
 * directions share, so the order of arrivals affects which datagrams are hit.
 */
#include "UdpRelay.h"

#include <cstring>

namespace test {

namespace {

const Uint32 LOOPBACK = 0x7f000001;

ENetAddress Address(Uint32 host, Uint16 port) {
    ENetAddress address;
    // ENet keeps the host in network byte order but the port in the machine's own.
    address.host = ENET_HOST_TO_NET_32(host);
    address.port = port;
    return address;
}

// Bound to host: the loopback, or any address to reach a server elsewhere.
ENetSocket OpenSocket(Uint32 host, Uint16 port) {
    const ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (socket == ENET_SOCKET_NULL) {
        return ENET_SOCKET_NULL;
    }
    const ENetAddress address = Address(host, port);
    // Receive reads until nothing is left, so a blocking socket would hang Pump there.
    if (enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1) != 0 ||
        enet_socket_bind(socket, &address) != 0) {
        enet_socket_destroy(socket);
        return ENET_SOCKET_NULL;
    }
    return socket;
}

}  // namespace

UdpRelay::UdpRelay()
    : started(false),
      clientSide(ENET_SOCKET_NULL),
      serverSide(ENET_SOCKET_NULL),
      port(0),
      serverPort(0),
      serverHost(LOOPBACK),
      haveClient(false),
      clientAddress(),
      relayed(0),
      lost(0),
      duplicated(0) {}

// The sockets go before enet_deinitialize, which shuts down the socket layer they need on Windows.
// It is called only to match an enet_initialize that succeeded.
UdpRelay::~UdpRelay() {
    if (clientSide != ENET_SOCKET_NULL) {
        enet_socket_destroy(clientSide);
    }
    if (serverSide != ENET_SOCKET_NULL) {
        enet_socket_destroy(serverSide);
    }
    if (started) {
        enet_deinitialize();
    }
}

bool UdpRelay::Open(Uint16 listenPort, Uint16 serverPort, const Impairment& impairment,
                    std::string* error, Uint32 serverHost) {
    // Starts Winsock on Windows; counted, so the engine's own use is unaffected.
    started = enet_initialize() == 0;
    if (started) {
        clientSide = OpenSocket(LOOPBACK, listenPort);
        serverSide = OpenSocket(serverHost == LOOPBACK ? LOOPBACK : ENET_HOST_ANY, 0);
    }
    ENetAddress bound;
    if (clientSide == ENET_SOCKET_NULL || serverSide == ENET_SOCKET_NULL ||
        enet_socket_get_address(clientSide, &bound) != 0) {
        *error = "the relay cannot open its sockets";
        return false;
    }
    // Read back from the socket, since listenPort 0 leaves the choice to the system.
    port = bound.port;
    this->serverPort = serverPort;
    this->serverHost = serverHost;
    SetImpairment(impairment);
    return true;
}

void UdpRelay::SetImpairment(const Impairment& impairment) {
    this->impairment = impairment;
    // Starts the random sequence again, even with an unchanged seed. Datagrams already held keep
    // their due times.
    random.seed(impairment.seed);
}

void UdpRelay::Hold(bool toServer, const Uint8* data, size_t size, Uint32 now) {
    std::uniform_int_distribution<Uint32> jitter(0, impairment.jitter);
    // With delay 50 and jitter 20, a datagram taken in at 1000 is due from 1050 to 1070, both
    // included. A duplicate draws its own jitter, so the two copies can part.
    held.push_back(Held{now + impairment.delay + jitter(random), toServer,
                        std::vector<Uint8>(data, data + size)});
}

void UdpRelay::Receive(ENetSocket socket, bool toServer, Uint32 now) {
    Uint8 bytes[65536];
    std::uniform_int_distribution<int> percent(0, 99);
    for (;;) {
        ENetAddress from;
        ENetBuffer buffer;
        buffer.data = bytes;
        buffer.dataLength = sizeof(bytes);
        // 0: nothing waiting; negative: an error or a datagram too long.
        const int size = enet_socket_receive(socket, &from, &buffer, 1);
        if (size <= 0) {
            return;
        }
        if (toServer) {
            // The one client is whoever sent last.
            clientAddress = from;
            haveClient = true;
        }
        // The draw is 0 to 99, so 25 loses the draws 0 to 24, 0 loses nothing and 100 everything.
        // A lost datagram is never considered for duplication.
        if (percent(random) < impairment.lossPercent) {
            ++lost;
            continue;
        }
        Hold(toServer, bytes, static_cast<size_t>(size), now);
        if (percent(random) < impairment.duplicatePercent) {
            ++duplicated;
            Hold(toServer, bytes, static_cast<size_t>(size), now);
        }
    }
}

void UdpRelay::Pump(Uint32 now) {
    Receive(clientSide, true, now);
    Receive(serverSide, false, now);
    const ENetAddress server = Address(serverHost, serverPort);
    for (auto it = held.begin(); it != held.end();) {
        // The signed difference stays right when the millisecond counter wraps: with now
        // 0xfffffff0 and due 5 it is -21, so not yet due. Datagrams due in the same Pump leave in
        // order of arrival; one overtakes another only when a Pump falls between their due times.
        if (static_cast<Sint32>(now - it->due) < 0) {
            ++it;
            continue;
        }
        ENetBuffer buffer;
        buffer.data = it->data.data();
        buffer.dataLength = it->data.size();
        if (it->toServer) {
            // Sent from serverSide, so that the server's answers come back to that socket.
            enet_socket_send(serverSide, &server, &buffer, 1);
        } else if (haveClient) {
            enet_socket_send(clientSide, &clientAddress, &buffer, 1);
        }
        ++relayed;
        it = held.erase(it);
    }
}

}  // namespace test
