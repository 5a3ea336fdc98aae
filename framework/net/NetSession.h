// One network match between two machines: the connection (the host listens,
// the other side joins), the handshake, the exchange of step inputs, the
// steps themselves through StepSync, the regular comparison of the two
// machines' state hashes, and the end of the match when the other side
// leaves, goes silent, cannot play with this one, or plays a different match.
//
// The handshake: the joining side sends HELLO with its protocol and game
// versions; the host answers WELCOME with its own, or REFUSE when they
// differ or when it already has its other player. Both sides then show a
// message naming both versions. Every packet is decoded by NetPacket against
// the current window; whatever fails is dropped and counted.
//
// The session owns its network link; the game it plays is borrowed for each
// RunFrame. Logs through the framework when there is one.
#pragma once

#include <SDL.h>

#include <map>
#include <string>

#include "NetGame.h"
#include "NetPacket.h"
#include "StepSync.h"

namespace Platform {
struct NetLink;
}

class NetSession {
public:
    struct Config {
        Uint16 protocol = 1;
        std::string gameVersion = "1";
        // The bits a side's input may use.
        Uint16 inputMask = 0xFFFF;
        // Lockstep: a delay of a few steps and no prediction; rollback: no
        // delay and a few steps of prediction.
        int inputDelay = 0;
        int maxPrediction = 8;
        // States are compared at every step that is a multiple of it.
        Uint32 hashInterval = 25;
        // Milliseconds of silence after which the other side counts as gone.
        Uint32 silenceLimit = 3000;
        // The length of a step in milliseconds, to tell steps from round trips.
        Uint32 stepLength = 40;
    };
    enum Phase { WAITING, PLAYING, ENDED };
    enum Ending { NOT_ENDED, PEER_LEFT, VERSION_MISMATCH, MATCH_FULL, DIVERGED, NO_NETWORK };
    // The default UDP port of a match.
    static constexpr Uint16 DEFAULT_PORT = 24610;
    // Steps either side of what is expected that a packet may name.
    static constexpr Uint32 WINDOW = 1024;

    explicit NetSession(const Config& config);
    // Tells the other side this one is leaving.
    ~NetSession();
    NetSession(const NetSession&) = delete;
    NetSession& operator=(const NetSession&) = delete;

    // Starts listening (this side plays as the host, side 0) or connecting
    // (side 1; a connection that fails is tried again until the match
    // starts). On failure the session ends at once with a message (NO_NETWORK)
    // and these return false.
    bool Host(Uint16 port, Uint32 now);
    bool Join(const std::string& host, Uint16 port, Uint32 now);

    // Everything one frame of the match does: handles what arrived, takes
    // this frame's local input, settles wrong guesses, plays the next step
    // when it can, sends the inputs and compares hashes. now: real
    // milliseconds. After the end it still handles the network, so that
    // what this side last sent reaches the other one.
    void RunFrame(Uint16 localInput, Uint32 now, NetGame* game);

    Phase GetPhase() const { return phase; }
    Ending GetEnding() const { return ending; }
    // What the screen says: waiting for whom, or why the match ended.
    const std::string& GetMessage() const { return message; }
    int GetLocalSide() const { return localSide; }
    const StepSync& GetSync() const { return sync; }
    // The first step whose states differed, once DIVERGED.
    Uint32 GetDivergedStep() const { return divergedStep; }
    Uint64 GetMalformedPackets() const { return malformed; }
    Uint64 GetBytesSent() const;
    Uint32 GetRoundTrip() const;
    // Frames in which this side held back so as not to run ahead of the other.
    Uint64 GetStalledFrames() const { return stalledFrames; }
    // State hashes compared with the other side's and found equal.
    Uint64 GetHashesMatched() const { return hashesMatched; }

private:
    void Log(const std::string& line) const;
    void End(Ending why, const std::string& text);
    void Poll(Uint32 now);
    void HandleConnected(int peer, Uint32 now);
    void HandleDisconnected(int peer, Uint32 now);
    void HandlePacket(int peer, const Uint8* data, size_t size, Uint32 now);
    void HandleHello(int peer, const NetPacket& packet);
    void HandleHostAnswer(const NetPacket& packet);
    void CheckVersions(const NetPacket& packet, bool* same, std::string* text) const;
    void SendHandshake(int peer, NetPacket::Kind kind, NetPacket::Refusal refusal);
    void SendPacket(int peer, const NetPacket& packet, bool reliable);
    void SendInputs();
    void CompareHashes(NetGame* game);
    void Reconnect(Uint32 now);
    bool ShouldStall() const;
    NetPacket::Window CurrentWindow() const;

    Config config;
    Platform::NetLink* link;
    int localSide;
    Phase phase;
    Ending ending;
    std::string message;
    // The other side's peer number, -1 until its HELLO (host) or connection.
    int matchPeer;
    // Host: when each peer that has not said HELLO connected.
    std::map<int, Uint32> pendingPeers;
    std::string joinHost;
    Uint16 joinPort;
    bool connected;
    Uint32 reconnectAt;
    Uint32 lastHeard;
    StepSync sync;
    // How many of this side's inputs the other side holds.
    Uint32 remoteAck;
    Uint32 nextHashStep;
    std::map<Uint32, Uint64> localHashes;
    std::map<Uint32, Uint64> remoteHashes;
    Uint32 divergedStep;
    Uint64 malformed;
    Uint64 stalledFrames;
    bool stalledLastFrame;
    Uint64 hashesMatched;
};
