/// @file
/// NetSession, one network match between two machines.

/// @class NetSession
/// One network match between two machines: the connection (one side hosts,
/// the other joins), the handshake, the exchange of step inputs, the steps
/// themselves with prediction and rewinds, the regular comparison of the two
/// machines' state hashes, and the end of the match.
///
/// The game supplies the steps (NetGame) and each frame's local input; the
/// session decides which step to play when, with which inputs, and when to
/// take the game back to a saved step. Both machines play every step with
/// the same two inputs in the end, so two honest machines never stay apart;
/// if their states differ all the same, the hash comparison ends the match.
///
/// The session never shows anything to the player: what happened is read
/// from its phase, its ending and the getters below, and the game words it.
/// It writes only technical lines to the log (Framework::Log): a malformed
/// packet dropped, a third machine turned away.
///
/// Instead of hosting or joining at an address, the two machines may meet in
/// a room on a match server (CreateRoom, JoinRoom): the server passes each
/// side's addresses to the other, both try to reach the other directly, and
/// when that fails the server relays the match's packets. The match above
/// is the same whichever path it takes (GetPath).
///
/// The session owns its network link and closes it when destroyed; the game
/// it plays is borrowed for each RunFrame. One session plays one match:
/// call Host, Join, CreateRoom or JoinRoom once.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "NetGame.h"

class NetSession {
public:
    /// What both machines must agree on, and the pace of the game. The
    /// handshake compares protocol and gameVersion; the other settings are
    /// the game's choice and should be the same on both sides.
    struct Config {
        /// The version of what travels between the machines (the packets
        /// and what an input holds). Raise it with any change to either.
        Uint16 protocol = 1;
        /// The game's version: 1 to 15 printable characters without spaces.
        std::string gameVersion = "1";
        /// The bits a side's input may use; a packet with other bits set
        /// is dropped as malformed, and the local input is masked with it.
        Uint16 inputMask = 0xFFFF;
        /// Steps between a local input and the step it is played in. With
        /// maxPrediction 0 and a few steps of delay the match is lockstep.
        int inputDelay = 0;
        /// Steps played ahead of the other side's known input, on a guess
        /// of it (its last known input); 0 never guesses.
        int maxPrediction = 8;
        /// The two machines' states are compared at every step that is a
        /// multiple of this.
        Uint32 hashInterval = 25;
        /// Milliseconds (of RunFrame's now) without a word from the other
        /// side after which it counts as gone.
        Uint32 silenceLimit = 3000;
        /// The game's step length in milliseconds, to tell steps from
        /// round trips when the session holds a fast side back.
        Uint32 stepLength = 40;
        /// Milliseconds (of RunFrame's now) a room's server may take to
        /// answer before the session ends with SERVER_SILENT.
        Uint32 serverSilenceLimit = 5000;
        /// Whether a room's two sides try to reach each other directly
        /// before asking the server to relay; false goes through the relay
        /// at once (to test or diagnose the relay).
        bool tryDirect = true;
    };
    /// Where the match stands.
    enum Phase {
        WAITING,  ///< The host waits for its other player; the joiner connects.
        PLAYING,  ///< Both sides are in: steps are played.
        ENDED     ///< Over for good; GetEnding says why.
    };
    /// Why the match ended.
    enum Ending {
        NOT_ENDED,         ///< It has not ended.
        PEER_LEFT,         ///< The other side left, or was silent for silenceLimit.
        VERSION_MISMATCH,  ///< The versions differ (GetPeerProtocol, GetPeerGameVersion).
        MATCH_FULL,        ///< The host already has its other player (joiner only).
        DIVERGED,          ///< The states differ at GetDivergedStep.
        NO_NETWORK,        ///< The network could not be used; GetNetworkFailure says why.
        ROOM_NOT_FOUND,    ///< The server has no room with the code given to JoinRoom.
        ROOM_FULL,         ///< The room already has its two players.
        SERVER_SILENT,     ///< The server did not answer within serverSilenceLimit, or went.
        SERVER_BUSY,       ///< The server turned this side away: too many rooms or requests.
        SERVER_STOPPING    ///< The server shuts down (before the match, or while it relays).
    };
    /// How the match's packets travel, in a room.
    enum Path {
        NO_PATH,  ///< Not (yet) in a room's match, or not in a room at all.
        DIRECT,   ///< Straight between the two machines.
        RELAYED   ///< Through the room's server.
    };
    /// Where a room stands.
    enum RoomStage {
        NO_ROOM,             ///< The session hosts or joins at an address, or has not begun.
        REACHING_SERVER,     ///< Asking the server for the room.
        WAITING_FOR_PLAYER,  ///< The room is made; the other player has not joined it yet.
        REACHING_PLAYER,     ///< Both are in; trying the direct paths, then the relay.
        IN_MATCH             ///< A path is found (GetPath); the match goes on as usual.
    };
    /// Why the network could not be used, with NO_NETWORK.
    enum NetworkFailure {
        NO_FAILURE,      ///< The network was not the problem.
        LIBRARY_FAILED,  ///< The network library could not start.
        PORT_IN_USE,     ///< The host's port could not be had (another program has it).
        UNKNOWN_HOST,    ///< The name given to Join is no machine known.
        SOCKET_FAILED,   ///< No socket could be opened to join.
        UNAVAILABLE,     ///< This platform offers no network to play on (the browser).
        NO_IPV6          ///< The address given to Join is IPv6, which the network cannot reach.
    };

    /// Whether this platform has a network to play on: false in the
    /// browser, where Host and Join end with NO_NETWORK (UNAVAILABLE).
    static bool IsAvailable();
    /// Whether rooms on a match server can be had: also in the browser,
    /// which reaches the server over a WebSocket and is always relayed.
    static bool AreRoomsAvailable();

    /// The characters a match server's room code is made of: digits and
    /// capitals without 0, O, 1 and I, which are easily mixed up.
    static const char* GetRoomCodeCharacters();
    /// The number of characters in a room code.
    static size_t GetRoomCodeLength();
    /// True and the code in capitals in code when typed is a room code
    /// (its characters in either case); false, and code untouched, when not.
    static bool ReadRoomCode(const std::string& typed, std::string* code);

    /// A session in WAITING that has not yet hosted or joined. The config is
    /// copied.
    explicit NetSession(const Config& config);
    /// Tells the other side this one leaves (its match ends with PEER_LEFT
    /// at once) and closes the link.
    ~NetSession();
    NetSession(const NetSession&) = delete;             ///< Not copyable: it owns a link.
    NetSession& operator=(const NetSession&) = delete;  ///< Not copyable: it owns a link.

    /// Listens on the UDP port, on every interface, for the other player:
    /// this side plays as the host, side 0. A machine whose versions differ
    /// is turned away (and logged) while the host waits on for another.
    /// now: the same clock as RunFrame's. False when the port cannot be had: the session has then
    /// ended with NO_NETWORK.
    bool Host(Uint16 port, Uint32 now);
    /// Connects to host (a name or an address) at the UDP port: this side
    /// plays as side 1. A connection nobody answers is tried again until
    /// the host is there. False when the name is unknown or no socket can be
    /// opened: the session has then ended with NO_NETWORK.
    bool Join(const std::string& host, Uint16 port, Uint32 now);
    /// Asks the match server at server (a name or an address) and UDP
    /// serverPort for a room: this side plays as side 0; GetRoomCode gives
    /// the room's code, to pass on, once the server made it. False when the
    /// name is unknown or no socket can be opened: the session has then
    /// ended with NO_NETWORK.
    bool CreateRoom(const std::string& server, Uint16 serverPort, Uint32 now);
    /// Joins the room with code (6 characters, any case) on the match
    /// server: this side plays as side 1. False as for CreateRoom.
    bool JoinRoom(const std::string& server, Uint16 serverPort, const std::string& code,
                  Uint32 now);

    /// Everything one frame of the match does: handles what arrived, takes
    /// this frame's local input, puts wrong guesses right (LoadStep and
    /// PlayStep again), plays the next step when it can, sends the inputs and
    /// compares hashes. Call it once per frame, in every phase, with the
    /// local input (masked with inputMask) and now, a millisecond clock that
    /// only moves forward (the silence limit is measured on it). The game is
    /// borrowed for the call. After the end it still handles the network, so
    /// that what this side last sent reaches the other one.
    void RunFrame(Uint16 localInput, Uint32 now, NetGame* game);

    /// Where the match stands.
    Phase GetPhase() const;
    /// Why the match ended; NOT_ENDED before.
    Ending GetEnding() const;
    /// Why the network could not be used, once NO_NETWORK; else NO_FAILURE.
    NetworkFailure GetNetworkFailure() const;
    /// 0 for the host, 1 for the joiner (inputs[side] in PlayStep).
    int GetLocalSide() const;
    /// The other side's protocol, from its handshake; 0 until it arrived.
    Uint16 GetPeerProtocol() const;
    /// The other side's game version, from its handshake; empty until it
    /// arrived.
    const std::string& GetPeerGameVersion() const;
    /// The room's code in capitals: the creator's once the server made the
    /// room, the joiner's as given. Empty before, and outside rooms.
    const std::string& GetRoomCode() const;
    /// Where a room stands; NO_ROOM outside rooms.
    RoomStage GetRoomStage() const;
    /// How the match's packets travel; NO_PATH until a room's match found
    /// one, and outside rooms.
    Path GetPath() const;
    /// The first compared step whose states differed, once DIVERGED.
    Uint32 GetDivergedStep() const;
    /// How many saved states the game must keep for LoadStep and
    /// GetSavedHash: they only ask for one of the last this many steps saved.
    /// It is the rewind window, maxPrediction + 1.
    int GetStatesToKeep() const;

    /// The next step to play: steps 0 to GetNextStep() - 1 have been played.
    Uint32 GetNextStep() const;
    /// Steps whose states are final: played with both inputs known, never to
    /// be rewound. The state at the start of step s is final for s up to it.
    Uint32 GetFinalSteps() const;
    /// Steps whose inputs are known on both sides: the fewer of the local
    /// and the other side's.
    Uint32 GetKnownSteps() const;
    /// Local inputs taken so far (including the inputDelay steps of no input
    /// at the start).
    Uint32 GetLocalSteps() const;
    /// Both sides' inputs of a step (inputs[0] the host's), for step below
    /// GetKnownSteps(); both 0 for any other step.
    void GetInputs(Uint32 step, Uint16 inputs[2]) const;

    /// Joiner: connection tries in a row that nobody answered (each is
    /// given up after 2 s without an answer, measured by the network
    /// library in its own steps, 3 to 4 s in all; the next follows half a
    /// second later); 0 from the host's answer on, and on the host.
    Uint32 GetUnansweredTries() const;
    /// Packets from the network that were not valid and were dropped.
    Uint64 GetMalformedPackets() const;
    /// Bytes sent, the network library's headers included.
    Uint64 GetBytesSent() const;
    /// The mean round trip to the other side in milliseconds; 0 before it
    /// is known. Relayed, twice this side's round trip to the server: the
    /// other side's own leg is taken to be as long.
    Uint32 GetRoundTrip() const;
    /// In a room: how many watch the match (the server tells the players
    /// whenever it changes); 0 before any does, and outside rooms. The
    /// room's creator hands the match's final steps to the server for them.
    int GetWatchers() const;
    /// Frames in which this side held back so as not to run ahead of the other.
    Uint64 GetStalledFrames() const;
    /// State hashes compared with the other side's and found equal.
    Uint64 GetHashesMatched() const;
    /// Times the game was taken back to put a wrong guess right.
    Uint64 GetRewinds() const;
    /// Steps played again after rewinds.
    Uint64 GetStepsReplayed() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
