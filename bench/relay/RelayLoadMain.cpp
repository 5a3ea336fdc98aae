// The relay's load generator: plays MATCHES relayed matches at once through
// a match server on the loopback, at a match's real rate (every player sends
// a packet of PAYLOAD bytes every 40 ms, 25 a second each way), for SECONDS
// after all rooms are relayed. Each player is a game's ENet host of its own
// on an address of its own in 127.1.0.0/16 (the server limits rooms per
// address, as it should). Every payload carries its send time; on arrival
// the time it took through the server is recorded.
//
// Prints a line: matches, packets sent and received, the delay through the
// relay at the 50th, 99th percentile and the largest (microseconds), and how
// long this program waited for a core (a busy machine's delay, not the
// relay's). Given the server's process id, a second line: its time on a core
// in the measured window, per relayed packet, the matches a core would carry
// at that cost, and how long it waited for a core (the scheduler's own
// counts, /proc/PID/schedstat). Exits 0 when every room was
// relayed and at least 99 % of the packets arrived, 1 otherwise, 2 on bad
// usage.
//
// Usage: relay-load SERVER-PORT MATCHES SECONDS [SERVER-PID [PAYLOAD]]
#include <SDL.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "RoomClient.h"

namespace {

using Clock = std::chrono::steady_clock;

Uint64 NowMicros() {
    return static_cast<Uint64>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
            .count());
}

// What the scheduler counted for a process: nanoseconds on a core and
// nanoseconds waiting for one (/proc/PID/schedstat); false when unreadable.
struct CoreTime {
    Uint64 running = 0;
    Uint64 waiting = 0;
};
bool ReadCoreTime(const std::string& pid, CoreTime* out) {
    std::ifstream stat("/proc/" + pid + "/schedstat");
    unsigned long long running = 0, waiting = 0;
    if (!(stat >> running >> waiting)) {
        return false;
    }
    out->running = running;
    out->waiting = waiting;
    return true;
}

struct Player {
    test::RoomClient client;
    Uint32 match = 0;
    Uint32 side = 0;
    Uint64 nextSend = 0;
    Uint32 sent = 0;
};

std::string AddressOf(size_t player) {
    return "127.1." + std::to_string(player / 250) + "." + std::to_string(player % 250 + 1);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr,
                     "Usage: relay-load SERVER-PORT MATCHES SECONDS [SERVER-PID [PAYLOAD]]\n");
        return 2;
    }
    const Uint16 port = static_cast<Uint16>(std::atoi(argv[1]));
    const size_t matches = static_cast<size_t>(std::atoi(argv[2]));
    const Uint64 seconds = static_cast<Uint64>(std::atoi(argv[3]));
    const int serverPid = argc >= 5 ? std::atoi(argv[4]) : 0;
    const size_t payload = argc >= 6 ? static_cast<size_t>(std::atoi(argv[5])) : 16;
    if (matches < 1 || matches > 20000 || seconds < 1 || seconds > 3600 || payload < 16 ||
        payload > RoomPacket::MAX_PAYLOAD) {
        std::fprintf(stderr, "relay-load: 1 to 20000 matches, 1 to 3600 s, payload 16 to %zu\n",
                     RoomPacket::MAX_PAYLOAD);
        return 2;
    }
    if (!test::StartEnet()) {
        std::fprintf(stderr, "relay-load: ENet does not start\n");
        return 2;
    }

    const size_t count = 2 * matches;
    std::vector<std::unique_ptr<Player>> players;
    std::vector<Uint32> delays;
    delays.reserve(static_cast<size_t>(count * 25 * seconds + count));
    Uint64 received = 0;
    Uint64 foreign = 0;
    bool measuring = false;
    for (size_t i = 0; i < count; ++i) {
        players.emplace_back(new Player);
        Player& player = *players.back();
        player.match = static_cast<Uint32>(i / 2);
        player.side = static_cast<Uint32>(i % 2);
        std::string error;
        if (!player.client.Open(AddressOf(i).c_str(), "127.0.0.1", port, &error)) {
            std::fprintf(stderr, "relay-load: player %zu: %s\n", i, error.c_str());
            return 2;
        }
        player.client.onRelay = [&, match = player.match](const Uint8* data, size_t size) {
            Uint32 from;
            Uint64 sentAt;
            if (size != payload) {
                ++foreign;
                return;
            }
            std::memcpy(&from, data, 4);
            std::memcpy(&sentAt, data + 4, 8);
            if (from != match) {
                ++foreign;
                return;
            }
            if (measuring) {
                ++received;
                delays.push_back(static_cast<Uint32>(std::min<Uint64>(NowMicros() - sentAt, ~0u)));
            }
        };
    }

    // Waits on every socket at once; the event's data is the player's index.
    const int poller = epoll_create1(0);
    for (size_t i = 0; i < count; ++i) {
        epoll_event event = {};
        event.events = EPOLLIN;
        event.data.u64 = i;
        if (poller < 0 ||
            epoll_ctl(poller, EPOLL_CTL_ADD, players[i]->client.GetSocket(), &event) != 0) {
            std::fprintf(stderr, "relay-load: epoll failed\n");
            return 2;
        }
    }
    std::vector<epoll_event> ready(1024);
    auto pumpReady = [&](int waitMs) {
        const int n = epoll_wait(poller, ready.data(), static_cast<int>(ready.size()), waitMs);
        for (int k = 0; k < n; ++k) {
            players[ready[k].data.u64]->client.Pump(0);
        }
    };
    // setup(step, done): runs step once per player, then waits (at most 60 s
    // in all) until done holds for every player.
    const Uint64 setupStart = NowMicros();
    auto setup = [&](const char* what, auto step, auto done) {
        for (auto& player : players) {
            step(*player);
            player->client.Flush();
        }
        for (;;) {
            size_t missing = 0;
            for (auto& player : players) {
                if (!done(*player)) {
                    ++missing;
                    // ENet resends and answers pings only when serviced.
                    player->client.Pump(0);
                }
            }
            if (missing == 0) {
                return true;
            }
            if (NowMicros() - setupStart > 60000000ull) {
                std::fprintf(stderr, "relay-load: %zu players not %s\n", missing, what);
                return false;
            }
            pumpReady(5);
        }
    };
    const bool allReady =
        setup(
            "connected", [](Player&) {}, [](Player& p) { return p.client.IsConnected(); }) &&
        setup(
            "unthrottled", [](Player& p) { p.client.KeepEveryPacket(); },
            [](Player&) { return true; }) &&
        setup(
            "in a room",
            [](Player& p) {
                if (p.side == 0) {
                    p.client.Create();
                }
            },
            [](Player& p) { return p.side == 1 || !p.client.GetCode().empty(); }) &&
        setup(
            "joined",
            [&](Player& p) {
                if (p.side == 1) {
                    p.client.Join(players[2 * p.match]->client.GetCode().c_str());
                }
            },
            [](Player& p) { return p.client.HasPeer(); }) &&
        setup(
            "relayed", [](Player& p) { p.client.AskRelay(); },
            [](Player& p) { return p.client.IsRelaying(); });
    if (!allReady) {
        return 1;
    }
    const double setupSeconds = static_cast<double>(NowMicros() - setupStart) / 1e6;

    // Staggered: the players' sends spread evenly over each 40 ms.
    const Uint64 start = NowMicros() + 200000;
    for (size_t i = 0; i < count; ++i) {
        players[i]->nextSend = start + 40000 * i / count;
    }
    const Uint64 end = start + seconds * 1000000;
    CoreTime serverBefore, selfBefore;
    const bool serverKnown =
        serverPid > 0 && ReadCoreTime(std::to_string(serverPid), &serverBefore);
    ReadCoreTime("self", &selfBefore);
    measuring = true;
    std::vector<Uint8> data(payload, 0);
    Uint64 sent = 0;
    Uint64 lateSends = 0;
    size_t next = 0;  // players are due in index order, round after round
    for (;;) {
        const Uint64 now = NowMicros();
        if (now >= end) {
            break;
        }
        // Everyone whose time has come sends.
        for (size_t k = 0; k < count; ++k) {
            Player& player = *players[next];
            if (player.nextSend > now) {
                break;
            }
            if (now - player.nextSend > 5000) {
                ++lateSends;
            }
            std::memcpy(data.data(), &player.match, 4);
            const Uint64 stamp = NowMicros();
            std::memcpy(data.data() + 4, &stamp, 8);
            std::memcpy(data.data() + 12, &player.sent, 4);
            if (player.client.SendRelay(data.data(), data.size())) {
                ++player.sent;
                ++sent;
            }
            player.client.Flush();
            player.nextSend += 40000;
            next = (next + 1) % count;
        }
        const Uint64 due = players[next]->nextSend;
        const Uint64 after = NowMicros();
        pumpReady(due > after ? static_cast<int>(std::min<Uint64>((due - after) / 1000, 10)) : 0);
    }
    // The last packets' way through.
    const Uint64 drain = NowMicros() + 300000;
    while (NowMicros() < drain) {
        pumpReady(10);
    }
    measuring = false;
    CoreTime serverAfter, selfAfter;
    const bool serverRead = serverKnown && ReadCoreTime(std::to_string(serverPid), &serverAfter);
    ReadCoreTime("self", &selfAfter);
    close(poller);

    std::sort(delays.begin(), delays.end());
    auto percentile = [&](double p) -> Uint32 {
        if (delays.empty()) {
            return 0;
        }
        return delays[std::min(delays.size() - 1, static_cast<size_t>(p * delays.size()))];
    };
    // The window measured: the play and the drain after it.
    const double window = static_cast<double>(seconds) + 0.3;
    std::printf(
        "matches %zu, set up in %.1f s, packets sent %llu received %llu (%.2f %%), "
        "delay us p50 %u p99 %u max %u, late sends %llu, foreign %llu; "
        "this program waited for a core %.0f %% of the time\n",
        matches, setupSeconds, static_cast<unsigned long long>(sent),
        static_cast<unsigned long long>(received),
        sent > 0 ? 100.0 * static_cast<double>(received) / static_cast<double>(sent) : 0.0,
        percentile(0.5), percentile(0.99), delays.empty() ? 0 : delays.back(),
        static_cast<unsigned long long>(lateSends), static_cast<unsigned long long>(foreign),
        100.0 * static_cast<double>(selfAfter.waiting - selfBefore.waiting) / 1e9 / window);
    if (serverRead && received > 0) {
        // Each relayed packet is one in and one out for the server; a match
        // is 50 of them a second (25 each way).
        const double running = static_cast<double>(serverAfter.running - serverBefore.running);
        const double perPacket = running / static_cast<double>(received);
        std::printf(
            "server: %.1f %% of a core, %.2f us of core time per relayed packet, so "
            "about %.0f matches per core; it waited for a core %.0f %% of the time\n",
            100.0 * running / 1e9 / window, perPacket / 1000.0, 1e9 / (perPacket * 50.0),
            100.0 * static_cast<double>(serverAfter.waiting - serverBefore.waiting) / 1e9 / window);
    }
    const bool ok = sent > 0 && foreign == 0 && received * 100 >= sent * 99;
    return ok ? 0 : 1;
}
