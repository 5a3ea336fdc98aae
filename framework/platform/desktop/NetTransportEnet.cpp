// NetTransport on ENet. Channel 0 carries unreliable packets, channel 1
// reliable ones, so a lost input packet never holds up the handshake or a
// hash, nor the other way round.
//
// A room link is one ENet host on a port of its own: its first peer is the
// match server, the rest are the attempts to reach the other player, both
// ways at once, so that each side's outgoing packets open its router to the
// other's. The room's creator (side 0) picks the direct path: the first
// connection to the other player that opens, its own when both directions
// opened together; it says so with a DIRECT packet on that connection, and
// the joiner takes the one that says so. Without a path after
// DIRECT_LIMIT either side asks the server to relay; RELAYING from the
// server then holds for both, and each accepts the match's packets from
// whichever path they come, so a direct path picked just before is not torn
// down under packets in flight. When the other player is a browser (on
// WebSocket, no UDP path) RELAYING comes instead of PEER, and the match is
// relayed from the start.
#include <enet/enet.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include "RoomPacket.h"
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

namespace {

// A room link's own state beside its ENet host.
struct Room {
    NetRoomRequest request;
    NetRoomState state;
    // This side: 0 creates, 1 joins.
    int side = 0;
    ENetPeer* server = nullptr;
    // Connect data both sides put on their attempts: the room's code folded,
    // the low bit the side that connects.
    Uint32 tag = 0;
    // When the server's PEER came (enet_time_get), and whether RELAY_ASK went.
    Uint32 peerAt = 0;
    bool relayAsked = false;
    // Connections to the other player: the attempts this side made, the
    // ones the other side made that opened (each tagged right), and the one
    // picked.
    std::vector<ENetPeer*> attempts;
    std::vector<ENetPeer*> opened;
    ENetPeer* match = nullptr;
    // Events for peer 0 still to be given out by NetPoll.
    bool announce = false;
    bool lost = false;
};

}  // namespace

struct NetLink {
    ENetHost* host;
    ENetPacket* received;
    std::unique_ptr<Room> room;
};

namespace {

NetLink* MakeLink(ENetHost* host) {
    NetLink* link = new NetLink;
    link->host = host;
    link->received = nullptr;
    return link;
}

ENetPeer* RoomPeer(NetLink* link);

ENetPeer* PeerOf(NetLink* link, int peer) {
    if (link->room != nullptr) {
        return peer == 0 ? RoomPeer(link) : nullptr;
    }
    if (peer < 0 || static_cast<size_t>(peer) >= link->host->peerCount) {
        return nullptr;
    }
    return &link->host->peers[peer];
}

// Starts ENet and a host bound to bindTo (nullptr: not bound until it sends)
// for up to peers connections, and begins one to hostName's port, given up
// after timeoutMs of silence. On failure ENet is stopped again, *failure says
// why and the result is nullptr; the host is the peer's.
ENetPeer* StartConnecting(const std::string& hostName, Uint16 port, const ENetAddress* bindTo,
                          size_t peers, Uint32 timeoutMs, NetFailure* failure) {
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
    ENetHost* host = enet_host_create(bindTo, peers, CHANNELS, 0, 0);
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
    return peer;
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
    ENetPeer* peer = StartConnecting(hostName, port, nullptr, 1, timeoutMs, failure);
    return peer != nullptr ? MakeLink(peer->host) : nullptr;
}

// --- Room links ---------------------------------------------------------------

namespace {

// How long both sides try the direct paths before asking for the relay.
const Uint32 DIRECT_LIMIT = 2000;
// How long the server may stay silent before it counts as gone.
const Uint32 SERVER_TIMEOUT = 5000;
// The server, up to RoomPacket's candidates of the other side, and a few
// machines more (each turned away at once).
const size_t ROOM_PEERS = 16;

bool IsLoopback(enet_uint32 host) {
    return reinterpret_cast<const Uint8*>(&host)[0] == 127;
}

// The addresses this side offers the other player: its IPv4 interface
// addresses other than the loopback with the link's port, or the loopback
// alone when there is none or the server is on it (both players are then
// on this machine).
std::vector<ENetAddress> LocalCandidates(const ENetAddress& server, enet_uint16 port) {
    std::vector<ENetAddress> found;
    if (!IsLoopback(server.host)) {
#ifdef _WIN32
        char name[256];
        addrinfo hints = {};
        hints.ai_family = AF_INET;
        addrinfo* list = nullptr;
        if (gethostname(name, sizeof(name)) == 0 &&
            getaddrinfo(name, nullptr, &hints, &list) == 0) {
            for (addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
                const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
                ENetAddress address;
                address.host = in->sin_addr.s_addr;
                address.port = port;
                found.push_back(address);
            }
            freeaddrinfo(list);
        }
#else
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) == 0) {
            for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
                if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET ||
                    (entry->ifa_flags & IFF_UP) == 0) {
                    continue;
                }
                const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
                ENetAddress address;
                address.host = in->sin_addr.s_addr;
                address.port = port;
                found.push_back(address);
            }
            freeifaddrs(list);
        }
#endif
    }
    std::vector<ENetAddress> candidates;
    for (const ENetAddress& address : found) {
        if (!IsLoopback(address.host) &&
            candidates.size() < static_cast<size_t>(RoomPacket::MAX_CANDIDATES)) {
            candidates.push_back(address);
        }
    }
    if (candidates.empty()) {
        ENetAddress loopback;
        enet_address_set_host_ip(&loopback, "127.0.0.1");
        loopback.port = port;
        candidates.push_back(loopback);
    }
    return candidates;
}

// The room's code folded into connect data; the low bit is left for the side.
Uint32 TagOf(const std::string& code) {
    Uint32 hash = 2166136261u;
    for (char c : code) {
        hash = (hash ^ static_cast<Uint8>(c)) * 16777619u;
    }
    return (hash | 2u) & ~1u;
}

bool Contains(const std::vector<ENetPeer*>& peers, const ENetPeer* peer) {
    return std::find(peers.begin(), peers.end(), peer) != peers.end();
}

void Remove(std::vector<ENetPeer*>* peers, const ENetPeer* peer) {
    peers->erase(std::remove(peers->begin(), peers->end(), peer), peers->end());
}

void SendRoomPacket(ENetPeer* peer, const RoomPacket& packet, bool reliable) {
    Uint8 buffer[RoomPacket::MAX_SIZE];
    const size_t size = packet.Encode(buffer, sizeof(buffer));
    if (size == 0 || peer == nullptr || peer->state != ENET_PEER_STATE_CONNECTED) {
        return;
    }
    ENetPacket* out = enet_packet_create(buffer, size, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (out != nullptr && enet_peer_send(peer, reliable ? 1 : 0, out) != 0) {
        enet_packet_destroy(out);
    }
}

void SendBare(ENetPeer* peer, RoomPacket::Kind kind) {
    RoomPacket packet;
    packet.kind = kind;
    SendRoomPacket(peer, packet, true);
}

// Asks the server for the room, offering this side's own addresses.
void SendRequest(NetLink* link) {
    Room& room = *link->room;
    RoomPacket packet;
    packet.kind = room.request.create ? RoomPacket::CREATE : RoomPacket::JOIN;
    packet.protocol = room.request.protocol;
    packet.SetGameVersion(room.request.gameVersion.c_str());
    if (room.request.watch) {
        packet.kind = RoomPacket::WATCH;
        packet.SetCode(room.request.code.c_str());
        SendRoomPacket(room.server, packet, true);
        return;
    }
    if (!room.request.create) {
        packet.SetCode(room.request.code.c_str());
    }
    const std::vector<ENetAddress> own =
        LocalCandidates(room.server->address, link->host->address.port);
    packet.candidateCount = static_cast<int>(own.size());
    for (size_t i = 0; i < own.size(); ++i) {
        packet.candidates[i].host = ENET_NET_TO_HOST_32(own[i].host);
        packet.candidates[i].port = own[i].port;
    }
    SendRoomPacket(room.server, packet, true);
}

void End(Room* room, NetRoomEnd end) {
    if (room->state.end == ROOM_OPEN) {
        room->state.end = end;
    }
}

// Drops every connection to the other player but keep (null: all).
void DropAttempts(Room* room, ENetPeer* keep) {
    for (ENetPeer* peer : room->attempts) {
        if (peer != keep) {
            enet_peer_disconnect(peer, 0);
        }
    }
    for (ENetPeer* peer : room->opened) {
        if (peer != keep) {
            enet_peer_disconnect(peer, 0);
        }
    }
    room->attempts.clear();
    room->opened.clear();
}

void TakeDirect(Room* room, ENetPeer* peer) {
    DropAttempts(room, peer);
    room->match = peer;
    room->state.stage = ROOM_DIRECT;
    room->announce = true;
    SendBare(room->server, RoomPacket::DIRECT);
}

// Aims at every address of the other player the server passed on.
void TryDirect(NetLink* link, const RoomPacket& packet) {
    Room& room = *link->room;
    for (int i = 0; i < packet.candidateCount; ++i) {
        ENetAddress address;
        address.host = ENET_HOST_TO_NET_32(packet.candidates[i].host);
        address.port = packet.candidates[i].port;
        bool known = false;
        for (ENetPeer* peer : room.attempts) {
            known =
                known || (peer->address.host == address.host && peer->address.port == address.port);
        }
        if (known) {
            continue;
        }
        ENetPeer* peer = enet_host_connect(link->host, &address, CHANNELS, room.tag | room.side);
        if (peer != nullptr) {
            room.attempts.push_back(peer);
        }
    }
}

void HandleServerPacket(NetLink* link, const RoomPacket& decoded) {
    const RoomPacket& packet = decoded;
    Room& room = *link->room;
    switch (packet.kind) {
        case RoomPacket::CREATED:
            if (room.request.create && room.state.stage == ROOM_REACHING_SERVER) {
                std::memcpy(room.state.code, packet.code, sizeof(packet.code));
                room.tag = TagOf(room.state.code);
                room.state.stage = ROOM_WAITING_FOR_PLAYER;
            }
            break;
        case RoomPacket::PEER:
            if (room.state.stage != ROOM_WAITING_FOR_PLAYER &&
                !(room.state.stage == ROOM_REACHING_SERVER && !room.request.create)) {
                break;
            }
            room.state.stage = ROOM_REACHING_PLAYER;
            room.peerAt = enet_time_get();
            if (room.request.tryDirect) {
                TryDirect(link, packet);
            }
            break;
        case RoomPacket::REFUSED:
            if (room.state.stage == ROOM_REACHING_SERVER) {
                switch (packet.reason) {
                    case RoomPacket::NO_SUCH_ROOM:
                        End(&room, ROOM_NO_SUCH_ROOM);
                        break;
                    case RoomPacket::ROOM_FULL:
                        End(&room, ROOM_IS_FULL);
                        break;
                    case RoomPacket::VERSION:
                        End(&room, ROOM_OTHER_VERSION);
                        break;
                    default:
                        End(&room, ROOM_SERVER_BUSY);
                        break;
                }
            }
            break;
        case RoomPacket::RELAYING:
            if (room.state.stage == ROOM_REACHING_PLAYER) {
                DropAttempts(&room, nullptr);
                room.announce = true;
            }
            // A room with a browser player is relayed from its pairing: no
            // PEER comes, the server is the way to the other from the start.
            if (room.state.stage == ROOM_WAITING_FOR_PLAYER ||
                (room.state.stage == ROOM_REACHING_SERVER && !room.request.create)) {
                room.state.stage = ROOM_RELAYED;
                room.announce = true;
            }
            // A direct path already picked stays open to take what is on its
            // way; from now on this side sends through the server.
            if (room.state.stage == ROOM_REACHING_PLAYER || room.state.stage == ROOM_DIRECT) {
                room.state.stage = ROOM_RELAYED;
            }
            break;
        case RoomPacket::WATCHING:
            if (room.request.watch && room.state.stage == ROOM_REACHING_SERVER) {
                room.state.stage = ROOM_WATCHING;
                room.announce = true;
            }
            break;
        case RoomPacket::WATCHERS:
            if (room.state.stage == ROOM_WATCHING) {
                // To a watcher, the room closed.
                End(&room, ROOM_CLOSED);
            } else {
                room.state.watchers = decoded.watchers;
            }
            break;
        case RoomPacket::STOPPING:
            // A direct match no longer needs the server.
            if (room.state.stage != ROOM_DIRECT) {
                End(&room, ROOM_SERVER_STOPPING);
            }
            break;
        default:
            break;
    }
}

// A room link's ENet event; true and event set when it is one for the
// session (peer 0's).
bool HandleRoomEvent(NetLink* link, const ENetEvent& in, NetEvent* event) {
    Room& room = *link->room;
    ENetPeer* peer = in.peer;
    event->peer = 0;
    event->data = nullptr;
    event->size = 0;
    switch (in.type) {
        case ENET_EVENT_TYPE_CONNECT:
            if (peer == room.server) {
                enet_peer_timeout(peer, 0, SERVER_TIMEOUT, SERVER_TIMEOUT);
                SendRequest(link);
            } else if (Contains(room.attempts, peer) ||
                       (room.tag != 0 && room.state.stage != ROOM_DIRECT &&
                        room.state.stage != ROOM_RELAYED &&
                        in.data == (room.tag | static_cast<Uint32>(1 - room.side)))) {
                // A connection to the other player, either way (the other
                // side's may open before this side has the server's PEER).
                // The creator picks among them once this poll's events are
                // in (PickDirect); the joiner waits for the one it picked.
                room.opened.push_back(peer);
            } else {
                enet_peer_disconnect(peer, 0);
            }
            return false;
        case ENET_EVENT_TYPE_DISCONNECT:
            Remove(&room.attempts, peer);
            Remove(&room.opened, peer);
            if (peer == room.server) {
                room.server = nullptr;
                if (room.state.stage == ROOM_WATCHING) {
                    // After WATCHERS 0 this is the room closing, else a loss.
                    End(&room, ROOM_SERVER_LOST);
                }
                if (room.state.stage == ROOM_RELAYED || room.state.stage == ROOM_WATCHING) {
                    event->type = NetEvent::DISCONNECTED;
                    return true;
                }
                if (room.state.stage != ROOM_DIRECT) {
                    End(&room, ROOM_SERVER_LOST);
                }
            } else if (peer == room.match) {
                room.match = nullptr;
                if (room.state.stage == ROOM_DIRECT) {
                    event->type = NetEvent::DISCONNECTED;
                    return true;
                }
            }
            return false;
        case ENET_EVENT_TYPE_RECEIVE:
            break;
        case ENET_EVENT_TYPE_NONE:
            return false;
    }
    // Whatever is not given to the session is freed here.
    std::unique_ptr<ENetPacket, void (*)(ENetPacket*)> packet(in.packet, enet_packet_destroy);
    if (peer == room.match) {
        link->received = packet.release();
        event->type = NetEvent::RECEIVED;
        event->data = link->received->data;
        event->size = link->received->dataLength;
        return true;
    }
    RoomPacket decoded;
    if (!RoomPacket::Decode(packet->data, packet->dataLength, &decoded)) {
        return false;
    }
    if (peer == room.server) {
        if (decoded.kind == RoomPacket::STEPS && room.state.stage == ROOM_WATCHING) {
            link->received = packet.release();
            event->type = NetEvent::RECEIVED;
            event->data = link->received->data;
            event->size = link->received->dataLength;
            return true;
        }
        if (decoded.kind == RoomPacket::RELAY) {
            // Unreliable ones may overtake RELAYING, and the other side
            // may relay while this one still holds its direct path.
            if (room.state.stage != ROOM_RELAYED && room.state.stage != ROOM_DIRECT) {
                return false;
            }
            // The payload lies inside the packet, after its kind.
            link->received = packet.release();
            event->type = NetEvent::RECEIVED;
            event->data = link->received->data + 1;
            event->size = link->received->dataLength - 1;
            return true;
        }
        HandleServerPacket(link, decoded);
    } else if (decoded.kind == RoomPacket::DIRECT && room.side == 1 &&
               (room.state.stage == ROOM_REACHING_PLAYER ||
                room.state.stage == ROOM_REACHING_SERVER) &&
               (Contains(room.attempts, peer) || Contains(room.opened, peer))) {
        TakeDirect(&room, peer);
    }
    return false;
}

// The creator's pick among the connections that opened: its own attempt
// before one the joiner made.
void PickDirect(Room* room) {
    if (room->side != 0 || room->state.stage != ROOM_REACHING_PLAYER || room->opened.empty()) {
        return;
    }
    ENetPeer* pick = room->opened.front();
    for (ENetPeer* peer : room->opened) {
        if (Contains(room->attempts, peer)) {
            pick = peer;
            break;
        }
    }
    TakeDirect(room, pick);
    SendBare(pick, RoomPacket::DIRECT);
}

bool RoomPoll(NetLink* link, NetEvent* event) {
    Room& room = *link->room;
    if (room.state.stage == ROOM_REACHING_PLAYER && !room.relayAsked &&
        (!room.request.tryDirect || enet_time_get() - room.peerAt >= DIRECT_LIMIT)) {
        room.relayAsked = true;
        SendBare(room.server, RoomPacket::RELAY_ASK);
    }
    ENetEvent in;
    for (;;) {
        PickDirect(&room);
        if (room.announce) {
            room.announce = false;
            event->type = NetEvent::CONNECTED;
            event->peer = 0;
            event->data = nullptr;
            event->size = 0;
            return true;
        }
        if (enet_host_service(link->host, &in, 0) <= 0) {
            return false;
        }
        if (HandleRoomEvent(link, in, event)) {
            return true;
        }
    }
}

// Where the session's peer 0 is reached now: the direct connection, or the
// server when relayed.
ENetPeer* RoomPeer(NetLink* link) {
    const Room& room = *link->room;
    if (room.state.stage == ROOM_DIRECT) {
        return room.match;
    }
    return room.state.stage == ROOM_RELAYED ? room.server : nullptr;
}

}  // namespace

NetLink* NetOpenRoom(const std::string& server, Uint16 port, const NetRoomRequest& request,
                     NetFailure* failure) {
    // Bound now, so that the port offered to the other player is known
    // before the first packet leaves.
    ENetAddress any;
    any.host = ENET_HOST_ANY;
    any.port = 0;
    ENetPeer* peer = StartConnecting(server, port, &any, ROOM_PEERS, SERVER_TIMEOUT, failure);
    if (peer == nullptr) {
        return nullptr;
    }
    NetLink* link = MakeLink(peer->host);
    link->room.reset(new Room);
    Room& room = *link->room;
    room.request = request;
    room.side = request.create ? 0 : 1;
    room.server = peer;
    room.state.stage = ROOM_REACHING_SERVER;
    room.state.end = ROOM_OPEN;
    std::memset(room.state.code, 0, sizeof(room.state.code));
    room.state.watchers = 0;
    if (!request.create || request.watch) {
        std::strncpy(room.state.code, request.code.c_str(), sizeof(room.state.code) - 1);
        room.tag = TagOf(room.state.code);
    }
    return link;
}

void NetGetRoomState(NetLink* link, NetRoomState* state) {
    if (link->room != nullptr) {
        *state = link->room->state;
        return;
    }
    state->stage = ROOM_REACHING_SERVER;
    state->end = ROOM_OPEN;
    state->code[0] = '\0';
    state->watchers = 0;
}

void NetSendToServer(NetLink* link, const Uint8* data, size_t size) {
    if (link->room == nullptr || link->room->server == nullptr ||
        link->room->server->state != ENET_PEER_STATE_CONNECTED) {
        return;
    }
    ENetPacket* packet = enet_packet_create(data, size, ENET_PACKET_FLAG_RELIABLE);
    if (packet != nullptr && enet_peer_send(link->room->server, 1, packet) != 0) {
        enet_packet_destroy(packet);
    }
}

bool NetPoll(NetLink* link, NetEvent* event) {
    if (link->received != nullptr) {
        enet_packet_destroy(link->received);
        link->received = nullptr;
    }
    if (link->room != nullptr) {
        return RoomPoll(link, event);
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
    if (link->room != nullptr) {
        if (peer != 0) {
            return;
        }
        if (link->room->state.stage == ROOM_RELAYED) {
            RoomPacket packet;
            packet.kind = RoomPacket::RELAY;
            packet.payload = data;
            packet.payloadSize = size;
            SendRoomPacket(link->room->server, packet, reliable);
            return;
        }
    }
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
    if (target == nullptr) {
        return 0;
    }
    const bool relayed = link->room != nullptr && link->room->state.stage == ROOM_RELAYED;
    return relayed ? 2 * target->roundTripTime : target->roundTripTime;
}

bool NetAvailable() {
    return true;
}

bool NetRoomsAvailable() {
    return true;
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
