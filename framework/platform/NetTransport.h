// The network below a match: connections and packets over UDP, each
// platform its own way. The desktop (desktop/NetTransportEnet.cpp) uses
// ENet: reliable and unreliable sequenced packets, connection set-up, pings
// and time-outs. The browser has no UDP (web/NetTransportWeb.cpp): opening
// fails. A failure is a value; the words for it are the game's.
//
// A link is owned by whoever opened it and ends with NetClose. Peers are
// small numbers from 0, valid from their CONNECTED event to their
// DISCONNECTED one.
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
// The peer's mean round trip in milliseconds.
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
