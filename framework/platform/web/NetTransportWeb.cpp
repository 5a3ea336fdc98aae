// The browser has no UDP sockets: a network match cannot be opened there.
#include "platform/NetTransport.h"

namespace Platform {

struct NetLink {};

NetLink* NetListen(Uint16, int, NetFailure* failure) {
    *failure = NET_UNAVAILABLE;
    return nullptr;
}

NetLink* NetConnect(const std::string&, Uint16, Uint32, NetFailure* failure) {
    *failure = NET_UNAVAILABLE;
    return nullptr;
}

NetLink* NetOpenRoom(const std::string&, Uint16, const NetRoomRequest&, NetFailure* failure) {
    *failure = NET_UNAVAILABLE;
    return nullptr;
}

void NetGetRoomState(NetLink*, NetRoomState* state) {
    state->stage = ROOM_REACHING_SERVER;
    state->end = ROOM_OPEN;
    state->code[0] = '\0';
    state->watchers = 0;
}

bool NetPoll(NetLink*, NetEvent*) {
    return false;
}

void NetSend(NetLink*, int, const Uint8*, size_t, bool) {}

void NetSendToServer(NetLink*, const Uint8*, size_t) {}

bool NetAvailable() {
    return false;
}

void NetFlush(NetLink*) {}

void NetDrop(NetLink*, int) {}

void NetSetTimeout(NetLink*, int, Uint32) {}

Uint32 NetRoundTrip(NetLink*, int) {
    return 0;
}

Uint64 NetBytesSent(NetLink*) {
    return 0;
}

void NetClose(NetLink*) {}

bool NetIsIpv6(const std::string& host) {
    return host.find(':') != std::string::npos;
}

struct NetDatagrams {};

NetDatagrams* NetDatagramOpen(Uint16, NetFailure* failure) {
    *failure = NET_UNAVAILABLE;
    return nullptr;
}

bool NetDatagramSend(NetDatagrams*, const std::string&, Uint16, const Uint8*, size_t) {
    return false;
}

size_t NetDatagramReceive(NetDatagrams*, Uint8*, size_t, std::string*, Uint16*) {
    return 0;
}

void NetDatagramClose(NetDatagrams*) {}

bool NetLocalAddresses(std::vector<std::string>* addresses) {
    addresses->clear();
    return false;
}

std::string NetMachineName() {
    return std::string();
}

}  // namespace Platform
