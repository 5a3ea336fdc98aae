// NetTransport on ENet. Channel 0 carries unreliable packets, channel 1
// reliable ones, so a lost input packet never holds up the handshake or a
// hash, nor the other way round.
#include <enet/enet.h>

#include "platform/NetTransport.h"

namespace Platform {

namespace {

const size_t CHANNELS = 2;
// ENet keeps its own library state; every open link holds it.
int enetUsers = 0;

bool StartEnet(NetFailure* failure) {
    if (enetUsers == 0 && enet_initialize() != 0) {
        *failure = NET_LIBRARY_FAILED;
        return false;
    }
    ++enetUsers;
    return true;
}

void StopEnet() {
    if (--enetUsers == 0) {
        enet_deinitialize();
    }
}

}  // namespace

struct NetLink {
    ENetHost* host;
    ENetPacket* received;
};

namespace {

NetLink* MakeLink(ENetHost* host) {
    NetLink* link = new NetLink;
    link->host = host;
    link->received = nullptr;
    return link;
}

ENetPeer* PeerOf(NetLink* link, int peer) {
    if (peer < 0 || static_cast<size_t>(peer) >= link->host->peerCount) {
        return nullptr;
    }
    return &link->host->peers[peer];
}

}  // namespace

NetLink* NetListen(Uint16 port, int maxPeers, NetFailure* failure) {
    if (!StartEnet(failure)) {
        return nullptr;
    }
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = port;
    ENetHost* host = enet_host_create(&address, static_cast<size_t>(maxPeers), CHANNELS, 0, 0);
    if (host == nullptr) {
        *failure = NET_PORT_IN_USE;
        StopEnet();
        return nullptr;
    }
    return MakeLink(host);
}

NetLink* NetConnect(const std::string& hostName, Uint16 port, Uint32 timeoutMs,
                    NetFailure* failure) {
    if (NetIsIpv6(hostName)) {
        *failure = NET_NO_IPV6;
        return nullptr;
    }
    if (!StartEnet(failure)) {
        return nullptr;
    }
    ENetAddress address;
    if (enet_address_set_host(&address, hostName.c_str()) != 0) {
        *failure = NET_UNKNOWN_HOST;
        StopEnet();
        return nullptr;
    }
    address.port = port;
    ENetHost* host = enet_host_create(nullptr, 1, CHANNELS, 0, 0);
    ENetPeer* peer = host != nullptr ? enet_host_connect(host, &address, CHANNELS, 0) : nullptr;
    if (peer == nullptr) {
        if (host != nullptr) {
            enet_host_destroy(host);
        }
        *failure = NET_SOCKET_FAILED;
        StopEnet();
        return nullptr;
    }
    enet_peer_timeout(peer, 0, timeoutMs, timeoutMs);
    return MakeLink(host);
}

bool NetPoll(NetLink* link, NetEvent* event) {
    if (link->received != nullptr) {
        enet_packet_destroy(link->received);
        link->received = nullptr;
    }
    ENetEvent enetEvent;
    while (enet_host_service(link->host, &enetEvent, 0) > 0) {
        event->peer = static_cast<int>(enetEvent.peer - link->host->peers);
        event->data = nullptr;
        event->size = 0;
        switch (enetEvent.type) {
            case ENET_EVENT_TYPE_CONNECT:
                event->type = NetEvent::CONNECTED;
                return true;
            case ENET_EVENT_TYPE_DISCONNECT:
                event->type = NetEvent::DISCONNECTED;
                return true;
            case ENET_EVENT_TYPE_RECEIVE:
                link->received = enetEvent.packet;
                event->type = NetEvent::RECEIVED;
                event->data = enetEvent.packet->data;
                event->size = enetEvent.packet->dataLength;
                return true;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
    return false;
}

void NetSend(NetLink* link, int peer, const Uint8* data, size_t size, bool reliable) {
    ENetPeer* target = PeerOf(link, peer);
    if (target == nullptr || target->state != ENET_PEER_STATE_CONNECTED) {
        return;
    }
    ENetPacket* packet = enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (packet != nullptr && enet_peer_send(target, reliable ? 1 : 0, packet) != 0) {
        enet_packet_destroy(packet);
    }
}

void NetFlush(NetLink* link) {
    enet_host_flush(link->host);
}

void NetDrop(NetLink* link, int peer) {
    ENetPeer* target = PeerOf(link, peer);
    if (target != nullptr) {
        enet_peer_disconnect_later(target, 0);
    }
}

void NetSetTimeout(NetLink* link, int peer, Uint32 timeoutMs) {
    ENetPeer* target = PeerOf(link, peer);
    if (target != nullptr) {
        enet_peer_timeout(target, 0, timeoutMs, timeoutMs);
    }
}

Uint32 NetRoundTrip(NetLink* link, int peer) {
    ENetPeer* target = PeerOf(link, peer);
    return target != nullptr ? target->roundTripTime : 0;
}

Uint64 NetBytesSent(NetLink* link) {
    return link->host->totalSentData;
}

void NetClose(NetLink* link) {
    if (link == nullptr) {
        return;
    }
    if (link->received != nullptr) {
        enet_packet_destroy(link->received);
    }
    for (size_t i = 0; i < link->host->peerCount; ++i) {
        ENetPeer* peer = &link->host->peers[i];
        if (peer->state != ENET_PEER_STATE_DISCONNECTED) {
            enet_peer_disconnect_now(peer, 0);
        }
    }
    enet_host_flush(link->host);
    enet_host_destroy(link->host);
    delete link;
    StopEnet();
}

bool NetIsIpv6(const std::string& host) {
    return host.find(':') != std::string::npos;
}

struct NetDatagrams {
    ENetSocket socket;
};

NetDatagrams* NetDatagramOpen(Uint16 port, NetFailure* failure) {
    if (!StartEnet(failure)) {
        return nullptr;
    }
    ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (socket == ENET_SOCKET_NULL) {
        *failure = NET_SOCKET_FAILED;
        StopEnet();
        return nullptr;
    }
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = port;
    enet_socket_set_option(socket, ENET_SOCKOPT_REUSEADDR, 1);
    if (enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1) != 0 ||
        enet_socket_set_option(socket, ENET_SOCKOPT_BROADCAST, 1) != 0 ||
        enet_socket_bind(socket, &address) != 0) {
        enet_socket_destroy(socket);
        *failure = port != 0 ? NET_PORT_IN_USE : NET_SOCKET_FAILED;
        StopEnet();
        return nullptr;
    }
    return new NetDatagrams{socket};
}

bool NetDatagramSend(NetDatagrams* socket, const std::string& address, Uint16 port,
                     const Uint8* data, size_t size) {
    ENetAddress to;
    if (NetIsIpv6(address) || enet_address_set_host_ip(&to, address.c_str()) != 0) {
        return false;
    }
    to.port = port;
    ENetBuffer buffer;
    buffer.data = const_cast<Uint8*>(data);
    buffer.dataLength = size;
    return enet_socket_send(socket->socket, &to, &buffer, 1) == static_cast<int>(size);
}

size_t NetDatagramReceive(NetDatagrams* socket, Uint8* buffer, size_t capacity, std::string* from,
                          Uint16* fromPort) {
    // Whatever fails to arrive whole is passed over; a few at most per call.
    for (int tries = 0; tries < 16; ++tries) {
        ENetAddress sender;
        ENetBuffer piece;
        piece.data = buffer;
        piece.dataLength = capacity;
        const int size = enet_socket_receive(socket->socket, &sender, &piece, 1);
        if (size == 0) {
            return 0;
        }
        if (size < 0 || static_cast<size_t>(size) > capacity) {
            continue;
        }
        char dotted[32];
        if (enet_address_get_host_ip(&sender, dotted, sizeof(dotted)) != 0) {
            continue;
        }
        *from = dotted;
        *fromPort = sender.port;
        return static_cast<size_t>(size);
    }
    return 0;
}

void NetDatagramClose(NetDatagrams* socket) {
    if (socket == nullptr) {
        return;
    }
    enet_socket_destroy(socket->socket);
    delete socket;
    StopEnet();
}

}  // namespace Platform
