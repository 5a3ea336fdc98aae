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
// Watchers: the room's creator sends the match's final steps (STEPS); the
// room keeps them from step 0, up to ServerLimits::maxStoredSteps. A WATCH
// with the code makes the connection a watcher (at most maxWatchersPerRoom a
// room): it gets the kept steps from 0, as fast as its queue empties, then the
// new ones as they come. Watchers send nothing, are not players, and a slow
// one never holds up anybody else: what it has not taken waits in the store,
// and it is let go when its queue stays full. The players hear the count
// (WATCHERS) whenever it changes.
//
// Nothing answers a stranger with more bytes than he sent: every answer to a
// request is at most RoomPacket::MIN_REQUEST_SIZE, the least a request holds.
// A watcher's steps are more, but only after its connection's handshake
// showed its address is its own, and paced by its acknowledgements.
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
    // ENet let go of a relayed packet (or a watcher's STEPS) of size bytes
    // queued towards player.
    void Delivered(int player, size_t size);
    // Sends watchers the kept steps their queues have room for. Call it after
    // each turn of the network's service.
    void FeedWatchers();
    // Whether some watcher has steps to take and is waiting for its queue.
    bool WatchersWaiting() const { return waitingWatchers > 0; }
    // Closes the rooms nobody joined in time and the idle connections; writes
    // the summary when due. Call it about once a second.
    void Tick(Uint32 now);
    // STOPPING to every connected player, lets them all go and closes every
    // room.
    void Stop(Uint32 now);

    int ConnectedPlayers() const { return playerCount; }
    int Watchers() const { return watcherCount; }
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
        // A watcher's room (not a player of it), or -1.
        int watching = -1;
        // A watcher: the next step to send it; whether its queue is full,
        // and since when.
        Uint32 nextStep = 0;
        bool stalled = false;
        Uint32 stalledSince = 0;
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
        // Side 0's and side 1's input of every final step from step 0.
        std::vector<Uint16> steps;
        // The store reached maxStoredSteps: no more are kept nor watchers
        // taken.
        bool storeFull = false;
        std::vector<int> watchers;
    };

    void Create(int player, const RoomPacket& packet, Uint32 now);
    // The room a JOIN or WATCH names, once its sender may ask (in no room,
    // within its rate of tries) and the code is a room's; -1 otherwise, the
    // sender refused or counted as misbehaving.
    int RequestedRoom(int player, const RoomPacket& packet, Uint32 now);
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
    void Watch(int player, const RoomPacket& packet, Uint32 now);
    void KeepSteps(int player, const RoomPacket& packet, Uint32 now);
    // Sends player (a watcher) what its queue has room for; false when it
    // was let go.
    void Feed(int player);
    void StopWatching(int player);
    void TellWatchers(const Room& room, int to);
    void DropWatchers(Room* room);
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
    int watcherCount;
    // Watchers whose queues are full while steps wait for them.
    int waitingWatchers;
    // The latest time given to Received or Tick.
    Uint32 lastNow;
    Uint32 lastSummary;
    bool summaryStarted;
};
