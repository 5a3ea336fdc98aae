// The match server's TCP side: one libwebsockets context on a port of every
// IPv4 address that takes WebSocket players on /room (subprotocol
// quellor-room; each binary message one RoomPacket) and, when given a
// folder, serves the browser build's static site from it.
//
// A WebSocket player is a RoomServer slot like an ENet one, numbered after
// ENet's (ServerLimits::maxConnections on). Its messages go to RoomServer;
// relayed ones go on to the other player, through EnetServer::Relay when
// that one is on ENet. What is sent to a WebSocket waits in a queue of its
// own, bounded (maxWebQueuedBytes; a connection whose queue overflows or
// stops moving is closed), and relayed bytes are reported to RoomServer as
// delivered once libwebsockets took them.
//
// Serviced without waiting from EnetServer's loop (Service), never from a
// thread. Owns the libwebsockets context and every connection's queue;
// borrows the RoomServer and EnetServer given to Attach.
#pragma once

#include <SDL.h>

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "ServerLimits.h"

class EnetServer;
class RoomServer;
struct lws;
struct lws_context;
struct lws_vhost;

class WebServer {
public:
    explicit WebServer(const ServerLimits& limits);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Listens on TCP port (0: a free one) of every IPv4 address; site is the
    // folder of the static site, or empty for none. False when the port
    // cannot be had or site is no folder.
    bool Open(Uint16 port, const std::string& site);
    Uint16 Port() const;
    // Where players' events and relayed packets go.
    void Attach(RoomServer* rooms, EnetServer* enet);
    // Handles what is pending on every connection, without waiting.
    void Service();
    // Closes the connections whose queue stopped moving. About once a second.
    void Tick(Uint32 now);
    void Close();

    // player is RoomServer's slot number (maxConnections and up).
    void Send(int player, const Uint8* data, size_t size);
    // A relayed packet, counted by RoomServer until Delivered.
    void Relay(int player, const Uint8* data, size_t size);
    void Drop(int player);

private:
    // libwebsockets' callbacks (WebServer.cpp), which call the Handle ones.
    friend struct WebCallbacks;

    struct Message {
        // LWS_PRE bytes of room for the frame's header, then the packet.
        std::vector<Uint8> bytes;
        bool relayed;
    };
    struct Connection {
        lws* wsi = nullptr;
        std::deque<Message> queue;
        size_t queued = 0;
        // When the queue last moved, or last became non-empty.
        Uint32 lastProgress = 0;
        bool closing = false;
        bool killed = false;
        // The message being received, in fragments.
        std::vector<Uint8> incoming;
        bool incomingText = false;
        bool incomingTooLarge = false;
    };
    struct TcpPeer {
        Uint32 host;
        Uint16 port;
    };

    int HandleHttp(lws* wsi, int reason, void* in, size_t len);
    int HandleRoom(lws* wsi, int reason, int* slot, void* in, size_t len);
    bool AcceptTcp(int fd);
    int ServeFile(lws* wsi, const char* uri);
    bool Established(lws* wsi, int* slot);
    void Closed(int slot);
    int Receive(int slot, const Uint8* data, size_t len);
    int Write(int slot);
    void Enqueue(int slot, const Uint8* data, size_t size, bool relayed);
    void Kill(int slot);
    int SlotOf(int player) const;

    ServerLimits limits;
    lws_context* context;
    lws_vhost* vhost;
    std::string site;
    RoomServer* rooms;
    EnetServer* enet;
    std::vector<Connection> connections;
    std::vector<int> freeSlots;
    // Open TCP connections by socket, for the per-address limit.
    std::unordered_map<int, TcpPeer> tcpPeers;
};
