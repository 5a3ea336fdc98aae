/*
 * Drives one ENet host from the calling thread, with no thread of its own, so traffic moves while
 * a method here services or flushes the host. Connect comes first: it sets the peer that SendBytes
 * and Drain use, and the connected flag that lets SendBytes send. Receive, Poll and
 * AwaitDisconnect clear that flag when they meet a disconnect event, after which sends are
 * silently dropped.
 */
#include "RoomTestClient.h"

namespace test {

namespace {

const size_t CHANNELS = 2;
// The longest one service call blocks, and what each pass adds to the wait even if an event ended
// it early. The timeouts are therefore upper bounds: 3000 ms gives Connect at most 300 passes.
const Uint32 STEP_MS = 10;

}  // namespace

RoomTestClient::RoomTestClient() : host(nullptr), server(nullptr), connected(false) {
    enet_initialize();
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    // Port 0 lets the system pick a free port, so several clients can run side by side.
    address.port = 0;
    host = enet_host_create(&address, 1, CHANNELS, 0, 0);
}

RoomTestClient::~RoomTestClient() {
    if (host != nullptr) {
        enet_host_destroy(host);
    }
}

Uint16 RoomTestClient::Port() const {
    ENetAddress address;
    // Asks the socket, because the address given at creation held port 0.
    if (host == nullptr || enet_socket_get_address(host->socket, &address) != 0) {
        return 0;
    }
    return address.port;
}

bool RoomTestClient::Connect(Uint16 port, Uint32 timeoutMs) {
    if (host == nullptr) {
        return false;
    }
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = port;
    // This just starts the handshake; servicing the host in the loop below completes it.
    server = enet_host_connect(host, &address, CHANNELS, 0);
    if (server == nullptr) {
        return false;
    }
    ENetEvent event;
    for (Uint32 waited = 0; waited < timeoutMs; waited += STEP_MS) {
        if (enet_host_service(host, &event, STEP_MS) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) {
            connected = true;
            return true;
        }
    }
    return false;
}

void RoomTestClient::Send(const RoomPacket& packet, bool reliable) {
    Uint8 buffer[RoomPacket::MAX_SIZE];
    const size_t size = packet.Encode(buffer, sizeof(buffer));
    SendBytes(std::vector<Uint8>(buffer, buffer + size), reliable);
}

void RoomTestClient::SendBytes(const std::vector<Uint8>& bytes, bool reliable) {
    if (!connected || bytes.empty()) {
        return;
    }
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // Reliable packets go on channel 1, the others on channel 0. ENet takes ownership of the
    // packet when the send succeeds, so it is freed here on failure alone.
    if (enet_peer_send(server, reliable ? 1 : 0, packet) != 0) {
        enet_packet_destroy(packet);
    }
    // Sends now instead of at the next service call.
    enet_host_flush(host);
}

bool RoomTestClient::Receive(Received* out, Uint32 timeoutMs) {
    ENetEvent event;
    // With <=, a timeout of 0 still makes one pass of up to STEP_MS.
    for (Uint32 waited = 0; waited <= timeoutMs; waited += STEP_MS) {
        if (enet_host_service(host, &event, STEP_MS) <= 0) {
            continue;
        }
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            connected = false;
            return false;
        }
        if (event.type != ENET_EVENT_TYPE_RECEIVE) {
            continue;
        }
        out->bytes.assign(event.packet->data, event.packet->data + event.packet->dataLength);
        out->reliable = (event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
        enet_packet_destroy(event.packet);
        // Decodes from the copy in out->bytes, since ENet's packet is already freed.
        return RoomPacket::Decode(out->bytes.data(), out->bytes.size(), &out->packet);
    }
    return false;
}

bool RoomTestClient::Poll(Received* out) {
    ENetEvent event;
    while (enet_host_service(host, &event, 0) > 0) {
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            connected = false;
            return false;
        }
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            out->bytes.assign(event.packet->data, event.packet->data + event.packet->dataLength);
            out->reliable = (event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
            enet_packet_destroy(event.packet);
            return RoomPacket::Decode(out->bytes.data(), out->bytes.size(), &out->packet);
        }
    }
    return false;
}

bool RoomTestClient::Drain(Uint32 timeoutMs) {
    ENetEvent event;
    for (Uint32 waited = 0; waited <= timeoutMs; waited += STEP_MS) {
        // Tested before servicing, so an idle connection returns at once. The second list holds
        // reliable commands sent but not yet acknowledged.
        if (enet_list_empty(&server->outgoingCommands) &&
            enet_list_empty(&server->sentReliableCommands)) {
            return true;
        }
        if (enet_host_service(host, &event, STEP_MS) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(event.packet);
        }
    }
    return false;
}

bool RoomTestClient::AwaitDisconnect(Uint32 timeoutMs) {
    ENetEvent event;
    for (Uint32 waited = 0; waited <= timeoutMs; waited += STEP_MS) {
        if (enet_host_service(host, &event, STEP_MS) > 0) {
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                connected = false;
                return true;
            }
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(event.packet);
            }
        }
    }
    return false;
}

}  // namespace test
