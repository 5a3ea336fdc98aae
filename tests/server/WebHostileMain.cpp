// Hostile WebSocket clients against a running match server on the loopback,
// while a normal room of two WebSocket players (127.0.0.10 and .11) plays on,
// 25 packets a second each way. Meanwhile, each from an address of its own
// in 127.0.0.0/8:
//   garbage   TCP connections that send random bytes instead of an HTTP
//             request (127.0.0.2);
//   text      a player sending text frames and packets that do not decode
//             (127.0.0.3);
//   huge      a frame announcing a gigabyte, then a megabyte of it (127.0.0.4);
//   slow      a room whose creator never reads (127.0.0.5, its receive
//             buffer small) while its partner (127.0.0.6) floods it with
//             relayed packets;
//   many      more WebSocket connections from one address than the server
//             allows (127.0.0.7);
//   silent    TCP connections that never finish a request (127.0.0.8).
// Then checks that the normal room's every packet arrived in order and
// untouched; that the garbage, text, huge, slow and silent connections were
// closed by the server, the slow reader's partner with it; that the many
// held to the per-address limit; and that the server's memory (VmRSS) grew
// by at most the allowance.
//
// Usage: server-web-hostile SERVER-PORT SERVER-PID SECONDS RSS-ALLOWANCE-KB
//        MAX-PER-ADDRESS
// Exits 0 when every check holds, 1 otherwise, 2 on bad usage or setup.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "RoomPacket.h"
#include "WebSocketTestClient.h"

namespace {

using test::WebSocketTestClient;
using Bytes = std::vector<Uint8>;
using Client = std::unique_ptr<WebSocketTestClient>;

const Uint32 WAIT_MS = 3000;
const Uint32 PACKET_EVERY_MS = 40;
// Larger than the server's queue for one connection and the kernel's
// buffers on the way, many times over.
const size_t FLOOD_PACKET = RoomPacket::MAX_SIZE;
const int MANY = 80;
const int GARBAGE = 20;
const int SILENT = 20;

Uint32 Ticks() {
    return static_cast<Uint32>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

long ReadRssKb(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmRSS:") == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

int failures = 0;
void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    if (!ok) {
        ++failures;
    }
}

Bytes Encoded(const RoomPacket& packet) {
    Uint8 buffer[RoomPacket::MAX_SIZE];
    return Bytes(buffer, buffer + packet.Encode(buffer, sizeof(buffer)));
}

Bytes Request(RoomPacket::Kind kind, const char* code) {
    RoomPacket packet;
    packet.kind = kind;
    packet.protocol = 3;
    packet.SetGameVersion("1.2");
    if (code != nullptr) {
        packet.SetCode(code);
    }
    return Encoded(packet);
}

bool NextPacket(WebSocketTestClient* client, RoomPacket::Kind kind, RoomPacket* out) {
    WebSocketTestClient::Frame frame;
    return client->Receive(&frame, WAIT_MS) && frame.opcode == WebSocketTestClient::BINARY &&
           RoomPacket::Decode(frame.payload.data(), frame.payload.size(), out) && out->kind == kind;
}

Client Player(const char* local, Uint16 port) {
    Client client(new WebSocketTestClient);
    client->SetLocalAddress(local);
    if (!client->Connect(port, WAIT_MS)) {
        return nullptr;
    }
    return client;
}

// Creator and joiner in one relayed room; false when it could not be made.
bool MakeRoom(WebSocketTestClient* creator, WebSocketTestClient* joiner) {
    RoomPacket created;
    RoomPacket relaying;
    return creator->SendBinary(Request(RoomPacket::CREATE, nullptr)) &&
           NextPacket(creator, RoomPacket::CREATED, &created) &&
           joiner->SendBinary(Request(RoomPacket::JOIN, created.code)) &&
           NextPacket(joiner, RoomPacket::RELAYING, &relaying);
}

// A match packet of the normal room: its sender's side and sequence number,
// padded to an INPUTS packet's size.
Bytes MatchPacket(int side, Uint32 sequence) {
    Bytes bytes(18, static_cast<Uint8>(0xC0 + side));
    bytes[0] = RoomPacket::RELAY;
    for (int i = 0; i < 4; ++i) {
        bytes[1 + i] = static_cast<Uint8>(sequence >> (24 - 8 * i));
    }
    return bytes;
}

// Reads what waits for a normal player; false on anything not the next
// packet in order.
bool TakeMatchPackets(WebSocketTestClient* player, int fromSide, Uint32* expected) {
    WebSocketTestClient::Frame frame;
    while (player->Receive(&frame, 0)) {
        if (frame.payload != MatchPacket(fromSide, *expected)) {
            return false;
        }
        ++*expected;
    }
    return !player->IsClosed();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: server-web-hostile SERVER-PORT SERVER-PID SECONDS RSS-ALLOWANCE-KB "
                     "MAX-PER-ADDRESS\n");
        return 2;
    }
    const Uint16 port = static_cast<Uint16>(std::atoi(argv[1]));
    const int serverPid = std::atoi(argv[2]);
    const Uint32 seconds = static_cast<Uint32>(std::atoi(argv[3]));
    const long allowanceKb = std::atol(argv[4]);
    const int perAddress = std::atoi(argv[5]);

    Client creator = Player("127.0.0.10", port);
    Client joiner = Player("127.0.0.11", port);
    if (!creator || !joiner || !MakeRoom(creator.get(), joiner.get())) {
        std::fprintf(stderr, "server-web-hostile: the normal room could not be made\n");
        return 2;
    }
    RoomPacket relaying;
    NextPacket(creator.get(), RoomPacket::RELAYING, &relaying);
    const long rssBefore = ReadRssKb(serverPid);

    std::mt19937 random(12345);
    std::vector<Client> garbage;
    for (int i = 0; i < GARBAGE; ++i) {
        Client client(new WebSocketTestClient);
        client->SetLocalAddress("127.0.0.2");
        if (client->ConnectTcp(port, WAIT_MS)) {
            Bytes bytes(1 + random() % 3000);
            for (Uint8& b : bytes) {
                b = static_cast<Uint8>(random());
            }
            client->SendRaw(bytes);
            garbage.push_back(std::move(client));
        }
    }

    Client text = Player("127.0.0.3", port);
    Check(text != nullptr, "the text sender connects");
    if (text) {
        // More than the server's limit of malformed packets.
        for (int i = 0; i < 40; ++i) {
            text->SendFrame(WebSocketTestClient::TEXT, {'h', 'e', 'l', 'l', 'o'});
            text->SendBinary({RoomPacket::PEER, 0});
        }
    }

    Client huge = Player("127.0.0.4", port);
    Check(huge != nullptr, "the huge frame's sender connects");
    if (huge) {
        huge->SendFrameHead(WebSocketTestClient::BINARY, Uint64(1) << 30);
        const Bytes chunk(64 * 1024, 0x5A);
        for (int i = 0; i < 16 && huge->SendRaw(chunk); ++i) {
        }
    }

    Client slow = Player("127.0.0.5", port);
    Client flooder = Player("127.0.0.6", port);
    const bool slowRoom = slow && flooder && MakeRoom(slow.get(), flooder.get());
    Check(slowRoom, "the slow reader's room is made");
    if (slowRoom) {
        slow->ShrinkReceiveBuffer(4096);
    }

    std::vector<Client> many;
    for (int i = 0; i < MANY; ++i) {
        Client client(new WebSocketTestClient);
        client->SetLocalAddress("127.0.0.7");
        if (client->Connect(port, 500)) {
            many.push_back(std::move(client));
        }
    }
    const int manyAccepted = static_cast<int>(many.size());

    std::vector<Client> silent;
    for (int i = 0; i < SILENT; ++i) {
        Client client(new WebSocketTestClient);
        client->SetLocalAddress("127.0.0.8");
        if (client->ConnectTcp(port, WAIT_MS)) {
            client->SendRaw({'G', 'E', 'T', ' '});
            silent.push_back(std::move(client));
        }
    }

    // The normal room plays while the flood goes on.
    Uint32 sent[2] = {0, 0};
    Uint32 expected[2] = {0, 0};
    bool inOrder = true;
    bool flooderDropped = false;
    const Uint32 start = Ticks();
    Uint32 lastSent = start;
    const Bytes flood = Bytes(FLOOD_PACKET, 0xF1);
    Bytes floodPacket = flood;
    floodPacket[0] = RoomPacket::RELAY;
    while (Ticks() - start < seconds * 1000) {
        if (Ticks() - lastSent >= PACKET_EVERY_MS) {
            lastSent = Ticks();
            creator->SendBinary(MatchPacket(0, sent[0]++));
            joiner->SendBinary(MatchPacket(1, sent[1]++));
        }
        inOrder = TakeMatchPackets(joiner.get(), 0, &expected[1]) && inOrder;
        inOrder = TakeMatchPackets(creator.get(), 1, &expected[0]) && inOrder;
        if (slowRoom && !flooderDropped) {
            for (int i = 0; i < 8; ++i) {
                flooder->SendBinary(floodPacket);
            }
            WebSocketTestClient::Frame frame;
            flooder->Receive(&frame, 0);
            flooderDropped = flooder->IsClosed();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The last packets on their way.
    const Uint32 settle = Ticks();
    while (Ticks() - settle < 500) {
        inOrder = TakeMatchPackets(joiner.get(), 0, &expected[1]) && inOrder;
        inOrder = TakeMatchPackets(creator.get(), 1, &expected[0]) && inOrder;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const long rssAfter = ReadRssKb(serverPid);

    Check(inOrder, "the normal room's packets arrived in order and untouched");
    Check(expected[1] == sent[0] && expected[0] == sent[1],
          "the normal room's every packet arrived (" + std::to_string(expected[1]) + "/" +
              std::to_string(sent[0]) + ", " + std::to_string(expected[0]) + "/" +
              std::to_string(sent[1]) + ")");
    int garbageClosed = 0;
    for (const Client& client : garbage) {
        garbageClosed += client->AwaitClose(WAIT_MS) ? 1 : 0;
    }
    Check(garbageClosed == static_cast<int>(garbage.size()) && !garbage.empty(),
          "every garbage connection was closed (" + std::to_string(garbageClosed) + " of " +
              std::to_string(garbage.size()) + ")");
    Check(text && text->AwaitClose(WAIT_MS), "the text sender was dropped");
    Check(huge && huge->AwaitClose(WAIT_MS), "the huge frame's sender was dropped");
    Check(slowRoom && slow->AwaitClose(WAIT_MS), "the slow reader was dropped");
    Check(slowRoom && (flooderDropped || flooder->AwaitClose(WAIT_MS)),
          "the slow reader's partner was let go with it");
    Check(manyAccepted <= perAddress && manyAccepted > 0,
          "one address held to the limit (" + std::to_string(manyAccepted) + " of " +
              std::to_string(MANY) + " accepted, limit " + std::to_string(perAddress) + ")");
    int silentClosed = 0;
    for (const Client& client : silent) {
        silentClosed += client->AwaitClose(WAIT_MS) ? 1 : 0;
    }
    Check(silentClosed == static_cast<int>(silent.size()) && !silent.empty(),
          "every silent connection was closed (" + std::to_string(silentClosed) + " of " +
              std::to_string(silent.size()) + ")");
    Check(rssBefore > 0 && rssAfter - rssBefore <= allowanceKb,
          "the server's memory grew by " + std::to_string(rssAfter - rssBefore) + " KB (at most " +
              std::to_string(allowanceKb) + ")");
    return failures == 0 ? 0 : 1;
}
