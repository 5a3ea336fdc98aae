#include "NetSession.h"

#include <algorithm>
#include <cstdio>

#include "Framework.h"
#include "platform/NetTransport.h"

namespace {

// The host accepts this many connections at once: its other player and a
// few more, so that a third machine is told why it is turned away.
const int HOST_PEERS = 4;
// A connected machine that has not said HELLO within this is dropped.
const Uint32 HELLO_LIMIT = 3000;
// How long a joining side waits for an answer, and between two tries.
const Uint32 CONNECT_TIMEOUT = 2000;
const Uint32 RECONNECT_PAUSE = 500;
// Malformed packets are each logged up to this many; the rest only counted.
const Uint64 MALFORMED_LOGGED = 3;

std::string Number(Uint64 value) {
    return std::to_string(static_cast<unsigned long long>(value));
}

}  // namespace

NetSession::NetSession(const Config& config)
    : config(config),
      link(nullptr),
      localSide(0),
      phase(WAITING),
      ending(NOT_ENDED),
      matchPeer(-1),
      joinPort(0),
      connected(false),
      reconnectAt(0),
      lastHeard(0),
      sync(0, config.inputDelay, config.maxPrediction),
      remoteAck(0),
      nextHashStep(0),
      divergedStep(0),
      malformed(0),
      stalledFrames(0),
      stalledLastFrame(false),
      hashesMatched(0) {}

NetSession::~NetSession() {
    if (link != nullptr) {
        Platform::NetClose(link);
    }
}

void NetSession::Log(const std::string& line) const {
    if (framework != nullptr) {
        framework->Output(line);
    }
}

void NetSession::End(Ending why, const std::string& text) {
    if (phase == ENDED) {
        return;
    }
    phase = ENDED;
    ending = why;
    message = text;
    Log(text);
}

bool NetSession::Host(Uint16 port, Uint32 now) {
    localSide = 0;
    sync = StepSync(0, config.inputDelay, config.maxPrediction);
    std::string error;
    link = Platform::NetListen(port, HOST_PEERS, &error);
    if (link == nullptr) {
        End(NO_NETWORK, error);
        return false;
    }
    lastHeard = now;
    message = "Waiting for the other player on UDP port " + Number(port) + "...";
    Log("Hosting a network game on UDP port " + Number(port) + "!");
    return true;
}

bool NetSession::Join(const std::string& host, Uint16 port, Uint32 now) {
    localSide = 1;
    sync = StepSync(1, config.inputDelay, config.maxPrediction);
    joinHost = host;
    joinPort = port;
    message = "Connecting to " + host + ":" + Number(port) + "...";
    Log("Joining the network game at " + host + ":" + Number(port) + "!");
    std::string error;
    link = Platform::NetConnect(host, port, CONNECT_TIMEOUT, &error);
    if (link == nullptr) {
        End(NO_NETWORK, error);
        return false;
    }
    lastHeard = now;
    return true;
}

void NetSession::Reconnect(Uint32 now) {
    Platform::NetClose(link);
    std::string error;
    link = Platform::NetConnect(joinHost, joinPort, CONNECT_TIMEOUT, &error);
    if (link == nullptr) {
        End(NO_NETWORK, error);
        return;
    }
    reconnectAt = 0;
    lastHeard = now;
}

Uint64 NetSession::GetBytesSent() const {
    return link != nullptr ? Platform::NetBytesSent(link) : 0;
}

Uint32 NetSession::GetRoundTrip() const {
    return link != nullptr && matchPeer >= 0 ? Platform::NetRoundTrip(link, matchPeer) : 0;
}

NetPacket::Window NetSession::CurrentWindow() const {
    NetPacket::Window window;
    window.base = sync.GetRemoteCount();
    window.span = WINDOW;
    window.ackLimit = sync.GetLocalCount();
    window.inputMask = config.inputMask;
    return window;
}

void NetSession::SendPacket(int peer, const NetPacket& packet, bool reliable) {
    Uint8 buffer[NetPacket::MAX_SIZE];
    const size_t size = packet.Encode(buffer, sizeof(buffer));
    if (size > 0) {
        Platform::NetSend(link, peer, buffer, size, reliable);
    }
}

void NetSession::SendHandshake(int peer, NetPacket::Kind kind, NetPacket::Refusal refusal) {
    NetPacket packet;
    packet.kind = kind;
    packet.refusal = refusal;
    packet.protocol = config.protocol;
    packet.SetGameVersion(config.gameVersion.c_str());
    SendPacket(peer, packet, true);
}

void NetSession::CheckVersions(const NetPacket& packet, bool* same, std::string* text) const {
    *same = packet.protocol == config.protocol && config.gameVersion == packet.gameVersion;
    *text = "The two sides cannot play together: this side runs game version " +
            config.gameVersion + " with protocol " + Number(config.protocol) +
            ", the other side game version " + packet.gameVersion + " with protocol " +
            Number(packet.protocol) + ".";
}

void NetSession::HandleConnected(int peer, Uint32 now) {
    if (localSide == 1) {
        connected = true;
        matchPeer = peer;
        lastHeard = now;
        Platform::NetSetTimeout(link, peer, config.silenceLimit);
        SendHandshake(peer, NetPacket::HELLO, NetPacket::NONE);
        return;
    }
    Platform::NetSetTimeout(link, peer, config.silenceLimit);
    if (matchPeer >= 0 || phase == ENDED) {
        SendHandshake(peer, NetPacket::REFUSE, NetPacket::MATCH_FULL);
        Platform::NetDrop(link, peer);
        Log("A third machine tried to join the game and was turned away!");
        return;
    }
    pendingPeers[peer] = now;
}

void NetSession::HandleDisconnected(int peer, Uint32 now) {
    pendingPeers.erase(peer);
    if (localSide == 1 && phase == WAITING) {
        // Nobody answered (yet): the host may still be on its title screen.
        connected = false;
        matchPeer = -1;
        reconnectAt = now + RECONNECT_PAUSE;
        return;
    }
    if (peer == matchPeer && phase == PLAYING) {
        End(PEER_LEFT, "Player " + Number(2 - localSide) + " has left the game.");
    }
}

void NetSession::HandleHello(int peer, const NetPacket& packet) {
    pendingPeers.erase(peer);
    if (matchPeer >= 0 || phase == ENDED) {
        SendHandshake(peer, NetPacket::REFUSE, NetPacket::MATCH_FULL);
        Platform::NetDrop(link, peer);
        return;
    }
    bool same = false;
    std::string text;
    CheckVersions(packet, &same, &text);
    if (!same) {
        SendHandshake(peer, NetPacket::REFUSE, NetPacket::VERSION_MISMATCH);
        Platform::NetDrop(link, peer);
        End(VERSION_MISMATCH, text);
        return;
    }
    matchPeer = peer;
    SendHandshake(peer, NetPacket::WELCOME, NetPacket::NONE);
    phase = PLAYING;
    message.clear();
    Log("Player 2 has joined: the match begins!");
}

void NetSession::HandleHostAnswer(const NetPacket& packet) {
    bool same = false;
    std::string text;
    CheckVersions(packet, &same, &text);
    if (packet.kind == NetPacket::REFUSE && packet.refusal == NetPacket::MATCH_FULL) {
        End(MATCH_FULL,
            "The game at " + joinHost + ":" + Number(joinPort) + " already has two players.");
    } else if (packet.kind == NetPacket::REFUSE || !same) {
        End(VERSION_MISMATCH, text);
    } else {
        phase = PLAYING;
        message.clear();
        Log("Joined as player 2: the match begins!");
    }
}

void NetSession::HandlePacket(int peer, const Uint8* data, size_t size, Uint32 now) {
    NetPacket packet;
    if (!NetPacket::Decode(data, size, CurrentWindow(), &packet)) {
        ++malformed;
        if (malformed <= MALFORMED_LOGGED) {
            Log("Dropped a malformed network packet of " + Number(size) + " bytes!");
        }
        return;
    }
    const bool fromMatch = peer == matchPeer;
    if (fromMatch) {
        lastHeard = now;
    }
    if (phase == ENDED) {
        return;
    }
    if (localSide == 0 && packet.kind == NetPacket::HELLO) {
        if (!fromMatch) {
            HandleHello(peer, packet);
        }
        return;
    }
    if (!fromMatch) {
        return;
    }
    if (phase == WAITING) {
        if (localSide == 1 &&
            (packet.kind == NetPacket::WELCOME || packet.kind == NetPacket::REFUSE)) {
            HandleHostAnswer(packet);
        }
        return;
    }
    if (packet.kind == NetPacket::INPUTS) {
        remoteAck = std::max(remoteAck, packet.ack);
        sync.AddRemoteInputs(packet.firstStep, packet.inputs, packet.count);
    } else if (packet.kind == NetPacket::HASH) {
        remoteHashes[packet.step] = packet.hash;
    }
}

void NetSession::Poll(Uint32 now) {
    if (link == nullptr) {
        return;
    }
    Platform::NetEvent event;
    while (link != nullptr && Platform::NetPoll(link, &event)) {
        switch (event.type) {
            case Platform::NetEvent::CONNECTED:
                HandleConnected(event.peer, now);
                break;
            case Platform::NetEvent::DISCONNECTED:
                HandleDisconnected(event.peer, now);
                break;
            case Platform::NetEvent::RECEIVED:
                HandlePacket(event.peer, event.data, event.size, now);
                break;
        }
    }
    for (auto it = pendingPeers.begin(); it != pendingPeers.end();) {
        if (now - it->second > HELLO_LIMIT) {
            Platform::NetDrop(link, it->first);
            it = pendingPeers.erase(it);
        } else {
            ++it;
        }
    }
    if (localSide == 1 && phase == WAITING && !connected && reconnectAt != 0 &&
        static_cast<Sint32>(now - reconnectAt) >= 0) {
        Reconnect(now);
    }
    if (phase == PLAYING && now - lastHeard > config.silenceLimit) {
        End(PEER_LEFT, "Player " + Number(2 - localSide) + " has left the game.");
    }
}

void NetSession::SendInputs() {
    const Uint32 count = sync.GetLocalCount();
    if (matchPeer < 0 || count == 0) {
        return;
    }
    NetPacket packet;
    packet.kind = NetPacket::INPUTS;
    packet.ack = sync.GetRemoteCount();
    // The oldest input the other side lacks, and every one since: a lost
    // packet costs nothing as long as a later one arrives.
    packet.firstStep = std::min(remoteAck, count - 1);
    packet.count = static_cast<int>(
        std::min<Uint32>(count - packet.firstStep, static_cast<Uint32>(NetPacket::MAX_INPUTS)));
    const std::vector<Uint16>& inputs = sync.GetLocalInputs();
    for (int i = 0; i < packet.count; ++i) {
        packet.inputs[i] = inputs[packet.firstStep + static_cast<Uint32>(i)];
    }
    SendPacket(matchPeer, packet, false);
}

void NetSession::CompareHashes(NetGame* game) {
    const Uint32 final = std::min(sync.GetFinalSteps(), sync.GetNextStep() - 1);
    while (sync.GetNextStep() > 0 && nextHashStep <= final) {
        NetPacket packet;
        packet.kind = NetPacket::HASH;
        packet.step = nextHashStep;
        packet.hash = game->GetSavedHash(nextHashStep);
        SendPacket(matchPeer, packet, true);
        localHashes[nextHashStep] = packet.hash;
        nextHashStep += config.hashInterval;
    }
    for (auto it = localHashes.begin(); it != localHashes.end();) {
        auto remote = remoteHashes.find(it->first);
        if (remote == remoteHashes.end()) {
            ++it;
            continue;
        }
        if (remote->second != it->second) {
            divergedStep = it->first;
            End(DIVERGED,
                "The two machines no longer play the same match: their states differ at "
                "step " +
                    Number(it->first) + ".");
            return;
        }
        ++hashesMatched;
        remoteHashes.erase(remote);
        it = localHashes.erase(it);
    }
    // Hashes the other side sent for steps long past are of no more use.
    const Uint32 next = sync.GetNextStep();
    while (!remoteHashes.empty() && next > WINDOW && remoteHashes.begin()->first < next - WINDOW) {
        remoteHashes.erase(remoteHashes.begin());
    }
}

bool NetSession::ShouldStall() const {
    // Never two frames in a row: holding a frame is a step of delay for this
    // side's keys, so the gap closes one step at a time.
    if (stalledLastFrame) {
        return false;
    }
    // How far this side runs ahead of the other: the other side's inputs
    // arrive half a round trip late, so that much of the gap is expected.
    const Sint64 halfTrip = (GetRoundTrip() / 2 + config.stepLength / 2) / config.stepLength;
    const Sint64 ahead = Sint64(sync.GetLocalCount()) - sync.GetRemoteCount() - halfTrip;
    return ahead >= 2;
}

void NetSession::RunFrame(Uint16 localInput, Uint32 now, NetGame* game) {
    Poll(now);
    if (phase == ENDED) {
        if (ending == DIVERGED) {
            SendInputs();
        }
        if (link != nullptr) {
            Platform::NetFlush(link);
        }
        return;
    }
    if (phase != PLAYING) {
        if (link != nullptr) {
            Platform::NetFlush(link);
        }
        return;
    }
    sync.Settle(game);
    stalledLastFrame = ShouldStall();
    if (stalledLastFrame) {
        ++stalledFrames;
    } else {
        if (sync.WantsLocalInput()) {
            sync.AddLocalInput(localInput & config.inputMask);
        }
        if (sync.CanPlay()) {
            sync.PlayNext(game);
        }
    }
    SendInputs();
    CompareHashes(game);
    Platform::NetFlush(link);
}
