// Every limit of quellor-server in one place, with its default. main.cpp
// sets some from the command line; RoomServer and EnetServer read them. The
// limits bound the server's memory: rooms, connections and relay queues are
// all fixed in number and size.
#pragma once

#include <SDL.h>

#include <cstddef>

struct ServerLimits {
    // Rooms open at once; a CREATE beyond is refused SERVER_FULL.
    int maxRooms = 1000;
    // Connections at once (ENet's peer limit, at most 4095): both players of
    // every room, and room for players between rooms.
    int maxConnections = 2 * 1000 + 256;
    // WebSocket players at once (browsers), in slots after ENet's.
    int maxWebConnections = 512;
    // Connections from one IPv4 address at once, counted apart on ENet and
    // on TCP (HTTP and WebSocket) (players behind one router,
    // or a carrier's NAT, share one).
    int maxPerAddress = 32;
    // Room creation per address: a burst, then so many a second (10 at once,
    // then 10 a minute).
    double createBurst = 10;
    double createPerSecond = 10.0 / 60;
    // Code tries (JOIN) per address, likewise (30, then 30 a minute: a
    // billion codes and at most a few thousand rooms leave a guesser some
    // 10,000 years per room found at that pace).
    double joinBurst = 30;
    double joinPerSecond = 30.0 / 60;
    // Addresses the rate limits remember; when full, the ones whose buckets
    // have filled again are forgotten, and if none has, the request is refused.
    size_t maxTrackedAddresses = 8192;
    // Each relayed player's bytes per second, and the burst above it. A match
    // sends some 25 packets of ~40 bytes a second: 1 KB/s.
    double relayBytesPerSecond = 16384;
    double relayBurstBytes = 32768;
    // Relayed bytes waiting in ENet's queue towards one player; beyond, the
    // packets are dropped (a player that stops taking them is going away).
    size_t maxQueuedRelayBytes = 16384;
    // Bytes waiting to go to one WebSocket connection (relayed or not); a
    // reader that lets more pile up is dropped.
    size_t maxWebQueuedBytes = 64 * 1024;
    // A TCP connection that has not become a WebSocket (or finished its HTTP
    // request) this long after it opened is closed, and so is a WebSocket
    // whose queue has not moved for webStallMs.
    Uint32 webHandshakeMs = 5000;
    Uint32 webStallMs = 10000;
    // A WebSocket player silent this long (no message, no pong) is gone.
    Uint32 webIdleMs = 30 * 1000;
    // A room nobody joined closes after this long.
    Uint32 waitForJoinMs = 10 * 60 * 1000;
    // A paired room whose players neither reported a direct path nor asked
    // for the relay this long after PEER, and a relayed room that carried
    // nothing this long, close: their players are gone or never meant to play.
    Uint32 pairedSilenceMs = 60 * 1000;
    // A connection in no room is closed after this long from its last request.
    Uint32 lobbyIdleMs = 30 * 1000;
    // A connection that sent this many malformed packets is closed.
    int maxMalformed = 16;
    // ENet's silence limits: a peer that acknowledges nothing for this long
    // is disconnected.
    Uint32 peerTimeoutMinMs = 5000;
    Uint32 peerTimeoutMaxMs = 10000;
    // Stopping: how long STOPPING may take to reach everyone.
    Uint32 stopWaitMs = 2000;
    // Watchers of one room at once; a WATCH beyond is refused ROOM_FULL.
    int maxWatchersPerRoom = 32;
    // Final steps a room keeps for its watchers, from step 0 (4 bytes each):
    // a 30-minute match at 25 steps a second. A room whose match goes on
    // longer takes no more watchers, and its watchers are let go once they
    // have every step it kept.
    Uint32 maxStoredSteps = 30 * 60 * 25;
    // STEPS queued towards a watcher are bounded by maxQueuedRelayBytes; the
    // rest waits in the room's store. A watcher whose queue stays full this
    // long is let go: its link cannot keep up with the match.
    Uint32 watcherStallMs = 20 * 1000;
    // The summary line's period.
    Uint32 summaryEveryMs = 60 * 1000;
};
