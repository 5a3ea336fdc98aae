#include "NetSession.h"

#include <algorithm>
#include <map>

#include "Framework.h"
#include "NetPacket.h"
#include "RoomPacket.h"
#include "StepSync.h"
#include "platform/NetTransport.h"

namespace {

// Steps either side of what is expected that a packet may name.
const Uint32 WINDOW = 1024;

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
// The creator hands final steps to the server this many at a time (a fifth
// of a second at 25 steps a second): watchers follow that close behind.
const Uint32 UPLOAD_BATCH = 5;

std::string Number(Uint64 value) {
    return std::to_string(static_cast<unsigned long long>(value));
}

}  // namespace

// The session's state and its workings; NetSession forwards to it. The
// handshake: the joining side sends HELLO with its protocol and game
// versions; the host answers WELCOME with its own, or REFUSE when they
// differ or when it already has its other player. Every packet is decoded by
// NetPacket against the current window; whatever fails is dropped and
// counted.
struct NetSession::Impl {
    explicit Impl(const Config& config);
    ~Impl();

    bool Host(Uint16 port, Uint32 now);
    bool Join(const std::string& host, Uint16 port, Uint32 now);
    bool OpenRoom(const std::string& server, Uint16 serverPort, bool create,
                  const std::string& code, Uint32 now);
    // Takes the room link's news: its stage, code and path, or its end.
    void FollowRoom(Uint32 now);
    void RunFrame(Uint16 localInput, Uint32 now, NetGame* game);
    Uint64 GetBytesSent() const;
    Uint32 GetRoundTrip() const;

    void End(Ending why);
    void Fail(Platform::NetFailure failure);
    void Poll(Uint32 now);
    void HandleConnected(int peer, Uint32 now);
    void HandleDisconnected(int peer, Uint32 now);
    void HandlePacket(int peer, const Uint8* data, size_t size, Uint32 now);
    void HandleHello(int peer, const NetPacket& packet, Uint32 now);
    void HandleHostAnswer(const NetPacket& packet);
    // Keeps the other side's versions; whether they are this side's.
    bool TakeVersions(const NetPacket& packet);
    void SendHandshake(int peer, NetPacket::Kind kind, NetPacket::Refusal refusal);
    void SendPacket(int peer, const NetPacket& packet, bool reliable);
    void SendInputs();
    void CompareHashes(NetGame* game);
    void Reconnect(Uint32 now);
    bool ShouldStall() const;
    NetPacket::Window CurrentWindow() const;
    // The room's creator: hands the final steps not yet sent to the server,
    // once at least least of them wait.
    void UploadSteps(Uint32 least);

    Config config;
    Platform::NetLink* link;
    int localSide;
    Phase phase;
    Ending ending;
    NetworkFailure failure;
    Uint16 peerProtocol;
    std::string peerGameVersion;
    // The other side's peer number, -1 until its HELLO (host) or connection.
    int matchPeer;
    // Host: when each peer that has not said HELLO connected.
    std::map<int, Uint32> pendingPeers;
    std::string joinHost;
    Uint16 joinPort;
    bool connected;
    // Joiner: tries in a row that ended before the host answered.
    Uint32 unansweredTries;
    Uint32 reconnectAt;
    // In a room: where it stands, its code and the match's path; when the
    // server was first asked (for serverSilenceLimit).
    bool inRoom;
    RoomStage roomStage;
    std::string roomCode;
    Path path;
    Uint32 roomAskedAt;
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
    // The room's creator: final steps sent to the server for its watchers.
    Uint32 stepsUploaded;
    // How many watch, as the room's server last said.
    int watchers;
};

NetSession::Impl::Impl(const Config& config)
    : config(config),
      link(nullptr),
      localSide(0),
      phase(WAITING),
      ending(NOT_ENDED),
      failure(NO_FAILURE),
      peerProtocol(0),
      matchPeer(-1),
      joinPort(0),
      connected(false),
      unansweredTries(0),
      reconnectAt(0),
      inRoom(false),
      roomStage(NO_ROOM),
      path(NO_PATH),
      roomAskedAt(0),
      lastHeard(0),
      sync(0, config.inputDelay, config.maxPrediction),
      remoteAck(0),
      nextHashStep(0),
      divergedStep(0),
      malformed(0),
      stalledFrames(0),
      stalledLastFrame(false),
      hashesMatched(0),
      stepsUploaded(0),
      watchers(0) {}

NetSession::Impl::~Impl() {
    if (link != nullptr) {
        // The last final steps leave before the link closes.
        UploadSteps(1);
        Platform::NetFlush(link);
        Platform::NetClose(link);
    }
}

void NetSession::Impl::End(Ending why) {
    if (phase == ENDED) {
        return;
    }
    phase = ENDED;
    ending = why;
}

void NetSession::Impl::Fail(Platform::NetFailure why) {
    switch (why) {
        case Platform::NET_OK:
            failure = NO_FAILURE;
            break;
        case Platform::NET_LIBRARY_FAILED:
            failure = LIBRARY_FAILED;
            break;
        case Platform::NET_PORT_IN_USE:
            failure = PORT_IN_USE;
            break;
        case Platform::NET_UNKNOWN_HOST:
            failure = UNKNOWN_HOST;
            break;
        case Platform::NET_SOCKET_FAILED:
            failure = SOCKET_FAILED;
            break;
        case Platform::NET_UNAVAILABLE:
            failure = UNAVAILABLE;
            break;
        case Platform::NET_NO_IPV6:
            failure = NO_IPV6;
            break;
    }
    End(NO_NETWORK);
}

bool NetSession::Impl::Host(Uint16 port, Uint32 now) {
    localSide = 0;
    sync = StepSync(0, config.inputDelay, config.maxPrediction);
    Platform::NetFailure why = Platform::NET_OK;
    link = Platform::NetListen(port, HOST_PEERS, &why);
    if (link == nullptr) {
        Fail(why);
        return false;
    }
    lastHeard = now;
    return true;
}

bool NetSession::Impl::Join(const std::string& host, Uint16 port, Uint32 now) {
    localSide = 1;
    sync = StepSync(1, config.inputDelay, config.maxPrediction);
    joinHost = host;
    joinPort = port;
    Platform::NetFailure why = Platform::NET_OK;
    link = Platform::NetConnect(host, port, CONNECT_TIMEOUT, &why);
    if (link == nullptr) {
        Fail(why);
        return false;
    }
    lastHeard = now;
    return true;
}

bool NetSession::Impl::OpenRoom(const std::string& server, Uint16 serverPort, bool create,
                                const std::string& code, Uint32 now) {
    localSide = create ? 0 : 1;
    sync = StepSync(localSide, config.inputDelay, config.maxPrediction);
    inRoom = true;
    roomStage = REACHING_SERVER;
    roomAskedAt = now;
    Platform::NetRoomRequest request;
    request.create = create;
    for (char c : code) {
        request.code += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    request.protocol = config.protocol;
    request.gameVersion = config.gameVersion;
    request.tryDirect = config.tryDirect;
    roomCode = request.code;
    Platform::NetFailure why = Platform::NET_OK;
    link = Platform::NetOpenRoom(server, serverPort, request, &why);
    if (link == nullptr) {
        Fail(why);
        return false;
    }
    lastHeard = now;
    return true;
}

void NetSession::Impl::FollowRoom(Uint32 now) {
    Platform::NetRoomState state;
    Platform::NetGetRoomState(link, &state);
    roomCode = state.code;
    switch (state.stage) {
        case Platform::ROOM_REACHING_SERVER:
            roomStage = REACHING_SERVER;
            break;
        case Platform::ROOM_WAITING_FOR_PLAYER:
            roomStage = WAITING_FOR_PLAYER;
            break;
        case Platform::ROOM_REACHING_PLAYER:
            roomStage = REACHING_PLAYER;
            break;
        case Platform::ROOM_DIRECT:
            roomStage = IN_MATCH;
            path = DIRECT;
            break;
        case Platform::ROOM_RELAYED:
            roomStage = IN_MATCH;
            path = RELAYED;
            break;
        case Platform::ROOM_WATCHING:
            // Only a watcher's link (NetWatch) gets there.
            break;
    }
    watchers = state.watchers;
    switch (state.end) {
        case Platform::ROOM_OPEN:
        case Platform::ROOM_CLOSED:
            break;
        case Platform::ROOM_NO_SUCH_ROOM:
            End(ROOM_NOT_FOUND);
            break;
        case Platform::ROOM_IS_FULL:
            End(ROOM_FULL);
            break;
        case Platform::ROOM_SERVER_BUSY:
            End(SERVER_BUSY);
            break;
        case Platform::ROOM_OTHER_VERSION:
            End(VERSION_MISMATCH);
            break;
        case Platform::ROOM_SERVER_LOST:
            End(SERVER_SILENT);
            break;
        case Platform::ROOM_SERVER_STOPPING:
            End(SERVER_STOPPING);
            break;
    }
    if (roomStage == REACHING_SERVER && now - roomAskedAt > config.serverSilenceLimit) {
        End(SERVER_SILENT);
    }
}

void NetSession::Impl::Reconnect(Uint32 now) {
    Platform::NetClose(link);
    Platform::NetFailure why = Platform::NET_OK;
    link = Platform::NetConnect(joinHost, joinPort, CONNECT_TIMEOUT, &why);
    if (link == nullptr) {
        Fail(why);
        return;
    }
    reconnectAt = 0;
    lastHeard = now;
}

Uint64 NetSession::Impl::GetBytesSent() const {
    return link != nullptr ? Platform::NetBytesSent(link) : 0;
}

Uint32 NetSession::Impl::GetRoundTrip() const {
    return link != nullptr && matchPeer >= 0 ? Platform::NetRoundTrip(link, matchPeer) : 0;
}

NetPacket::Window NetSession::Impl::CurrentWindow() const {
    NetPacket::Window window;
    window.base = sync.GetRemoteCount();
    window.span = WINDOW;
    window.ackLimit = sync.GetLocalCount();
    window.inputMask = config.inputMask;
    return window;
}

void NetSession::Impl::SendPacket(int peer, const NetPacket& packet, bool reliable) {
    Uint8 buffer[NetPacket::MAX_SIZE];
    const size_t size = packet.Encode(buffer, sizeof(buffer));
    if (size > 0) {
        Platform::NetSend(link, peer, buffer, size, reliable);
    }
}

void NetSession::Impl::SendHandshake(int peer, NetPacket::Kind kind, NetPacket::Refusal refusal) {
    NetPacket packet;
    packet.kind = kind;
    packet.refusal = refusal;
    packet.protocol = config.protocol;
    packet.SetGameVersion(config.gameVersion.c_str());
    SendPacket(peer, packet, true);
}

bool NetSession::Impl::TakeVersions(const NetPacket& packet) {
    peerProtocol = packet.protocol;
    peerGameVersion = packet.gameVersion;
    return packet.protocol == config.protocol && config.gameVersion == packet.gameVersion;
}

void NetSession::Impl::HandleConnected(int peer, Uint32 now) {
    if (localSide == 1) {
        connected = true;
        unansweredTries = 0;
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
        Framework::Log("A third machine tried to join the game and was turned away!");
        return;
    }
    pendingPeers[peer] = now;
}

void NetSession::Impl::HandleDisconnected(int peer, Uint32 now) {
    pendingPeers.erase(peer);
    if (inRoom) {
        // A room's other player has no second try: the path to it is gone.
        if (peer == matchPeer || phase == WAITING) {
            End(PEER_LEFT);
        }
        return;
    }
    if (localSide == 1 && phase == WAITING) {
        // Nobody answered (yet): the host may still be on its title screen.
        connected = false;
        matchPeer = -1;
        ++unansweredTries;
        reconnectAt = now + RECONNECT_PAUSE;
        return;
    }
    if (peer == matchPeer && phase == PLAYING) {
        End(PEER_LEFT);
    }
}

void NetSession::Impl::HandleHello(int peer, const NetPacket& packet, Uint32 now) {
    pendingPeers.erase(peer);
    if (matchPeer >= 0 || phase == ENDED) {
        SendHandshake(peer, NetPacket::REFUSE, NetPacket::MATCH_FULL);
        Platform::NetDrop(link, peer);
        return;
    }
    if (!TakeVersions(packet)) {
        // Only that machine is turned away: the right one may still come.
        SendHandshake(peer, NetPacket::REFUSE, NetPacket::VERSION_MISMATCH);
        Platform::NetDrop(link, peer);
        Framework::Log(std::string("A machine with game version ") + packet.gameVersion +
                       " and protocol " + Number(packet.protocol) +
                       " tried to join and was turned away!");
        return;
    }
    matchPeer = peer;
    // The other side's silence counts from its HELLO, not from when hosting
    // began: a player may join long after that.
    lastHeard = now;
    SendHandshake(peer, NetPacket::WELCOME, NetPacket::NONE);
    phase = PLAYING;
}

void NetSession::Impl::HandleHostAnswer(const NetPacket& packet) {
    const bool same = TakeVersions(packet);
    if (packet.kind == NetPacket::REFUSE && packet.refusal == NetPacket::MATCH_FULL) {
        End(MATCH_FULL);
    } else if (packet.kind == NetPacket::REFUSE || !same) {
        End(VERSION_MISMATCH);
    } else {
        phase = PLAYING;
    }
}

void NetSession::Impl::HandlePacket(int peer, const Uint8* data, size_t size, Uint32 now) {
    NetPacket packet;
    if (!NetPacket::Decode(data, size, CurrentWindow(), &packet)) {
        ++malformed;
        if (malformed <= MALFORMED_LOGGED) {
            Framework::Log("Dropped a malformed network packet of " + Number(size) + " bytes!");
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
            HandleHello(peer, packet, now);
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

void NetSession::Impl::Poll(Uint32 now) {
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
    if (inRoom && link != nullptr) {
        FollowRoom(now);
    }
    if (localSide == 1 && phase == WAITING && !connected && reconnectAt != 0 &&
        static_cast<Sint32>(now - reconnectAt) >= 0) {
        Reconnect(now);
    }
    if (phase == PLAYING && now - lastHeard > config.silenceLimit) {
        End(PEER_LEFT);
    }
}

void NetSession::Impl::SendInputs() {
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

void NetSession::Impl::CompareHashes(NetGame* game) {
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
            End(DIVERGED);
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

bool NetSession::Impl::ShouldStall() const {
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

void NetSession::Impl::RunFrame(Uint16 localInput, Uint32 now, NetGame* game) {
    Poll(now);
    if (phase == ENDED) {
        if (ending == DIVERGED) {
            SendInputs();
        }
        UploadSteps(1);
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
    UploadSteps(UPLOAD_BATCH);
    Platform::NetFlush(link);
}

void NetSession::Impl::UploadSteps(Uint32 least) {
    if (!inRoom || localSide != 0 || link == nullptr) {
        return;
    }
    const Uint32 final = sync.GetFinalSteps();
    while (final - stepsUploaded >= least && final > stepsUploaded) {
        RoomPacket packet;
        packet.kind = RoomPacket::STEPS;
        packet.firstStep = stepsUploaded;
        packet.stepCount = static_cast<int>(
            std::min<Uint32>(final - stepsUploaded, static_cast<Uint32>(RoomPacket::MAX_STEPS)));
        for (int i = 0; i < packet.stepCount; ++i) {
            sync.GetInputs(stepsUploaded + static_cast<Uint32>(i), packet.steps[i]);
        }
        Uint8 buffer[RoomPacket::MAX_SIZE];
        const size_t size = packet.Encode(buffer, sizeof(buffer));
        Platform::NetSendToServer(link, buffer, size);
        stepsUploaded += static_cast<Uint32>(packet.stepCount);
    }
}

// --- The public face --------------------------------------------------------

NetSession::NetSession(const Config& config) : impl(new Impl(config)) {}

NetSession::~NetSession() = default;

bool NetSession::Host(Uint16 port, Uint32 now) {
    return impl->Host(port, now);
}

bool NetSession::Join(const std::string& host, Uint16 port, Uint32 now) {
    return impl->Join(host, port, now);
}

bool NetSession::CreateRoom(const std::string& server, Uint16 serverPort, Uint32 now) {
    return impl->OpenRoom(server, serverPort, true, "", now);
}

bool NetSession::JoinRoom(const std::string& server, Uint16 serverPort, const std::string& code,
                          Uint32 now) {
    return impl->OpenRoom(server, serverPort, false, code, now);
}

const std::string& NetSession::GetRoomCode() const {
    return impl->roomCode;
}

NetSession::RoomStage NetSession::GetRoomStage() const {
    return impl->roomStage;
}

NetSession::Path NetSession::GetPath() const {
    return impl->path;
}

void NetSession::RunFrame(Uint16 localInput, Uint32 now, NetGame* game) {
    impl->RunFrame(localInput, now, game);
}

NetSession::Phase NetSession::GetPhase() const {
    return impl->phase;
}

NetSession::Ending NetSession::GetEnding() const {
    return impl->ending;
}

NetSession::NetworkFailure NetSession::GetNetworkFailure() const {
    return impl->failure;
}

int NetSession::GetLocalSide() const {
    return impl->localSide;
}

Uint16 NetSession::GetPeerProtocol() const {
    return impl->peerProtocol;
}

const std::string& NetSession::GetPeerGameVersion() const {
    return impl->peerGameVersion;
}

Uint32 NetSession::GetDivergedStep() const {
    return impl->divergedStep;
}

bool NetSession::IsAvailable() {
    return Platform::NetAvailable();
}

bool NetSession::AreRoomsAvailable() {
    return Platform::NetRoomsAvailable();
}

const char* NetSession::GetRoomCodeCharacters() {
    return RoomPacket::CODE_ALPHABET;
}

size_t NetSession::GetRoomCodeLength() {
    return RoomPacket::CODE_LENGTH;
}

bool NetSession::ReadRoomCode(const std::string& typed, std::string* code) {
    RoomPacket packet;
    if (!packet.SetCode(typed.c_str())) {
        return false;
    }
    *code = packet.code;
    return true;
}

int NetSession::GetStatesToKeep() const {
    // A wrong guess is found at most maxPrediction steps back, and a hash is
    // compared for a final step no further back than that; one more for the
    // step saved last.
    return impl->config.maxPrediction + 1;
}

Uint32 NetSession::GetNextStep() const {
    return impl->sync.GetNextStep();
}

Uint32 NetSession::GetFinalSteps() const {
    return impl->sync.GetFinalSteps();
}

Uint32 NetSession::GetKnownSteps() const {
    return std::min(impl->sync.GetLocalCount(), impl->sync.GetRemoteCount());
}

Uint32 NetSession::GetLocalSteps() const {
    return impl->sync.GetLocalCount();
}

void NetSession::GetInputs(Uint32 step, Uint16 inputs[2]) const {
    if (step >= GetKnownSteps()) {
        inputs[0] = inputs[1] = 0;
        return;
    }
    impl->sync.GetInputs(step, inputs);
}

Uint32 NetSession::GetUnansweredTries() const {
    return impl->unansweredTries;
}

Uint64 NetSession::GetMalformedPackets() const {
    return impl->malformed;
}

Uint64 NetSession::GetBytesSent() const {
    return impl->GetBytesSent();
}

int NetSession::GetWatchers() const {
    return impl->watchers;
}

Uint32 NetSession::GetRoundTrip() const {
    return impl->GetRoundTrip();
}

Uint64 NetSession::GetStalledFrames() const {
    return impl->stalledFrames;
}

Uint64 NetSession::GetHashesMatched() const {
    return impl->hashesMatched;
}

Uint64 NetSession::GetRewinds() const {
    return impl->sync.GetRewinds();
}

Uint64 NetSession::GetStepsReplayed() const {
    return impl->sync.GetStepsReplayed();
}
