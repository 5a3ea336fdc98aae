// NetTransport in the browser, which has no UDP sockets: NetListen,
// NetConnect and the datagram sockets fail, and a room link is one WebSocket
// to the match server (path /room, subprotocol quellor-room), each binary
// message one RoomPacket. The browser offers no address of its own, so the
// server relays the whole match: CREATE or JOIN go with no candidates, and
// the link goes from waiting straight to ROOM_RELAYED at RELAYING.
//
// The socket's callbacks only queue what came (a bounded number of
// messages); NetPoll hands it out, so the session sees the same events in
// the same order as from the desktop's link. The server's round trip comes
// from an ECHO every second; a closed socket is the other player's
// DISCONNECTED once the match has a path, the server lost before.
#include <emscripten.h>
#include <emscripten/websocket.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "RoomPacket.h"
#include "platform/NetTransport.h"

namespace Platform {

namespace {

// Messages kept for NetPoll; more are dropped, as a full network would.
const size_t MAX_QUEUED = 1024;
// Bytes the browser may hold unsent before NetSend drops packets: a match
// sends a few kilobytes a second, so this is a socket that stalled.
const Uint64 MAX_UNSENT = 256 * 1024;
// How often the server's round trip is measured.
const double ECHO_INTERVAL = 1000.0;

// A close code for an orderly end.
const unsigned short CLOSE_NORMAL = 1000;

// The page's own scheme, for the socket's ("wss" on an https page, where a
// plain one would be refused).
EM_JS(int, PageIsSecure, (), { return location.protocol == 'https:' ? 1 : 0; });

}  // namespace

struct NetLink {
    EMSCRIPTEN_WEBSOCKET_T socket = 0;
    NetRoomRequest request;
    NetRoomState state;
    // Set by the socket's callbacks, taken up by NetPoll.
    bool opened = false;
    bool closed = false;
    std::deque<std::vector<Uint8>> incoming;
    // What NetPoll set out last (RECEIVED's data points into it).
    std::vector<Uint8> handedOut;
    // Whether the request went, and the events for peer 0 to come.
    bool requested = false;
    bool announce = false;
    bool lostAnnounced = false;
    // The server's mean round trip in milliseconds, once measured, and when
    // the last ECHO went.
    bool measured = false;
    double roundTrip = 0;
    double echoAt = 0;
    Uint64 bytesSent = 0;
};

namespace {

EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* user) {
    static_cast<NetLink*>(user)->opened = true;
    return EM_TRUE;
}

EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent*, void* user) {
    static_cast<NetLink*>(user)->closed = true;
    return EM_TRUE;
}

EM_BOOL OnError(int, const EmscriptenWebSocketErrorEvent*, void*) {
    // A close event follows every error.
    return EM_TRUE;
}

EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* event, void* user) {
    NetLink* link = static_cast<NetLink*>(user);
    // Text is none of the server's; whatever is larger than any packet is
    // refused below by Decode anyway.
    if (event->isText || event->numBytes == 0 || event->numBytes > RoomPacket::MAX_SIZE ||
        link->incoming.size() >= MAX_QUEUED) {
        return EM_TRUE;
    }
    link->incoming.emplace_back(event->data, event->data + event->numBytes);
    return EM_TRUE;
}

// What a WebSocket frame from this side costs on the wire: two bytes of
// header, the length's extension and the client's mask.
Uint64 FrameSize(size_t size) {
    return size + 2 + (size >= 126 ? 2 : 0) + 4;
}

void SendMessage(NetLink* link, const Uint8* data, size_t size) {
    if (!link->opened || link->closed) {
        return;
    }
    unsigned long long unsent = 0;
    if (emscripten_websocket_get_buffered_amount(link->socket, &unsent) !=
            EMSCRIPTEN_RESULT_SUCCESS ||
        unsent > MAX_UNSENT) {
        return;
    }
    if (emscripten_websocket_send_binary(link->socket, const_cast<Uint8*>(data),
                                         static_cast<uint32_t>(size)) ==
        EMSCRIPTEN_RESULT_SUCCESS) {
        link->bytesSent += FrameSize(size);
    }
}

void SendRoomPacket(NetLink* link, const RoomPacket& packet) {
    Uint8 buffer[RoomPacket::MAX_SIZE];
    const size_t size = packet.Encode(buffer, sizeof(buffer));
    if (size != 0) {
        SendMessage(link, buffer, size);
    }
}

void SendRequest(NetLink* link) {
    RoomPacket packet;
    packet.kind = link->request.watch    ? RoomPacket::WATCH
                  : link->request.create ? RoomPacket::CREATE
                                         : RoomPacket::JOIN;
    packet.protocol = link->request.protocol;
    packet.SetGameVersion(link->request.gameVersion.c_str());
    if (!link->request.create || link->request.watch) {
        packet.SetCode(link->request.code.c_str());
    }
    packet.candidateCount = 0;
    SendRoomPacket(link, packet);
}

// An ECHO's stamp counts tenths of a millisecond (wrapping): a round trip on one
// machine is well under one.
Uint32 StampOf(double now) {
    return static_cast<Uint32>(static_cast<Uint64>(now * 10));
}

void SendEcho(NetLink* link, double now) {
    RoomPacket echo;
    echo.kind = RoomPacket::ECHO;
    echo.stamp = StampOf(now);
    SendRoomPacket(link, echo);
    link->echoAt = now;
}

void TakeEchoed(NetLink* link, Uint32 stamp, double now) {
    const Uint32 tenths = StampOf(now) - stamp;
    // A stamp from the future or older than a minute is not one of ours.
    if (tenths > 600000) {
        return;
    }
    const double sample = tenths / 10.0;
    link->roundTrip = link->measured ? (3 * link->roundTrip + sample) / 4 : sample;
    link->measured = true;
}

void End(NetLink* link, NetRoomEnd end) {
    if (link->state.end == ROOM_OPEN) {
        link->state.end = end;
    }
}

void HandleServerPacket(NetLink* link, const RoomPacket& packet) {
    NetRoomState& state = link->state;
    switch (packet.kind) {
        case RoomPacket::CREATED:
            if (link->request.create && state.stage == ROOM_REACHING_SERVER) {
                std::memcpy(state.code, packet.code, sizeof(packet.code));
                state.stage = ROOM_WAITING_FOR_PLAYER;
            }
            break;
        case RoomPacket::PEER:
            // A server that offers a direct path: this side cannot take it.
            if (state.stage == ROOM_WAITING_FOR_PLAYER ||
                (state.stage == ROOM_REACHING_SERVER && !link->request.create)) {
                state.stage = ROOM_REACHING_PLAYER;
                RoomPacket ask;
                ask.kind = RoomPacket::RELAY_ASK;
                SendRoomPacket(link, ask);
            }
            break;
        case RoomPacket::RELAYING:
            if (state.stage == ROOM_WAITING_FOR_PLAYER || state.stage == ROOM_REACHING_PLAYER ||
                (state.stage == ROOM_REACHING_SERVER && !link->request.create)) {
                state.stage = ROOM_RELAYED;
                link->announce = true;
            }
            break;
        case RoomPacket::WATCHING:
            if (link->request.watch && state.stage == ROOM_REACHING_SERVER) {
                state.stage = ROOM_WATCHING;
                link->announce = true;
            }
            break;
        case RoomPacket::WATCHERS:
            if (state.stage == ROOM_WATCHING) {
                // To a watcher, the room closed.
                End(link, ROOM_CLOSED);
            } else {
                state.watchers = packet.watchers;
            }
            break;
        case RoomPacket::REFUSED:
            if (state.stage == ROOM_REACHING_SERVER) {
                switch (packet.reason) {
                    case RoomPacket::NO_SUCH_ROOM:
                        End(link, ROOM_NO_SUCH_ROOM);
                        break;
                    case RoomPacket::ROOM_FULL:
                        End(link, ROOM_IS_FULL);
                        break;
                    case RoomPacket::VERSION:
                        End(link, ROOM_OTHER_VERSION);
                        break;
                    default:
                        End(link, ROOM_SERVER_BUSY);
                        break;
                }
            }
            break;
        case RoomPacket::STOPPING:
            End(link, ROOM_SERVER_STOPPING);
            break;
        default:
            break;
    }
}

void SetEvent(NetEvent* event, NetEvent::Type type, const Uint8* data, size_t size) {
    event->type = type;
    event->peer = 0;
    event->data = data;
    event->size = size;
}

}  // namespace

NetLink* NetListen(Uint16, int, NetFailure* failure) {
    *failure = NET_UNAVAILABLE;
    return nullptr;
}

NetLink* NetConnect(const std::string&, Uint16, Uint32, NetFailure* failure) {
    *failure = NET_UNAVAILABLE;
    return nullptr;
}

NetLink* NetOpenRoom(const std::string& server, Uint16 port, const NetRoomRequest& request,
                     NetFailure* failure) {
    if (!emscripten_websocket_is_supported()) {
        *failure = NET_UNAVAILABLE;
        return nullptr;
    }
    // Anything else would make no URL (and the browser would throw).
    const char* const hostCharacters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_:";
    if (server.empty() || server.size() > 255 ||
        server.find_first_not_of(hostCharacters) != std::string::npos) {
        *failure = NET_UNKNOWN_HOST;
        return nullptr;
    }
    char url[300];
    const bool ipv6 = NetIsIpv6(server);
    std::snprintf(url, sizeof(url), "%s://%s%s%s:%u/room", PageIsSecure() ? "wss" : "ws",
                  ipv6 ? "[" : "", server.c_str(), ipv6 ? "]" : "", static_cast<unsigned>(port));
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    attributes.url = url;
    attributes.protocols = "quellor-room";
    attributes.createOnMainThread = EM_TRUE;
    const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
    if (socket <= 0) {
        *failure = NET_SOCKET_FAILED;
        return nullptr;
    }
    NetLink* link = new NetLink;
    link->socket = socket;
    link->request = request;
    link->state.stage = ROOM_REACHING_SERVER;
    link->state.end = ROOM_OPEN;
    link->state.watchers = 0;
    std::memset(link->state.code, 0, sizeof(link->state.code));
    if (!request.create || request.watch) {
        std::strncpy(link->state.code, request.code.c_str(), sizeof(link->state.code) - 1);
    }
    emscripten_websocket_set_onopen_callback(socket, link, OnOpen);
    emscripten_websocket_set_onclose_callback(socket, link, OnClose);
    emscripten_websocket_set_onerror_callback(socket, link, OnError);
    emscripten_websocket_set_onmessage_callback(socket, link, OnMessage);
    return link;
}

void NetGetRoomState(NetLink* link, NetRoomState* state) {
    *state = link->state;
}

bool NetPoll(NetLink* link, NetEvent* event) {
    link->handedOut.clear();
    const double now = emscripten_get_now();
    if (link->opened && !link->closed) {
        if (!link->requested) {
            link->requested = true;
            SendRequest(link);
        }
        // The server answers a player in a room.
        if (link->state.stage != ROOM_REACHING_SERVER && now - link->echoAt >= ECHO_INTERVAL) {
            SendEcho(link, now);
        }
    }
    for (;;) {
        if (link->announce) {
            link->announce = false;
            SetEvent(event, NetEvent::CONNECTED, nullptr, 0);
            return true;
        }
        if (link->incoming.empty()) {
            break;
        }
        link->handedOut.swap(link->incoming.front());
        link->incoming.pop_front();
        const std::vector<Uint8>& message = link->handedOut;
        RoomPacket packet;
        if (!RoomPacket::Decode(message.data(), message.size(), &packet)) {
            continue;
        }
        if (packet.kind == RoomPacket::ECHOED) {
            TakeEchoed(link, packet.stamp, now);
            continue;
        }
        if (packet.kind == RoomPacket::STEPS) {
            if (link->state.stage != ROOM_WATCHING) {
                continue;
            }
            // A watcher's steps: the whole packet, as the desktop's link gives it.
            SetEvent(event, NetEvent::RECEIVED, message.data(), message.size());
            return true;
        }
        if (packet.kind == RoomPacket::RELAY) {
            if (link->state.stage != ROOM_RELAYED) {
                continue;
            }
            // The match packet follows the kind's byte.
            SetEvent(event, NetEvent::RECEIVED, message.data() + 1, message.size() - 1);
            return true;
        }
        HandleServerPacket(link, packet);
    }
    // The socket's end, once everything that came before it is out.
    if (link->closed) {
        if (link->state.stage == ROOM_WATCHING) {
            // After WATCHERS 0 this is the room closing, else a loss.
            End(link, ROOM_SERVER_LOST);
        }
        if (link->state.stage == ROOM_RELAYED || link->state.stage == ROOM_WATCHING) {
            if (!link->lostAnnounced) {
                link->lostAnnounced = true;
                SetEvent(event, NetEvent::DISCONNECTED, nullptr, 0);
                return true;
            }
        } else {
            End(link, ROOM_SERVER_LOST);
        }
    }
    return false;
}

void NetSend(NetLink* link, int peer, const Uint8* data, size_t size, bool) {
    // TCP below: every packet arrives, in order, reliable or not.
    if (peer != 0 || link->state.stage != ROOM_RELAYED) {
        return;
    }
    RoomPacket packet;
    packet.kind = RoomPacket::RELAY;
    packet.payload = data;
    packet.payloadSize = size;
    SendRoomPacket(link, packet);
}

void NetSendToServer(NetLink* link, const Uint8* data, size_t size) {
    SendMessage(link, data, size);
}

bool NetAvailable() {
    return false;
}

bool NetRoomsAvailable() {
    return true;
}

// The browser sends what it is given at once.
void NetFlush(NetLink*) {}

void NetDrop(NetLink* link, int peer) {
    // What was sent before still goes out: the browser closes after it.
    if (peer == 0 && link->opened && !link->closed) {
        emscripten_websocket_close(link->socket, CLOSE_NORMAL, "");
    }
}

// The browser's socket says when it is closed; TCP decides how long that takes.
void NetSetTimeout(NetLink*, int, Uint32) {}

Uint32 NetRoundTrip(NetLink* link, int peer) {
    if (peer != 0 || link->state.stage != ROOM_RELAYED || !link->measured) {
        return 0;
    }
    // Rounded up: 0 means not measured yet.
    return static_cast<Uint32>(std::ceil(2 * link->roundTrip));
}

Uint64 NetBytesSent(NetLink* link) {
    return link->bytesSent;
}

void NetClose(NetLink* link) {
    if (link == nullptr) {
        return;
    }
    // Deleting the socket also drops its callbacks, which point at link.
    if (!link->closed) {
        emscripten_websocket_close(link->socket, CLOSE_NORMAL, "");
    }
    emscripten_websocket_delete(link->socket);
    delete link;
}

bool NetIsIpv6(const std::string& host) {
    return host.find(':') != std::string::npos;
}

struct NetDatagrams {};

NetDatagrams* NetDatagramOpen(Uint16, NetFailure* failure) {
    *failure = NET_UNAVAILABLE;
    return nullptr;
}

bool NetDatagramSend(NetDatagrams*, const std::string&, Uint16, const Uint8*, size_t) {
    return false;
}

size_t NetDatagramReceive(NetDatagrams*, Uint8*, size_t, std::string*, Uint16*) {
    return 0;
}

void NetDatagramClose(NetDatagrams*) {}

bool NetLocalAddresses(std::vector<std::string>* addresses) {
    addresses->clear();
    return false;
}

std::string NetMachineName() {
    return std::string();
}

}  // namespace Platform
