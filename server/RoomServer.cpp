/*
 * Turns the packets of connection slots into room changes, and answers through the ServerLink.
 * Received decodes and dispatches each packet, and returns the slot a relayed one must go on to. A
 * room starts out waiting, is paired by a join, may turn to relaying, and goes back to the free
 * list in Close. Players and rooms point at each other by index, so both ends have to change
 * together. The caller supplies the time: Tick applies the timeouts, and FeedWatchers resumes
 * watchers whose queues were full.
 */
#include "RoomServer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

RoomServer::RoomServer(const ServerLimits& limits, ServerLink* link, ServerStats* stats,
                       RoomCodes::RandomSource random)
    : limits(limits),
      link(link),
      stats(stats),
      codes(random),
      creations(limits.createBurst, limits.createPerSecond, limits.maxTrackedAddresses),
      joins(limits.joinBurst, limits.joinPerSecond, limits.maxTrackedAddresses),
      players(static_cast<size_t>(limits.maxConnections + limits.maxWebConnections),
              Player(limits)),
      rooms(static_cast<size_t>(limits.maxRooms)),
      playerCount(0),
      roomCount(0),
      watcherCount(0),
      waitingWatchers(0),
      lastNow(0),
      lastSummary(0),
      summaryStarted(false) {
    freeRooms.reserve(rooms.size());
    // Filled from the top down, as Create takes from the back: with three rooms the list is 2, 1,
    // 0 and room 0 goes first.
    for (int room = limits.maxRooms - 1; room >= 0; --room) {
        freeRooms.push_back(room);
    }
}

// Web slots follow ENet's in players: with maxConnections 100, slot 99 is ENet's and slot 100 the
// first web one.
bool RoomServer::IsWebSlot(int player) const {
    return player >= limits.maxConnections;
}

bool RoomServer::IsPlayer(int player) const {
    return player >= 0 && player < static_cast<int>(players.size()) && players[player].connected;
}

void RoomServer::Connected(int player, Uint32 host, Uint16 port, Uint32 now) {
    if (player < 0 || player >= static_cast<int>(players.size())) {
        return;
    }
    if (players[player].connected) {
        // The slot's last player was never reported gone: it is now.
        Disconnected(player, now);
    }
    // The watching fields are not set here: for a reused slot, StopWatching or DropWatchers has
    // already cleared them.
    Player& p = players[player];
    p.connected = true;
    p.leaving = false;
    p.address = {host, port};
    p.room = -1;
    p.side = 0;
    p.lastRequest = now;
    p.malformed = 0;
    p.localCount = 0;
    p.relay.Reset(now);
    ++playerCount;
}

void RoomServer::Disconnected(int player, Uint32 now) {
    if (!IsPlayer(player)) {
        return;
    }
    Player& p = players[player];
    // Leave clears p.room, so it is kept for the steps below; p.side survives and still tells
    // which player is the other.
    const int room = p.room;
    StopWatching(player);
    Leave(player);
    p.connected = false;
    --playerCount;
    if (room < 0) {
        return;
    }
    Room& r = rooms[room];
    const int other = r.players[1 - p.side];
    // A paired room whose other player is still here stays open with an empty side, since its
    // match may be running without the server.
    if (r.state == WAITING || other < 0) {
        Close(room, "left", now);
    } else if (r.state == RELAYING) {
        // A relayed match cannot go on without this player; the other's
        // link to it is this server.
        Drop(other);
    }
}

void RoomServer::Leave(int player) {
    Player& p = players[player];
    if (p.room >= 0) {
        rooms[p.room].players[p.side] = -1;
    }
    p.room = -1;
}

void RoomServer::Close(int room, const char* why, Uint32 now) {
    Room& r = rooms[room];
    // Stop calls this for every slot of rooms; without the check, a closed one would enter the
    // free list a second time.
    if (r.state == CLOSED) {
        return;
    }
    // Reported first, while the room still has its code, path and times; the reset below wipes
    // them.
    stats->RoomClosed(r.code, PathOf(r), (now - r.openedAt) / 1000, r.bytesRelayed, why);
    for (int side = 0; side < 2; ++side) {
        const int player = r.players[side];
        if (player >= 0) {
            // Cleared before the link reports the player gone, so that Disconnected does not act
            // on a room index that may by then belong to others.
            players[player].room = -1;
            Drop(player);
        }
    }
    DropWatchers(&r);
    codes.Release(r.code);
    r = Room();
    freeRooms.push_back(room);
    --roomCount;
}

// Asks the link once per connection. The player stays connected, and its slot taken, until the
// link reports Disconnected; meanwhile leaving keeps new requests out.
void RoomServer::Drop(int player) {
    Player& p = players[player];
    if (p.connected && !p.leaving) {
        p.leaving = true;
        link->Drop(player);
    }
}

// The state is looked at before the direct flag, so a room that went direct and later fell back to
// the relay counts as relayed.
ServerStats::Path RoomServer::PathOf(const Room& room) const {
    switch (room.state) {
        case WAITING:
        case CLOSED:
            return ServerStats::WAITING;
        case RELAYING:
            return ServerStats::RELAYED;
        case PAIRED:
            break;
    }
    return room.direct ? ServerStats::DIRECT : ServerStats::PAIRED;
}

// A result of 0 or more is the slot to pass the packet to, with its size already counted in that
// slot's queue. The caller owes a Delivered for it even when sending fails, or the queue would
// stay partly full for good. -1 means the packet goes no further.
int RoomServer::Received(int player, const Uint8* data, size_t size, Uint32 now) {
    // A creator being let go (its relayed match lost the other player) may
    // still hand over the last final steps, for its room's watchers.
    const bool lastSteps = size > 0 && data[0] == RoomPacket::STEPS;
    if (!IsPlayer(player) || (players[player].leaving && !lastSteps)) {
        return -1;
    }
    // Kept for Feed, which is also reached through FeedWatchers, where no time is passed in.
    lastNow = now;
    RoomPacket packet;
    if (!RoomPacket::Decode(data, size, &packet)) {
        Misbehaved(player);
        return -1;
    }
    Player& p = players[player];
    if (p.watching >= 0 && packet.kind != RoomPacket::ECHO) {
        // A watcher has nothing to say but its round-trip probes.
        Misbehaved(player);
        return -1;
    }
    switch (packet.kind) {
        case RoomPacket::WATCH:
            Watch(player, packet, now);
            return -1;
        case RoomPacket::STEPS:
            KeepSteps(player, packet, now);
            return -1;
        case RoomPacket::CREATE:
            Create(player, packet, now);
            return -1;
        case RoomPacket::JOIN:
            Join(player, packet, now);
            return -1;
        case RoomPacket::RELAY_ASK:
            AskRelay(player, now);
            return -1;
        case RoomPacket::RELAY:
            return Carry(player, size, now);
        case RoomPacket::ECHO:
            if (p.room >= 0 || p.watching >= 0) {
                // From the player's relay budget: probes cannot outrun a match.
                if (!p.relay.Spend(size, now)) {
                    return -1;
                }
                RoomPacket echoed;
                echoed.kind = RoomPacket::ECHOED;
                echoed.stamp = packet.stamp;
                Send(player, echoed);
            } else {
                Misbehaved(player);
            }
            return -1;
        case RoomPacket::DIRECT:
            if (p.room >= 0 && rooms[p.room].state == PAIRED) {
                // Both players may report the direct path, but the room is counted once.
                if (!rooms[p.room].direct) {
                    stats->WentDirect();
                }
                rooms[p.room].direct = true;
            } else if (p.room < 0) {
                Misbehaved(player);
            }
            return -1;
        default:
            // What only the server sends.
            Misbehaved(player);
            return -1;
    }
}

// The count lasts as long as the connection: with maxMalformed 3, two bad packets are forgiven and
// the third drops the player.
void RoomServer::Misbehaved(int player) {
    stats->Malformed();
    if (++players[player].malformed >= limits.maxMalformed) {
        Drop(player);
    }
}

void RoomServer::Create(int player, const RoomPacket& packet, Uint32 now) {
    Player& p = players[player];
    if (p.room >= 0) {
        Misbehaved(player);
        return;
    }
    p.lastRequest = now;
    // The rate limit comes before the look for a free room, so requests to a full server use up
    // the address's allowance too.
    if (!creations.Allow(p.address.host, now)) {
        Refuse(player, RoomPacket::TOO_MANY_REQUESTS);
        return;
    }
    if (freeRooms.empty()) {
        Refuse(player, RoomPacket::SERVER_FULL);
        return;
    }
    const int room = freeRooms.back();
    Room& r = rooms[room];
    if (!codes.Issue(room, r.code, sizeof(r.code))) {
        Refuse(player, RoomPacket::SERVER_FULL);
        return;
    }
    // Taken off the list after the code is issued, so a failed draw leaves the room free.
    freeRooms.pop_back();
    ++roomCount;
    // Steps, watchers and storeFull are not set here, as Close put a fresh Room in the slot.
    // lastActivity waits for Join, since Tick judges a waiting room by openedAt.
    r.state = WAITING;
    r.players[0] = player;
    r.players[1] = -1;
    r.openedAt = now;
    r.protocol = packet.protocol;
    std::copy(packet.gameVersion, packet.gameVersion + sizeof(r.gameVersion), r.gameVersion);
    r.bytesRelayed = 0;
    r.direct = false;
    p.room = room;
    p.side = 0;
    p.localCount = packet.candidateCount;
    std::copy(packet.candidates, packet.candidates + packet.candidateCount, p.locals);
    stats->RoomOpened(r.code);

    RoomPacket created;
    created.kind = RoomPacket::CREATED;
    std::copy(r.code, r.code + sizeof(r.code), created.code);
    Send(player, created);
}

// The common start of Join and Watch. It sends the refusal itself, so on -1 the caller just
// returns. The allowance is spent before the lookup, so wrong codes count against the address as
// much as right ones.
int RoomServer::RequestedRoom(int player, const RoomPacket& packet, Uint32 now) {
    Player& p = players[player];
    if (p.room >= 0) {
        Misbehaved(player);
        return -1;
    }
    p.lastRequest = now;
    if (!joins.Allow(p.address.host, now)) {
        Refuse(player, RoomPacket::TOO_MANY_REQUESTS);
        return -1;
    }
    const int room = codes.Find(packet.code);
    if (room < 0) {
        Refuse(player, RoomPacket::NO_SUCH_ROOM);
    }
    return room;
}

void RoomServer::Join(int player, const RoomPacket& packet, Uint32 now) {
    const int room = RequestedRoom(player, packet, now);
    if (room < 0) {
        return;
    }
    Player& p = players[player];
    Room& r = rooms[room];
    if (r.state != WAITING) {
        Refuse(player, RoomPacket::ROOM_FULL);
        return;
    }
    // A waiting room has its creator in players[0]: Disconnected closes the room as soon as the
    // creator is gone, so the index is valid here.
    if (players[r.players[0]].leaving) {
        // Its creator is being let go: the room is as good as closed.
        Refuse(player, RoomPacket::NO_SUCH_ROOM);
        return;
    }
    if (r.protocol != packet.protocol || std::strcmp(r.gameVersion, packet.gameVersion) != 0) {
        Refuse(player, RoomPacket::VERSION);
        return;
    }
    r.state = PAIRED;
    r.players[1] = player;
    // The silence timeout starts from the pairing, not from when the room was opened.
    r.lastActivity = now;
    p.room = room;
    p.side = 1;
    p.localCount = packet.candidateCount;
    std::copy(packet.candidates, packet.candidates + packet.candidateCount, p.locals);
    stats->Paired();
    if (IsWebSlot(player) || IsWebSlot(r.players[0])) {
        // A browser has no UDP path to offer or take: the server carries
        // the match from the start, and neither side waits for a PEER.
        StartRelay(room, now);
        return;
    }
    SendPeer(player, r.players[0]);
    SendPeer(r.players[0], player);
}

void RoomServer::AskRelay(int player, Uint32 now) {
    Player& p = players[player];
    // What gets past both checks is a paired room, including one that already went direct: it may
    // still fall back to the relay.
    if (p.room < 0 || rooms[p.room].state == WAITING) {
        Misbehaved(player);
        return;
    }
    Room& r = rooms[p.room];
    if (r.state == RELAYING) {
        // Both asked at about the same time: the first ask told both already.
        return;
    }
    StartRelay(p.room, now);
}

void RoomServer::StartRelay(int room, Uint32 now) {
    Room& r = rooms[room];
    r.state = RELAYING;
    r.lastActivity = now;
    stats->WentRelayed();
    for (int side = 0; side < 2; ++side) {
        // A paired room can outlast one of its players, so a side may be empty when the other asks
        // for the relay.
        if (r.players[side] >= 0) {
            SendEmpty(r.players[side], RoomPacket::RELAYING);
        }
    }
}

int RoomServer::Carry(int player, size_t size, Uint32 now) {
    Player& p = players[player];
    if (p.room < 0 || rooms[p.room].state != RELAYING) {
        Misbehaved(player);
        return -1;
    }
    Room& r = rooms[p.room];
    const int other = r.players[1 - p.side];
    // Room in the receiver's queue is reserved before the sender's budget is charged, so a full
    // queue costs the sender nothing; if the budget then refuses, the reservation is undone. With
    // a limit of 1000 bytes and 900 queued, a packet of 200 is dropped. Such drops do not count as
    // misbehaviour.
    if (other < 0 || players[other].leaving || !players[other].relay.Enqueue(size)) {
        return -1;
    }
    if (!p.relay.Spend(size, now)) {
        players[other].relay.Dequeued(size);
        return -1;
    }
    r.bytesRelayed += size;
    r.lastActivity = now;
    stats->Relayed(size);
    return other;
}

// Does not ask whether the player is connected: packets of the slot's last player may be freed
// after it left, and their bytes must still come off.
void RoomServer::Delivered(int player, size_t size) {
    if (player >= 0 && player < static_cast<int>(players.size())) {
        players[player].relay.Dequeued(size);
    }
}

void RoomServer::Watch(int player, const RoomPacket& packet, Uint32 now) {
    const int room = RequestedRoom(player, packet, now);
    if (room < 0) {
        return;
    }
    Player& p = players[player];
    Room& r = rooms[room];
    // The final steps come from the creator alone, so a room without one has nothing more to show.
    if (r.players[0] < 0 || players[r.players[0]].leaving) {
        Refuse(player, RoomPacket::NO_SUCH_ROOM);
        return;
    }
    if (r.protocol != packet.protocol || std::strcmp(r.gameVersion, packet.gameVersion) != 0) {
        Refuse(player, RoomPacket::VERSION);
        return;
    }
    if (r.storeFull || static_cast<int>(r.watchers.size()) >= limits.maxWatchersPerRoom) {
        Refuse(player, RoomPacket::ROOM_FULL);
        return;
    }
    if (r.watchers.empty()) {
        r.watchers.reserve(static_cast<size_t>(limits.maxWatchersPerRoom));
    }
    r.watchers.push_back(player);
    ++watcherCount;
    p.watching = room;
    // A late watcher starts from the first step and catches up through Feed.
    p.nextStep = 0;
    p.stalled = false;
    // Sent before Feed queues anything, so the watcher hears it was accepted ahead of its first
    // steps.
    SendEmpty(player, RoomPacket::WATCHING);
    for (int side = 0; side < 2; ++side) {
        TellWatchers(r, r.players[side]);
    }
    Feed(player);
}

void RoomServer::KeepSteps(int player, const RoomPacket& packet, Uint32 now) {
    Player& p = players[player];
    if (p.room < 0 || p.side != 0 || rooms[p.room].state == WAITING) {
        // Only the creator of a paired room has final steps to give.
        Misbehaved(player);
        return;
    }
    Room& r = rooms[p.room];
    // Each step takes two entries in r.steps, one per side of packet.steps, so the kept count is
    // also the number of the next step wanted.
    const Uint32 kept = static_cast<Uint32>(r.steps.size() / 2);
    // Starting beyond the next step would leave a hole, while an overlap is fine: with 100 kept, a
    // packet of steps 98 to 102 has its first two skipped and adds 100, 101 and 102.
    if (packet.firstStep > kept) {
        Misbehaved(player);
        return;
    }
    if (r.storeFull) {
        return;
    }
    // Final steps count as activity, so they hold off the silence timeout as relayed packets do.
    r.lastActivity = now;
    for (int i = 0; i < packet.stepCount; ++i) {
        const Uint32 step = packet.firstStep + static_cast<Uint32>(i);
        if (step < kept) {
            continue;
        }
        if (step >= limits.maxStoredSteps) {
            r.storeFull = true;
            char line[96];
            std::snprintf(line, sizeof(line), "room %s kept %u steps: it takes no more watchers",
                          r.code, static_cast<unsigned>(limits.maxStoredSteps));
            stats->Line(line);
            break;
        }
        r.steps.push_back(packet.steps[i][0]);
        r.steps.push_back(packet.steps[i][1]);
    }
    // Feed may let a watcher go, which takes it out of the list.
    const std::vector<int> watchers = r.watchers;
    for (int watcher : watchers) {
        Feed(watcher);
    }
}

// Sends a watcher what it lacks, in packets of at most MAX_STEPS, until it has every kept step or
// its queue is full. nextStep moves on after a packet is handed over, so the next call resumes
// where this one stopped.
void RoomServer::Feed(int player) {
    Player& p = players[player];
    if (p.watching < 0 || p.leaving) {
        return;
    }
    const Room& r = rooms[p.watching];
    const Uint32 kept = static_cast<Uint32>(r.steps.size() / 2);
    bool full = false;
    while (p.nextStep < kept) {
        RoomPacket packet;
        packet.kind = RoomPacket::STEPS;
        packet.firstStep = p.nextStep;
        packet.stepCount = static_cast<int>(
            std::min<Uint32>(kept - p.nextStep, static_cast<Uint32>(RoomPacket::MAX_STEPS)));
        // Has to equal the length Encode produces, because the link gives back the length it sent:
        // two steps make 6 + 4 * 2 = 14 bytes. If the two differed, the queue count would drift.
        const size_t size = 6 + 4 * static_cast<size_t>(packet.stepCount);
        if (!p.relay.Enqueue(size)) {
            full = true;
            break;
        }
        for (int i = 0; i < packet.stepCount; ++i) {
            packet.steps[i][0] = r.steps[2 * (p.nextStep + static_cast<Uint32>(i))];
            packet.steps[i][1] = r.steps[2 * (p.nextStep + static_cast<Uint32>(i)) + 1];
        }
        Uint8 buffer[RoomPacket::MAX_SIZE];
        link->SendCounted(player, buffer, packet.Encode(buffer, sizeof(buffer)));
        p.nextStep += static_cast<Uint32>(packet.stepCount);
    }
    // Acting on changes alone keeps waitingWatchers equal to the number of stalled players, and
    // lets stalledSince mark when the stall began.
    if (full != p.stalled) {
        p.stalled = full;
        p.stalledSince = lastNow;
        waitingWatchers += full ? 1 : -1;
    }
    if (!full && r.storeFull) {
        // Every kept step is on its way and no more come.
        RoomPacket closed;
        closed.kind = RoomPacket::WATCHERS;
        Send(player, closed);
        // Undone before the drop, so the players hear the lower count and the later Disconnected
        // finds no watching left to undo.
        StopWatching(player);
        Drop(player);
    }
}

void RoomServer::FeedWatchers() {
    // The server loop calls this every turn, so the count spares it a scan of all slots when
    // nobody is stalled.
    if (waitingWatchers == 0) {
        return;
    }
    for (size_t player = 0; player < players.size(); ++player) {
        if (players[player].stalled) {
            Feed(static_cast<int>(player));
        }
    }
}

void RoomServer::StopWatching(int player) {
    Player& p = players[player];
    if (p.watching < 0) {
        return;
    }
    Room& r = rooms[p.watching];
    // A player with watching set is in that room's list, so find succeeds; erasing at end() would
    // be undefined. Code that changes one must change the other.
    r.watchers.erase(std::find(r.watchers.begin(), r.watchers.end(), player));
    --watcherCount;
    if (p.stalled) {
        --waitingWatchers;
        p.stalled = false;
    }
    p.watching = -1;
    for (int side = 0; side < 2; ++side) {
        TellWatchers(r, r.players[side]);
    }
}

// Takes -1 for an empty side, so callers can pass r.players[side] unchecked.
void RoomServer::TellWatchers(const Room& room, int to) {
    if (to < 0 || players[to].leaving) {
        return;
    }
    RoomPacket packet;
    packet.kind = RoomPacket::WATCHERS;
    packet.watchers = static_cast<Uint16>(room.watchers.size());
    Send(to, packet);
}

void RoomServer::DropWatchers(Room* room) {
    // The room closes: its watchers hear so (WATCHERS 0) after the steps
    // already queued to them, and go.
    const std::vector<int> watchers = room->watchers;
    RoomPacket closed;
    closed.kind = RoomPacket::WATCHERS;
    for (int watcher : watchers) {
        Send(watcher, closed);
        Player& p = players[watcher];
        if (p.stalled) {
            --waitingWatchers;
            p.stalled = false;
        }
        // Does StopWatching's bookkeeping without erasing from the list one by one. With watching
        // at -1, the later Disconnected leaves the room alone, which may by then have been opened
        // again.
        p.watching = -1;
        --watcherCount;
        Drop(watcher);
    }
    room->watchers.clear();
}

void RoomServer::Refuse(int player, RoomPacket::Reason reason) {
    RoomPacket refused;
    refused.kind = RoomPacket::REFUSED;
    refused.reason = reason;
    Send(player, refused);
}

void RoomServer::SendPeer(int to, int about) {
    const Player& a = players[about];
    RoomPacket peer;
    peer.kind = RoomPacket::PEER;
    // The address the server saw comes first, then those the player named itself. The candidates
    // array therefore needs space for one more than localCount.
    peer.candidates[0] = a.address;
    std::copy(a.locals, a.locals + a.localCount, peer.candidates + 1);
    peer.candidateCount = 1 + a.localCount;
    Send(to, peer);
}

void RoomServer::SendEmpty(int player, RoomPacket::Kind kind) {
    RoomPacket packet;
    packet.kind = kind;
    Send(player, packet);
}

void RoomServer::Send(int player, const RoomPacket& packet) {
    Uint8 buffer[RoomPacket::MIN_REQUEST_SIZE];
    const size_t size = packet.Encode(buffer, sizeof(buffer));
    if (size > 0) {
        // Replies go out reliably and are not counted in the player's queue, unlike the steps Feed
        // sends. Nothing is sent if Encode returns 0.
        link->Send(player, buffer, size, true);
    }
}

void RoomServer::Tick(Uint32 now) {
    lastNow = now;
    for (size_t room = 0; room < rooms.size(); ++room) {
        const Room& r = rooms[room];
        // A direct room has no silence timeout, because its match need not pass through the
        // server. A paired one that has not gone direct, or a relaying one, must show activity.
        if (r.state == WAITING && now - r.openedAt >= limits.waitForJoinMs) {
            Close(static_cast<int>(room), "nobody joined in time", now);
        } else if (((r.state == PAIRED && !r.direct) || r.state == RELAYING) &&
                   now - r.lastActivity >= limits.pairedSilenceMs) {
            Close(static_cast<int>(room), "silent", now);
        }
    }
    for (size_t player = 0; player < players.size(); ++player) {
        const Player& p = players[player];
        // Idle means in no room and watching none. Attempts to create, join or watch restart the
        // time, even when refused for the rate or a wrong code.
        if (p.connected && p.room < 0 && p.watching < 0 &&
            now - p.lastRequest >= limits.lobbyIdleMs) {
            Drop(static_cast<int>(player));
        } else if (p.watching >= 0 && p.stalled && now - p.stalledSince >= limits.watcherStallMs) {
            StopWatching(static_cast<int>(player));
            Drop(static_cast<int>(player));
        }
    }
    // The first tick just marks the start, so the first summary covers a full period.
    if (!summaryStarted) {
        summaryStarted = true;
        lastSummary = now;
    } else if (now - lastSummary >= limits.summaryEveryMs) {
        stats->Summary(Counts(), now - lastSummary);
        lastSummary = now;
    }
}

void RoomServer::Stop(Uint32 now) {
    for (size_t player = 0; player < players.size(); ++player) {
        if (players[player].connected) {
            // STOPPING has to go before Drop, as ENet takes no new packets for a peer that is
            // disconnecting. The players are then marked leaving, so the closes below do not ask
            // the link to drop them again.
            SendEmpty(static_cast<int>(player), RoomPacket::STOPPING);
            Drop(static_cast<int>(player));
        }
    }
    for (size_t room = 0; room < rooms.size(); ++room) {
        Close(static_cast<int>(room), "server stopping", now);
    }
}

ServerStats::Now RoomServer::Counts() const {
    // A paired room that has not gone direct shows in the total alone, so the separate counts may
    // add up to less than roomCount.
    ServerStats::Now counts = {roomCount, 0, 0, 0, playerCount};
    for (const Room& r : rooms) {
        if (r.state == WAITING) {
            ++counts.waiting;
        } else if (r.state == RELAYING) {
            ++counts.relayed;
        } else if (r.state == PAIRED && r.direct) {
            ++counts.direct;
        }
    }
    return counts;
}
