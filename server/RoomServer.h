// The match server's rooms and players, without sockets: a creator gets a
// room and its code, a joiner with the code is paired with it (PEER to both:
// the other's public address as seen here, then its local ones), either may
// ask for the relay, and then RELAY packets are carried between the two
// within each player's byte budget. A room with a WebSocket player (a slot
// from ServerLimits::maxConnections on) is relayed from its pairing: no PEER,
// RELAYING to both at once. A player in a room may ECHO to time its round
// trip to the server. Rooms close when nobody joined in time,
// or when both players left. Every packet is decoded and checked; malformed
// ones (and ones out of place) are counted and dropped, and too many close
// the connection. Paired rooms that fall silent close too.
//
// Nothing answers a stranger with more bytes than he sent: every answer to a
// request is at most RoomPacket::MIN_REQUEST_SIZE, the least a request holds.
//
// Players are connection slots (ServerLink). Rooms and players live in
// tables of fixed size made at construction; a relayed packet allocates
// nothing and finds its room through its player's slot (only a new room's
// code and a new address's rate limit take a table entry).
// Borrows link and stats, which must outlive it.
#pragma once

#include <SDL.h>

#include <vector>

#include "RateLimit.h"
#include "Relay.h"
#include "RoomCodes.h"
#include "RoomPacket.h"
#include "ServerLimits.h"
#include "ServerLink.h"
#include "ServerStats.h"

class RoomServer {
public:
    RoomServer(const ServerLimits& limits, ServerLink* link, ServerStats* stats,
               RoomCodes::RandomSource random = RoomCodes::SystemRandom);

    // A connection from host:port (host as a number, 127.0.0.1 = 0x7F000001)
    // took slot player.
    void Connected(int player, Uint32 host, Uint16 port, Uint32 now);
    void Disconnected(int player, Uint32 now);
    // One packet from player. For a RELAY to carry, returns the slot to send
    // the very same packet to (same channel and reliability), with its size
    // counted as queued towards that slot (Delivered tells when it is gone);
    // otherwise -1.
    int Received(int player, const Uint8* data, size_t size, Uint32 now);
    // ENet let go of a relayed packet of size bytes queued towards player.
    void Delivered(int player, size_t size);
    // Closes the rooms nobody joined in time and the idle connections; writes
    // the summary when due. Call it about once a second.
    void Tick(Uint32 now);
    // STOPPING to every connected player, lets them all go and closes every
    // room.
    void Stop(Uint32 now);

    int ConnectedPlayers() const { return playerCount; }
    int OpenRooms() const { return roomCount; }
    ServerStats::Now Counts() const;

private:
    enum RoomState { CLOSED, WAITING, PAIRED, RELAYING };
    struct Player {
        bool connected = false;
        bool leaving = false;
        RoomPacket::Candidate address = {0, 0};
        int room = -1;
        int side = 0;
        Uint32 lastRequest = 0;
        int malformed = 0;
        int localCount = 0;
        RoomPacket::Candidate locals[RoomPacket::MAX_CANDIDATES] = {};
        Relay relay;
        explicit Player(const ServerLimits& limits)
            : relay(limits.relayBytesPerSecond, limits.relayBurstBytes,
                    limits.maxQueuedRelayBytes) {}
    };
    struct Room {
        RoomState state = CLOSED;
        char code[RoomPacket::CODE_LENGTH + 1] = {};
        int players[2] = {-1, -1};
        Uint32 openedAt = 0;
        Uint16 protocol = 0;
        char gameVersion[RoomPacket::MAX_VERSION_LENGTH + 1] = {};
        Uint64 bytesRelayed = 0;
        // A player reported reaching the other directly.
        bool direct = false;
        // When the room was paired, or last carried a RELAY.
        Uint32 lastActivity = 0;
    };

    void Create(int player, const RoomPacket& packet, Uint32 now);
    void Join(int player, const RoomPacket& packet, Uint32 now);
    void AskRelay(int player, Uint32 now);
    void StartRelay(int room, Uint32 now);
    int Carry(int player, size_t size, Uint32 now);
    void Refuse(int player, RoomPacket::Reason reason);
    void SendPeer(int to, int about);
    void SendEmpty(int player, RoomPacket::Kind kind);
    void Send(int player, const RoomPacket& packet);
    void Misbehaved(int player);
    void Leave(int player);
    void Close(int room, const char* why, Uint32 now);
    void Drop(int player);
    ServerStats::Path PathOf(const Room& room) const;
    bool IsPlayer(int player) const;
    bool IsWebSlot(int player) const;

    ServerLimits limits;
    ServerLink* link;
    ServerStats* stats;
    RoomCodes codes;
    RateLimit creations;
    RateLimit joins;
    std::vector<Player> players;
    std::vector<Room> rooms;
    std::vector<int> freeRooms;
    int playerCount;
    int roomCount;
    Uint32 lastSummary;
    bool summaryStarted;
};
