/*
 * Drives one ENet connection to the match server and turns its packets into flags, counters and
 * the last room code. Open makes the host and starts the connection, but sending works only after
 * a later Pump has seen the connect event and set connected. Requests pass through
 * RoomPacket::Encode and SendRaw; replies come back through Pump, which hands each received packet
 * to Receive. Nothing runs on its own, so a caller must keep pumping to learn of answers, a lost
 * link or a refusal.
 */
#include "RoomClient.h"

#include <cstdlib>

namespace test {

namespace {

// The game's channels: 0 unreliable (inputs), 1 reliable (the rest).
const size_t CHANNELS = 2;

}  // namespace

bool StartEnet() {
    // A failed start leaves started false, so the next call tries again. After a success later
    // calls do nothing, and the shutdown is registered just once.
    static bool started = false;
    if (!started) {
        if (enet_initialize() != 0) {
            return false;
        }
        std::atexit(enet_deinitialize);
        started = true;
    }
    return true;
}

RoomClient::~RoomClient() {
    if (host != nullptr) {
        enet_host_destroy(host);
    }
}

bool RoomClient::Open(const char* localAddress, const char* serverAddress, Uint16 serverPort,
                      std::string* error) {
    if (!StartEnet()) {
        *error = "ENet does not start";
        return false;
    }
    ENetAddress local;
    local.port = 0;
    if (enet_address_set_host_ip(&local, localAddress) != 0) {
        *error = std::string("bad local address ") + localAddress;
        return false;
    }
    // One peer is enough, as this host only connects outwards; port 0 above lets the system pick a
    // free port. If a later step of Open fails, the host stays set and the destructor frees it.
    host = enet_host_create(&local, 1, CHANNELS, 0, 0);
    if (host == nullptr) {
        *error = std::string("cannot bind a socket on ") + localAddress;
        return false;
    }
    ENetAddress address;
    address.port = serverPort;
    if (enet_address_set_host_ip(&address, serverAddress) != 0) {
        *error = std::string("bad server address ") + serverAddress;
        return false;
    }
    server = enet_host_connect(host, &address, CHANNELS, 0);
    if (server == nullptr) {
        *error = "cannot start connecting";
        return false;
    }
    return true;
}

bool RoomClient::Send(const RoomPacket& packet) {
    Uint8 buffer[RoomPacket::MAX_SIZE];
    const size_t size = packet.Encode(buffer, sizeof(buffer));
    // Relayed match packets go unreliably on channel 0, every other kind reliably on channel 1.
    const bool reliable = packet.kind != RoomPacket::RELAY;
    return size > 0 && SendRaw(buffer, size, reliable, reliable ? 1 : 0);
}

bool RoomClient::SendRaw(const Uint8* data, size_t size, bool reliable, Uint8 channel) {
    if (server == nullptr || !connected) {
        return false;
    }
    ENetPacket* packet = enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (packet == nullptr) {
        return false;
    }
    // ENet owns the packet once it is queued; when queueing fails it is still ours and must be
    // destroyed here.
    if (enet_peer_send(server, channel, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

bool RoomClient::Create(const char* version, Uint16 protocol) {
    RoomPacket packet;
    packet.kind = RoomPacket::CREATE;
    packet.protocol = protocol;
    packet.candidateCount = 0;
    return packet.SetGameVersion(version) && Send(packet);
}

bool RoomClient::Join(const char* typed, const char* version, Uint16 protocol) {
    RoomPacket packet;
    packet.kind = RoomPacket::JOIN;
    packet.protocol = protocol;
    packet.candidateCount = 0;
    if (!packet.SetGameVersion(version) || !packet.SetCode(typed)) {
        return false;
    }
    // Kept before sending, in the form SetCode stored rather than as typed, so GetCode answers
    // even if the send fails.
    code = packet.code;
    return Send(packet);
}

bool RoomClient::AskRelay() {
    RoomPacket packet;
    packet.kind = RoomPacket::RELAY_ASK;
    return Send(packet);
}

bool RoomClient::SendRelay(const Uint8* data, size_t size, bool reliable) {
    RoomPacket packet;
    packet.kind = RoomPacket::RELAY;
    packet.payload = data;
    packet.payloadSize = size;
    Uint8 buffer[RoomPacket::MAX_SIZE];
    const size_t encoded = packet.Encode(buffer, sizeof(buffer));
    return encoded > 0 && SendRaw(buffer, encoded, reliable, reliable ? 1 : 0);
}

void RoomClient::Receive(const ENetPacket& enetPacket) {
    RoomPacket packet;
    if (!RoomPacket::Decode(enetPacket.data, enetPacket.dataLength, &packet)) {
        ++undecodable;
        return;
    }
    switch (packet.kind) {
        case RoomPacket::CREATED:
            code = packet.code;
            break;
        case RoomPacket::PEER:
            peerCandidates = packet.candidateCount;
            break;
        case RoomPacket::REFUSED:
            refusal = packet.reason;
            ++refusals;
            ++refusalsOf[packet.reason];
            break;
        case RoomPacket::RELAYING:
            relaying = true;
            break;
        case RoomPacket::RELAY:
            // The payload pointer is good only during the call: Pump destroys the ENet packet
            // straight after Receive, so a handler that needs the bytes later must copy them.
            if (onRelay) {
                onRelay(packet.payload, packet.payloadSize);
            }
            break;
        case RoomPacket::STOPPING:
            stopping = true;
            break;
        default:
            // A request kind from the server is as wrong as garbage.
            ++undecodable;
            break;
    }
}

void RoomClient::Pump(Uint32 timeoutMs) {
    if (host == nullptr) {
        return;
    }
    ENetEvent event;
    int result = enet_host_service(host, &event, timeoutMs);
    // Bounded: what is waiting now, not what keeps coming.
    for (int taken = 0; result > 0 && taken < 1000; ++taken) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                connected = true;
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                connected = false;
                disconnected = true;
                // ENet has reset the peer by now; a null server makes SendRaw and KeepEveryPacket
                // refuse it. A new connection needs a new RoomClient or another Open.
                server = nullptr;
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                Receive(*event.packet);
                enet_packet_destroy(event.packet);
                break;
            default:
                break;
        }
        // Takes only events already queued and never waits, so timeoutMs is spent at most once per
        // Pump. Zero or an error ends the loop.
        result = enet_host_check_events(host, &event);
    }
}

void RoomClient::KeepEveryPacket() {
    if (server != nullptr) {
        // Full rate from the start, never slowed down.
        enet_peer_throttle_configure(server, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                     ENET_PEER_PACKET_THROTTLE_SCALE, 0);
    }
}

void RoomClient::Flush() {
    if (host != nullptr) {
        enet_host_flush(host);
    }
}

}  // namespace test
