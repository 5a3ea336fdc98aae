// One message between a game and the match server (quellor-server), and its
// wire form. Like NetPacket, whatever arrives goes through Decode, which
// checks every field (kind, exact size, version text, room code characters,
// candidate counts and addresses, reasons, padding) and refuses anything
// else; Encode writes nothing Decode would refuse.
//
// Wire form: the kind's byte first, then its fields in big-endian order,
// nothing after them. A candidate is an IPv4 address (4) and a port (2).
//   CREATE   protocol (2), version length (1), version (1 to 15 printable
//            ASCII bytes), candidate count (1, 0 to MAX_CANDIDATES), candidates
//   JOIN     protocol (2), version length (1), version, code (6), candidate
//            count (1, 0 to MAX_CANDIDATES), candidates
//   CREATED  code (6)
//   PEER     candidate count (1, 1 to MAX_PEER_CANDIDATES), candidates: the
//            other side's public address as the server saw it, then its own
//   REFUSED  reason (1)
//   RELAY    payload (1 to NetPacket::MAX_SIZE bytes): a match packet
//   RELAY_ASK, RELAYING, DIRECT, STOPPING, WATCHING: nothing
//   ECHO     stamp (4): a player's or watcher's round-trip probe to the server
//   ECHOED   stamp (4): the ECHO's stamp back
//   WATCH    protocol (2), version length (1), version, code (6): a watcher
//            asks to follow that room's match
//   STEPS    first step (4), count (1, 1 to MAX_STEPS), then per step side
//            0's input (2) and side 1's (2): a run of final steps, from the
//            room's creator to the server and from the server to watchers
//   WATCHERS count (2): how many watch, to the room's two players; to a
//            watcher, 0 says the room closed and no steps follow
// CREATE, JOIN and WATCH are zero-padded up to MIN_REQUEST_SIZE: the server never
// answers a stranger with more bytes than he sent (its largest answer to
// either is a PEER of MAX_PEER_CANDIDATES), so it cannot be used to amplify
// a forged flood. Encode pads; Decode insists on exactly that size and on
// zero padding.
//
// Room codes are CODE_LENGTH characters of CODE_ALPHABET, upper case on the
// wire; SetCode takes what a player typed in either case.
#pragma once

#include <SDL.h>

#include <cstddef>

#include "NetPacket.h"

class RoomPacket {
public:
    enum Kind : Uint8 {
        CREATE = 20,
        JOIN = 21,
        CREATED = 22,
        PEER = 23,
        REFUSED = 24,
        RELAY_ASK = 25,
        RELAYING = 26,
        RELAY = 27,
        DIRECT = 28,
        STOPPING = 29,
        ECHO = 30,
        ECHOED = 31,
        WATCH = 32,
        WATCHING = 33,
        STEPS = 34,
        WATCHERS = 35
    };
    // Why the server turned a request away; NO_REASON outside REFUSED.
    enum Reason : Uint8 {
        NO_REASON = 0,
        NO_SUCH_ROOM = 1,
        ROOM_FULL = 2,
        TOO_MANY_REQUESTS = 3,
        SERVER_FULL = 4,
        VERSION = 5
    };

    // A game's address: host as a number (127.0.0.1 is 0x7F000001; ENet's
    // ENetAddress.host is in network order and needs converting). Neither
    // 0.0.0.0/8, multicast, 240.0.0.0/4 (broadcast among them) nor port 0
    // is accepted: a game is never sent to aim at those.
    struct Candidate {
        Uint32 host;
        Uint16 port;
    };

    static constexpr size_t CODE_LENGTH = 6;
    static constexpr char CODE_ALPHABET[] = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
    static constexpr size_t CODE_ALPHABET_SIZE = sizeof(CODE_ALPHABET) - 1;
    static constexpr size_t MAX_VERSION_LENGTH = NetPacket::MAX_VERSION_LENGTH;
    // A game's own (local) addresses in CREATE and JOIN.
    static constexpr int MAX_CANDIDATES = 4;
    // The public address and the local ones in PEER.
    static constexpr int MAX_PEER_CANDIDATES = MAX_CANDIDATES + 1;
    static constexpr size_t MAX_PAYLOAD = NetPacket::MAX_SIZE;
    static constexpr size_t MIN_REQUEST_SIZE = 2 + 6 * MAX_PEER_CANDIDATES;
    // Steps in one STEPS packet; it stays within MAX_SIZE.
    static constexpr int MAX_STEPS = 32;
    // The longest packet: a RELAY with the longest match packet.
    static constexpr size_t MAX_SIZE = 1 + MAX_PAYLOAD;

    RoomPacket();

    // Writes the wire form to buffer and returns its size, or 0 when the
    // packet is not one Decode would accept or the buffer is too small.
    size_t Encode(Uint8* buffer, size_t capacity) const;
    // True and the packet in out when data is a whole valid packet; false
    // otherwise, with out left in no particular state. A RELAY's payload
    // points into data and lives as long as data does.
    static bool Decode(const Uint8* data, size_t size, RoomPacket* out);

    // Sets gameVersion; false (and nothing set) when the text is empty, too
    // long or not printable ASCII without spaces.
    bool SetGameVersion(const char* version);
    // Sets code from what a player typed: CODE_LENGTH characters of the
    // alphabet in either case, stored upper case. False (and nothing set)
    // otherwise.
    bool SetCode(const char* typed);
    static bool IsCodeCharacter(char c);
    static bool IsUsableCandidate(const Candidate& candidate);

    Kind kind;
    // CREATE, JOIN, WATCH: the game's network protocol and version.
    Uint16 protocol;
    // Null-terminated.
    char gameVersion[MAX_VERSION_LENGTH + 1];
    // JOIN, WATCH, CREATED: null-terminated, upper case.
    char code[CODE_LENGTH + 1];
    // CREATE, JOIN, PEER.
    int candidateCount;
    Candidate candidates[MAX_PEER_CANDIDATES];
    // REFUSED.
    Reason reason;
    // ECHO, ECHOED: the sender's own stamp, returned unchanged.
    Uint32 stamp;
    // RELAY: the carried match packet, borrowed (see Decode).
    const Uint8* payload;
    size_t payloadSize;
    // STEPS: steps firstStep to firstStep + stepCount - 1, both sides' inputs
    // of each ([i][0] side 0, [i][1] side 1).
    Uint32 firstStep;
    int stepCount;
    Uint16 steps[MAX_STEPS][2];
    // WATCHERS.
    Uint16 watchers;
};
