#include "EnetServer.h"

#include "RoomPacket.h"

namespace {

// As the game's own ENet links: 0 unreliable, 1 reliable.
const size_t CHANNELS = 2;
const enet_uint8 RELIABLE_CHANNEL = 1;
const Uint32 TICK_MS = 1000;
// The longest wait for something to do: ENet's timers (resends, pings) are
// served at least this often. With a WebServer, one wait covers its sockets
// and ENet's (which libwebsockets watches too).
const Uint32 SERVICE_WAIT_MS = 100;
const Uint32 UNWATCHED_WAIT_MS = 1;
// What ENet may hold for one peer while reassembling its packets: no packet
// of ours is fragmented, so this only bounds a hostile peer.
const size_t MAX_WAITING_DATA = 64 * 1024;

}  // namespace

EnetServer::EnetServer(const ServerLimits& limits)
    : limits(limits),
      host(nullptr),
      enetStarted(false),
      rooms(nullptr),
      web(nullptr),
      watched(false) {}

EnetServer::~EnetServer() {
    Close();
}

bool EnetServer::Open(Uint16 port) {
    if (!enetStarted) {
        if (enet_initialize() != 0) {
            return false;
        }
        enetStarted = true;
    }
    if (host != nullptr) {
        enet_host_destroy(host);
    }
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = port;
    host = enet_host_create(&address, static_cast<size_t>(limits.maxConnections), CHANNELS, 0, 0);
    if (host == nullptr) {
        return false;
    }
    host->duplicatePeers = static_cast<size_t>(limits.maxPerAddress);
    host->maximumPacketSize = RoomPacket::MAX_SIZE;
    host->maximumWaitingData = MAX_WAITING_DATA;
    slots.assign(static_cast<size_t>(limits.maxConnections), Slot{nullptr, 0});
    for (size_t i = 0; i < slots.size(); ++i) {
        slots[i].player = static_cast<int>(i);
    }
    return true;
}

void EnetServer::AttachWeb(WebServer* webSide) {
    web = webSide;
}

Uint16 EnetServer::Port() const {
    ENetAddress address;
    if (host == nullptr || enet_socket_get_address(host->socket, &address) != 0) {
        return 0;
    }
    return address.port;
}

void EnetServer::Close() {
    if (host != nullptr) {
        // Packets still queued are freed here, and reported to rooms.
        enet_host_destroy(host);
        host = nullptr;
    }
    if (enetStarted) {
        enet_deinitialize();
        enetStarted = false;
    }
}

void EnetServer::RelayedPacketFreed(ENetPacket* packet) {
    const Slot* slot = static_cast<const Slot*>(packet->userData);
    if (slot != nullptr && slot->rooms != nullptr) {
        slot->rooms->Delivered(slot->player, packet->dataLength);
    }
}

void EnetServer::Send(int player, const Uint8* data, size_t size, bool reliable) {
    if (web != nullptr && player >= limits.maxConnections) {
        web->Send(player, data, size);
        return;
    }
    if (host == nullptr || player < 0 || static_cast<size_t>(player) >= host->peerCount) {
        return;
    }
    ENetPacket* packet = enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (packet != nullptr &&
        enet_peer_send(&host->peers[player], reliable ? RELIABLE_CHANNEL : 0, packet) != 0) {
        enet_packet_destroy(packet);
    }
}

void EnetServer::Relay(int player, const Uint8* data, size_t size) {
    ENetPacket* packet = nullptr;
    if (host != nullptr && player >= 0 && static_cast<size_t>(player) < host->peerCount) {
        packet = enet_packet_create(data, size, ENET_PACKET_FLAG_RELIABLE);
    }
    if (packet == nullptr) {
        if (rooms != nullptr) {
            rooms->Delivered(player, size);
        }
        return;
    }
    packet->freeCallback = RelayedPacketFreed;
    packet->userData = &slots[static_cast<size_t>(player)];
    if (enet_peer_send(&host->peers[player], RELIABLE_CHANNEL, packet) != 0) {
        enet_packet_destroy(packet);
    }
}

void EnetServer::SendCounted(int player, const Uint8* data, size_t size) {
    if (web != nullptr && player >= limits.maxConnections) {
        web->Relay(player, data, size);
        return;
    }
    Relay(player, data, size);
}

void EnetServer::Drop(int player) {
    if (web != nullptr && player >= limits.maxConnections) {
        web->Drop(player);
        return;
    }
    if (host != nullptr && player >= 0 && static_cast<size_t>(player) < host->peerCount) {
        enet_peer_disconnect_later(&host->peers[player], 0);
    }
}

void EnetServer::Handle(const ENetEvent& event, Uint32 now) {
    const int player = static_cast<int>(event.peer - host->peers);
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            enet_peer_timeout(event.peer, 0, limits.peerTimeoutMinMs, limits.peerTimeoutMaxMs);
            rooms->Connected(player, ENET_NET_TO_HOST_32(event.peer->address.host),
                             event.peer->address.port, now);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            rooms->Disconnected(player, now);
            break;
        case ENET_EVENT_TYPE_RECEIVE: {
            ENetPacket* packet = event.packet;
            const int target = rooms->Received(player, packet->data, packet->dataLength, now);
            if (target < 0) {
                enet_packet_destroy(packet);
                break;
            }
            if (target >= limits.maxConnections) {
                if (web != nullptr) {
                    web->Relay(target, packet->data, packet->dataLength);
                } else {
                    rooms->Delivered(target, packet->dataLength);
                }
                enet_packet_destroy(packet);
                break;
            }
            // The same packet goes on: same bytes, channel and reliability.
            packet->freeCallback = RelayedPacketFreed;
            packet->userData = &slots[static_cast<size_t>(target)];
            if (enet_peer_send(&host->peers[target], event.channelID, packet) != 0) {
                enet_packet_destroy(packet);
            }
            break;
        }
        case ENET_EVENT_TYPE_NONE:
            break;
    }
}

void EnetServer::Serve(Uint32 waitMs) {
    ENetEvent event;
    int got = enet_host_service(host, &event, web != nullptr ? 0 : waitMs);
    while (got > 0) {
        Handle(event, enet_time_get());
        got = enet_host_check_events(host, &event);
    }
    if (web != nullptr) {
        // What ENet's side queued to WebSockets is written now; then one
        // wait for either side. What the WebSocket side relays towards ENet
        // meanwhile goes out at the next turn's service, at once.
        web->Service();
        enet_host_flush(host);
        web->Wait(watched ? waitMs : UNWATCHED_WAIT_MS);
    }
}

void EnetServer::Run(const volatile std::sig_atomic_t* stop, RoomServer* served) {
    rooms = served;
    for (Slot& slot : slots) {
        slot.rooms = served;
    }
    if (web != nullptr) {
        web->Attach(served, this);
        // Without it, ENet's packets would wait out the WebSocket side's
        // waits: then both are polled often instead.
        watched = web->WatchSocket(static_cast<int>(host->socket));
    }
    Uint32 lastTick = enet_time_get();
    while (*stop == 0) {
        // Watchers waiting for room in their queues are fed as soon as ENet
        // lets go of what went before, not once per wait.
        Serve(rooms->WatchersWaiting() ? 1 : SERVICE_WAIT_MS);
        rooms->FeedWatchers();
        const Uint32 now = enet_time_get();
        if (now - lastTick >= TICK_MS) {
            rooms->Tick(now);
            if (web != nullptr) {
                web->Tick(now);
            }
            lastTick = now;
        }
    }
    rooms->Stop(enet_time_get());
    enet_host_flush(host);
    const Uint32 start = enet_time_get();
    while (rooms->ConnectedPlayers() > 0 && enet_time_get() - start < limits.stopWaitMs) {
        Serve(SERVICE_WAIT_MS / 2);
    }
    enet_host_flush(host);
    if (web != nullptr) {
        web->Close();
    }
    Close();
}
