// The network below a match: connections and packets over UDP, each
// platform its own way. The desktop (desktop/NetTransportEnet.cpp) uses
// ENet: reliable and unreliable sequenced packets, connection set-up, pings
// and time-outs. The browser has no UDP (web/NetTransportWeb.cpp): there
// NetListen and NetConnect fail, and a room link is a WebSocket to the match
// server, which relays the whole match. A failure is a value; the words for
// it are the game's.
//
// A link is owned by whoever opened it and ends with NetClose. Peers are
// small numbers from 0, valid from their CONNECTED event to their
// DISCONNECTED one.
//
// A room link (NetOpenRoom) meets the other player through a match server:
// one UDP socket talks to the server and then to the other player, first
// directly (every address the server passed on is tried at once), through
// the server's relay when no direct path opens within a few seconds. The
// other player is peer 0 of the link, with its CONNECTED event once a path
// is found, whichever it is; NetGetRoomState tells the rest.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <string>
#include <vector>

namespace Platform {

struct NetLink;

// Why a link could not be opened.
enum NetFailure {
    NET_OK,
    NET_LIBRARY_FAILED,
    NET_PORT_IN_USE,
    NET_UNKNOWN_HOST,
    NET_SOCKET_FAILED,
    NET_UNAVAILABLE,
    // An IPv6 address: the network below reaches IPv4 only.
    NET_NO_IPV6
};

struct NetEvent {
    enum Type { CONNECTED, RECEIVED, DISCONNECTED };
    Type type;
    int peer;
    // RECEIVED: the packet, valid until the next NetPoll or NetClose.
    const Uint8* data;
    size_t size;
};

// Listens on port on every interface for up to maxPeers machines at once.
// Null and why in failure when the port cannot be had.
NetLink* NetListen(Uint16 port, int maxPeers, NetFailure* failure);
// Starts connecting to host (a name or an IPv4 address) at port; the CONNECTED
// event, or DISCONNECTED for peer 0 when nobody answers within timeoutMs,
// follows from NetPoll. Null and why in failure when the name is unknown or
// no socket can be opened.
NetLink* NetConnect(const std::string& host, Uint16 port, Uint32 timeoutMs, NetFailure* failure);
// What a room link asks the server for.
struct NetRoomRequest {
    // Creates a room (this side becomes its first player), or joins the one
    // with code (6 characters from the server's alphabet, in capitals).
    bool create = true;
    std::string code;
    // This side's versions; the server refuses a joiner whose protocol is
    // not the creator's.
    Uint16 protocol = 0;
    std::string gameVersion;
    // Watches the room with code instead of playing in it: the server's
    // WATCHING gives peer 0's CONNECTED event, and each STEPS it sends comes
    // as a RECEIVED event holding the whole RoomPacket. Nothing is sent to
    // peer 0.
    bool watch = false;
    // False skips the direct attempt and asks for the relay at once: a test
    // and diagnostic switch.
    bool tryDirect = true;
};

// Where a room link stands.
enum NetRoomStage {
    ROOM_REACHING_SERVER,
    ROOM_WAITING_FOR_PLAYER,
    ROOM_REACHING_PLAYER,
    ROOM_DIRECT,
    ROOM_RELAYED,
    // A watcher taken by the server.
    ROOM_WATCHING
};
// Why a room link gave up; ROOM_OPEN while it has not.
enum NetRoomEnd {
    ROOM_OPEN,
    ROOM_NO_SUCH_ROOM,
    ROOM_IS_FULL,
    ROOM_SERVER_BUSY,
    ROOM_OTHER_VERSION,
    ROOM_SERVER_LOST,
    ROOM_SERVER_STOPPING,
    // A watcher's room closed: its match is over.
    ROOM_CLOSED
};
struct NetRoomState {
    NetRoomStage stage;
    NetRoomEnd end;
    // The room's code, null-terminated; empty until the server made it.
    char code[8];
    // A player's: how many watch the match, as the server last said.
    int watchers;
};

// Opens a room link: one socket on a free port of every interface, which
// connects to the match server at server (a name or an IPv4 address) and
// port and asks it for the room. Null and why in failure as for NetConnect.
NetLink* NetOpenRoom(const std::string& server, Uint16 port, const NetRoomRequest& request,
                     NetFailure* failure);
// Where a room link stands, as of the last NetPoll. A link that did not
// come from NetOpenRoom stays ROOM_REACHING_SERVER.
void NetGetRoomState(NetLink* link, NetRoomState* state);

// Queues a room packet (its wire form) reliably to a room link's match
// server: the creator's final steps. Nothing when the link has no server.
void NetSendToServer(NetLink* link, const Uint8* data, size_t size);

// Whether this platform has a network to play on (false in the browser,
// where NetListen, NetConnect and the datagram sockets fail with
// NET_UNAVAILABLE).
bool NetAvailable();
// Whether NetOpenRoom can reach a match server here (also in the browser).
bool NetRoomsAvailable();

// The next event, without waiting; false when there is none.
bool NetPoll(NetLink* link, NetEvent* event);
// Queues a packet for the peer (sent at the next NetPoll or NetFlush).
// Unreliable packets may be lost but never arrive out of order.
void NetSend(NetLink* link, int peer, const Uint8* data, size_t size, bool reliable);
void NetFlush(NetLink* link);
// Asks the peer to disconnect once the packets queued for it are sent.
void NetDrop(NetLink* link, int peer);
// Sets how long a peer may stay silent before it counts as gone.
void NetSetTimeout(NetLink* link, int peer, Uint32 timeoutMs);
// The peer's mean round trip in milliseconds. A room link's relayed peer 0:
// twice the round trip to the server.
Uint32 NetRoundTrip(NetLink* link, int peer);
// Bytes this link has sent, headers of the network library included.
Uint64 NetBytesSent(NetLink* link);
// Disconnects every peer at once, telling them so, and frees the link.
void NetClose(NetLink* link);

// Whether host is an IPv6 address literal (it holds a colon).
bool NetIsIpv6(const std::string& host);

// A UDP socket of its own for single datagrams, owned by whoever opened it
// and freed by NetDatagramClose.
struct NetDatagrams;

// Opens a socket on port (0: any free one) on every interface, that may
// send to broadcast addresses and shares its port with other programs (so
// that several games on one machine each hear a broadcast). Null and why in
// failure when none can be opened.
NetDatagrams* NetDatagramOpen(Uint16 port, NetFailure* failure);
// Sends one datagram to the IPv4 address (dotted) at port; false when it
// could not be sent.
bool NetDatagramSend(NetDatagrams* socket, const std::string& address, Uint16 port,
                     const Uint8* data, size_t size);
// The next datagram that has arrived, without waiting: its size, or 0 when
// none is waiting; the sender's dotted address and port in from and fromPort.
// A datagram longer than capacity is dropped.
size_t NetDatagramReceive(NetDatagrams* socket, Uint8* buffer, size_t capacity, std::string* from,
                          Uint16* fromPort);
void NetDatagramClose(NetDatagrams* socket);

// This machine's IPv4 addresses other than the loopback, dotted, each once.
// False (and an empty list) where the platform cannot list them.
bool NetLocalAddresses(std::vector<std::string>* addresses);
// This machine's name; empty when unknown.
std::string NetMachineName();

}  // namespace Platform
