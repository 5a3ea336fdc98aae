// Hostile clients against a running match server on the loopback, while a
// normal room plays on: two players (127.0.0.10 and .11) make a room, have it
// relayed and send a match's 25 packets a second each way; meanwhile, each
// from an address of its own in 127.0.0.0/8 (the server limits per address):
//   garbage   raw datagrams of random bytes and sizes (127.0.0.2), which must
//             get no answer at all;
//   flood     many clients from one address, each asking for a room
//             (127.0.0.3);
//   guessing  one client joining random codes (127.0.0.4);
//   silent    many clients that connect and then say nothing (127.0.0.5);
//   oversized ENet packets far beyond any room packet (127.0.0.6);
//   malformed room packets of every kind of fault (127.0.0.7).
// Then checks that the room's relay kept flowing, untouched by anyone else's
// bytes; that flood and guessing were refused as TOO_MANY_REQUESTS and never
// reached the room, and the flood's address held to fewer connections than it
// tried; that the silent clients and the one sending malformed packets were
// disconnected (the silent ones need SECONDS above the server's 30 s limit
// for a connection in no room); that the server's memory (VmRSS) grew by at
// most the allowance; and prints how many malformed room packets it sent,
// for the caller to compare with the server's count.
//
// Usage: server-hostile SERVER-PORT SERVER-PID SECONDS RSS-ALLOWANCE-KB
// Exits 0 when every check holds, 1 otherwise, 2 on bad usage or setup.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

#include "RoomClient.h"
#include "RoomPacket.h"

namespace {

// Milliseconds of a steady clock (SDL stays out: the server's tests run
// without it, as the server does).
Uint32 Ticks() {
    return static_cast<Uint32>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

void Sleep(Uint32 ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A match packet of the normal room: a tag no attacker sends, the side, a
// sequence number, padding to the size of a usual INPUTS packet.
const size_t MATCH_PACKET_SIZE = 18;
const Uint8 TAG[4] = {'R', 'O', 'O', 'M'};

long ReadRssKb(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

int failures = 0;

void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
    if (!ok) {
        ++failures;
    }
}

// One side of the normal room.
struct Player {
    test::RoomClient client;
    int side = 0;
    Uint32 sent = 0;
    Uint32 received = 0;
    Uint32 foreign = 0;
    Uint32 lastSequence = 0;
    // The longest wait between two packets from the other side.
    Uint32 lastArrival = 0;
    Uint32 longestGap = 0;

    void Listen() {
        client.onRelay = [this](const Uint8* data, size_t size) {
            const bool ours =
                size == MATCH_PACKET_SIZE && std::memcmp(data, TAG, 4) == 0 && data[4] == 1 - side;
            if (!ours) {
                ++foreign;
                return;
            }
            ++received;
            const Uint32 now = Ticks();
            if (lastArrival != 0 && now - lastArrival > longestGap) {
                longestGap = now - lastArrival;
            }
            lastArrival = now;
            lastSequence = static_cast<Uint32>(data[5]) << 24 | static_cast<Uint32>(data[6]) << 16 |
                           static_cast<Uint32>(data[7]) << 8 | data[8];
        };
    }
    void SendOne() {
        Uint8 data[MATCH_PACKET_SIZE] = {};
        std::memcpy(data, TAG, 4);
        data[4] = static_cast<Uint8>(side);
        data[5] = static_cast<Uint8>(sent >> 24);
        data[6] = static_cast<Uint8>(sent >> 16);
        data[7] = static_cast<Uint8>(sent >> 8);
        data[8] = static_cast<Uint8>(sent);
        if (client.SendRelay(data, sizeof(data))) {
            ++sent;
        }
    }
};

bool OpenClient(test::RoomClient& client, const char* local, Uint16 port) {
    std::string error;
    if (!client.Open(local, "127.0.0.1", port, &error)) {
        std::fprintf(stderr, "server-hostile: %s\n", error.c_str());
        return false;
    }
    return true;
}

// Pumps the clients until done() or the time is up.
template <typename Done>
bool PumpUntil(const std::vector<test::RoomClient*>& clients, Uint32 ms, Done done) {
    const Uint32 start = Ticks();
    while (!done()) {
        if (Ticks() - start > ms) {
            return false;
        }
        for (test::RoomClient* client : clients) {
            client->Pump(1);
        }
    }
    return true;
}

// The malformed room packets: each breaks one rule of the codec.
std::vector<std::vector<Uint8>> MalformedPackets() {
    RoomPacket create;
    create.kind = RoomPacket::CREATE;
    create.protocol = 1;
    create.candidateCount = 0;
    create.SetGameVersion("1.2");
    Uint8 good[RoomPacket::MAX_SIZE];
    const size_t goodSize = create.Encode(good, sizeof(good));
    std::vector<std::vector<Uint8>> bad;
    bad.push_back({0});                                            // no such kind
    bad.push_back({19});                                           // just below the first kind
    bad.push_back({30});                                           // just past the last kind
    bad.push_back({RoomPacket::CREATED, 'A'});                     // a server's kind, cut short
    bad.push_back(std::vector<Uint8>(good, good + goodSize - 1));  // one byte short
    std::vector<Uint8> longer(good, good + goodSize);
    longer.push_back(0);  // one byte too many
    bad.push_back(longer);
    std::vector<Uint8> padded(good, good + goodSize);
    padded.back() = 0xFF;  // padding that is not zero
    bad.push_back(padded);
    std::vector<Uint8> unprintable(good, good + goodSize);
    unprintable[4] = 0x01;  // the version's first character
    bad.push_back(unprintable);
    std::vector<Uint8> tooMany(good, good + goodSize);
    tooMany[3 + 3] = RoomPacket::MAX_CANDIDATES + 1;  // after "1.2": the candidate count
    bad.push_back(tooMany);
    RoomPacket join;
    join.kind = RoomPacket::JOIN;
    join.protocol = 1;
    join.candidateCount = 0;
    join.SetGameVersion("1.2");
    join.SetCode("ABCDEF");
    Uint8 joinBytes[RoomPacket::MAX_SIZE];
    const size_t joinSize = join.Encode(joinBytes, sizeof(joinBytes));
    std::vector<Uint8> badCode(joinBytes, joinBytes + joinSize);
    badCode[3 + 3] = '0';  // 0 is not a code character
    bad.push_back(badCode);
    bad.push_back({RoomPacket::RELAY});  // a relay with nothing to carry
    bad.push_back({RoomPacket::RELAY, 4, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0});  // a relay, in no room
    bad.push_back({RoomPacket::RELAY_ASK, 0});  // an empty kind with a byte
    bad.push_back({RoomPacket::PEER, 0});       // no candidates
    return bad;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 5) {
        std::fprintf(stderr,
                     "Usage: server-hostile SERVER-PORT SERVER-PID SECONDS RSS-ALLOWANCE-KB\n");
        return 2;
    }
    const Uint16 port = static_cast<Uint16>(std::atoi(argv[1]));
    const int serverPid = std::atoi(argv[2]);
    const Uint32 seconds = static_cast<Uint32>(std::atoi(argv[3]));
    const long allowanceKb = std::atol(argv[4]);
    if (!test::StartEnet()) {
        std::fprintf(stderr, "server-hostile: ENet does not start\n");
        return 2;
    }

    // The normal room, relayed.
    Player host, guest;
    host.side = 0;
    guest.side = 1;
    host.Listen();
    guest.Listen();
    if (!OpenClient(host.client, "127.0.0.10", port) ||
        !OpenClient(guest.client, "127.0.0.11", port)) {
        return 2;
    }
    std::vector<test::RoomClient*> room = {&host.client, &guest.client};
    const Uint32 setupMs = 10000;
    if (!PumpUntil(room, setupMs, [&] { return host.client.IsConnected(); }) ||
        !host.client.Create() ||
        !PumpUntil(room, setupMs, [&] { return !host.client.GetCode().empty(); }) ||
        !PumpUntil(room, setupMs, [&] { return guest.client.IsConnected(); }) ||
        !guest.client.Join(host.client.GetCode().c_str()) ||
        !PumpUntil(room, setupMs,
                   [&] { return host.client.HasPeer() && guest.client.HasPeer(); }) ||
        !host.client.AskRelay() || !guest.client.AskRelay() || !PumpUntil(room, setupMs, [&] {
            return host.client.IsRelaying() && guest.client.IsRelaying();
        })) {
        std::fprintf(stderr, "server-hostile: the normal room did not get relayed (code \"%s\")\n",
                     host.client.GetCode().c_str());
        return 2;
    }
    std::printf("room %s relayed\n", host.client.GetCode().c_str());
    const long rssBefore = ReadRssKb(serverPid);

    // The attackers.
    std::mt19937 random(24);
    const int garbageSocket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in garbageFrom = {};
    garbageFrom.sin_family = AF_INET;
    garbageFrom.sin_addr.s_addr = inet_addr("127.0.0.2");
    sockaddr_in serverAddress = {};
    serverAddress.sin_family = AF_INET;
    serverAddress.sin_addr.s_addr = inet_addr("127.0.0.1");
    serverAddress.sin_port = htons(port);
    if (garbageSocket < 0 ||
        bind(garbageSocket, reinterpret_cast<sockaddr*>(&garbageFrom), sizeof(garbageFrom)) != 0) {
        std::fprintf(stderr, "server-hostile: no socket for the garbage\n");
        return 2;
    }
    test::RoomClient guesser, oversized, malformed;
    // More clients from one address than any one address may have.
    const int CROWD = 48;
    std::vector<std::unique_ptr<test::RoomClient>> flood, silent;
    if (!OpenClient(guesser, "127.0.0.4", port) || !OpenClient(oversized, "127.0.0.6", port) ||
        !OpenClient(malformed, "127.0.0.7", port)) {
        return 2;
    }
    for (int i = 0; i < CROWD; ++i) {
        flood.emplace_back(new test::RoomClient);
        silent.emplace_back(new test::RoomClient);
        if (!OpenClient(*flood.back(), "127.0.0.3", port) ||
            !OpenClient(*silent.back(), "127.0.0.5", port)) {
            return 2;
        }
    }
    std::vector<bool> floodAskedBy(CROWD, false), silentConnected(CROWD, false);
    const std::vector<std::vector<Uint8>> badPackets = MalformedPackets();
    std::vector<test::RoomClient*> attackers = {&guesser, &oversized, &malformed};
    bool malformedConnected = false;

    Uint32 garbageSent = 0, garbageAnswers = 0, floodAsked = 0, guesses = 0;
    Uint32 oversizedSent = 0, malformedSent = 0, malformedFirst = 0, malformedGone = 0;
    long rssPeak = rssBefore;
    const Uint32 start = Ticks();
    Uint32 nextStep = start;
    Uint8 datagram[1500];
    // 25 frames a second, as a match runs; the attackers act every frame.
    while (Ticks() - start < seconds * 1000) {
        const Uint32 now = Ticks();
        if (static_cast<Sint32>(now - nextStep) >= 0) {
            nextStep += 40;
            host.SendOne();
            guest.SendOne();
            host.client.Flush();
            guest.client.Flush();
            // Garbage: 40 datagrams a frame, 1 to 1500 random bytes.
            for (int i = 0; i < 40; ++i) {
                const size_t size = 1 + random() % sizeof(datagram);
                for (size_t b = 0; b < size; ++b) {
                    datagram[b] = static_cast<Uint8>(random());
                }
                if (sendto(garbageSocket, datagram, size, 0,
                           reinterpret_cast<sockaddr*>(&serverAddress),
                           sizeof(serverAddress)) == static_cast<ssize_t>(size)) {
                    ++garbageSent;
                }
            }
            // Flood: every client of the crowd asks for a room once it is in.
            for (int i = 0; i < CROWD; ++i) {
                if (!floodAskedBy[i] && flood[i]->IsConnected() && flood[i]->Create()) {
                    floodAskedBy[i] = true;
                    ++floodAsked;
                }
            }
            // Guessing: two random codes a frame.
            if (guesser.IsConnected()) {
                for (int i = 0; i < 2; ++i) {
                    char code[RoomPacket::CODE_LENGTH + 1] = {};
                    for (size_t c = 0; c < RoomPacket::CODE_LENGTH; ++c) {
                        code[c] =
                            RoomPacket::CODE_ALPHABET[random() % RoomPacket::CODE_ALPHABET_SIZE];
                    }
                    guesses += guesser.Join(code) ? 1 : 0;
                }
            }
            // Oversized: one packet of 1 to 64 KiB a frame, reliable or not.
            if (oversized.IsConnected() && oversizedSent < 100) {
                std::vector<Uint8> big(
                    oversizedSent == 0 ? RoomPacket::MAX_SIZE + 1 : 1024 + random() % (63 * 1024),
                    RoomPacket::RELAY);
                oversizedSent += oversized.SendRaw(big.data(), big.size(), random() % 2 == 0,
                                                   static_cast<Uint8>(random() % 2))
                                     ? 1
                                     : 0;
            }
            // Malformed: the whole list once a second, until the server
            // closes the connection (long before its 30 s for a connection
            // that asks for nothing). Reliable, as requests go: one longer
            // than any packet of ours would stop the reliable channel at
            // ENet's size check, so that goes unreliable, among the oversized.
            if (malformed.IsConnected() &&
                (now - start) / 1000 >= malformedSent / badPackets.size()) {
                if (malformedFirst == 0) {
                    malformedFirst = now;
                }
                for (const std::vector<Uint8>& bad : badPackets) {
                    malformedSent += malformed.SendRaw(bad.data(), bad.size(), true, 1) ? 1 : 0;
                }
            }
            if (malformedFirst != 0 && malformedGone == 0 && malformed.IsDisconnected()) {
                malformedGone = now;
            }
            const long rss = ReadRssKb(serverPid);
            rssPeak = rss > rssPeak ? rss : rssPeak;
        }
        for (test::RoomClient* client : room) {
            client->Pump(0);
        }
        for (test::RoomClient* client : attackers) {
            client->Pump(0);
        }
        malformedConnected = malformedConnected || malformed.IsConnected();
        for (int i = 0; i < CROWD; ++i) {
            flood[i]->Pump(0);
            // Their ENet hosts answer the server's pings, nothing more.
            silent[i]->Pump(0);
            silentConnected[i] = silentConnected[i] || silent[i]->IsConnected();
        }
        while (recv(garbageSocket, datagram, sizeof(datagram), 0) > 0) {
            ++garbageAnswers;
        }
        Sleep(1);
    }
    // What was sent in the last frames arrives.
    PumpUntil(room, 500, [] { return false; });
    close(garbageSocket);
    const long rssAfter = ReadRssKb(serverPid);

    int floodRooms = 0, floodRefused = 0, floodIn = 0, silentIn = 0, silentLeft = 0;
    for (int i = 0; i < CROWD; ++i) {
        floodRooms += flood[i]->GetCode().empty() ? 0 : 1;
        floodRefused += flood[i]->GetRefusals(RoomPacket::TOO_MANY_REQUESTS);
        floodIn += floodAskedBy[i] ? 1 : 0;
        silentIn += silentConnected[i] ? 1 : 0;
        silentLeft += silentConnected[i] && silent[i]->IsDisconnected() ? 1 : 0;
    }
    std::printf(
        "room: host sent %u received %u (longest gap %u ms), guest sent %u received %u "
        "(longest gap %u ms)\n",
        host.sent, host.received, host.longestGap, guest.sent, guest.received, guest.longestGap);
    std::printf(
        "garbage %u datagrams (%u answered); flood %d of %d clients in, %u requests, %d "
        "rooms, %d refused; %u guesses; %u oversized; silent %d of %d in, %d of them "
        "disconnected\n",
        garbageSent, garbageAnswers, floodIn, CROWD, floodAsked, floodRooms, floodRefused, guesses,
        oversizedSent, silentIn, CROWD, silentLeft);
    std::printf("server RSS %ld kB before, %ld kB at the most, %ld kB after\n", rssBefore, rssPeak,
                rssAfter);
    std::printf("malformed room packets sent: %u\n", malformedSent);

    // The match packets are unreliable, and ENet thins them out when its
    // round trips vary (the server is busy with the attackers): a match
    // stands a few lost, not a stall. At least 95 % must come through, and
    // never 1.5 s without one (half the silence a match stands; on a loaded
    // machine this program itself may wait a few hundred ms for a core).
    Check(host.sent > 20 * seconds && guest.received * 100 >= host.sent * 95 &&
              host.received * 100 >= guest.sent * 95,
          "the room's relay carried at least 95 % of the packets both ways");
    Check(host.longestGap <= 1500 && guest.longestGap <= 1500,
          "the room's relay never stalled for 1.5 s");
    Check(host.foreign == 0 && guest.foreign == 0, "nothing but the other player reached the room");
    Check(!host.client.IsDisconnected() && !guest.client.IsDisconnected() &&
              !host.client.IsStopping() && !guest.client.IsStopping(),
          "the room's players stayed connected");
    Check(garbageSent > 0 && garbageAnswers == 0, "garbage got no answer");
    Check(floodIn > 0 && floodIn < CROWD, "one address got in with only some of its connections");
    Check(floodRefused > 0 && floodRooms + floodRefused == floodIn,
          "the flood of rooms was refused as too many (" + std::to_string(floodRooms) +
              " rooms made)");
    Check(guesser.GetRefusals() > 0 && !guesser.HasPeer(), "code guessing never reached a room");
    Check(static_cast<Uint32>(guesser.GetRefusals(RoomPacket::TOO_MANY_REQUESTS)) > guesses / 2,
          "most guesses were refused as too many");
    Check(malformedSent > 0 && oversizedSent > 0, "the malformed and oversized packets went out");
    Check(silentIn > 0 && silentLeft == silentIn,
          "connections that never asked for anything were closed");
    Check(malformedConnected && malformedGone != 0 && malformedGone - malformedFirst < 10000,
          "the client sending malformed packets was disconnected within 10 s");
    int undecodable =
        host.client.GetUndecodable() + guest.client.GetUndecodable() + guesser.GetUndecodable();
    for (auto& client : flood) {
        undecodable += client->GetUndecodable();
    }
    Check(undecodable == 0, "every packet from the server decodes");
    Check(rssBefore > 0 && rssPeak - rssBefore <= allowanceKb,
          "the server's memory stayed within " + std::to_string(allowanceKb) + " kB of growth");
    return failures == 0 ? 0 : 1;
}
