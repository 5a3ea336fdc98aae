// Two players of a relayed room through a match server elsewhere (another
// network namespace, bench/measure_paths.sh), each behind an impaired link of
// the benchmark's own: the tests' UdpRelay for an ENet player, a delaying TCP
// proxy (below) for a WebSocket player, both on this side's loopback. Player
// A is on ENet; player B on ENet or on WebSocket. Each sends its inputs at
// the game's pace, one INPUTS packet a step carrying every input the other
// has not acknowledged (as NetSession does), and notes when each of the
// other's inputs first arrives; every clock is this process's.
//
// Prints, for each direction, the inputs sent and arrived, the one-way times
// (median, 90th and 99th percentiles, largest) and how many arrived more
// than the prediction window (maxPrediction steps of stepLength) after they
// were sent, or never: a step of the receiver's would have waited.
//
// Usage: relay-paths SERVER-ADDR UDP-PORT WEB-PORT enet|websocket SECONDS
//                    DELAY-MS JITTER-MS [SEED]
// DELAY and JITTER are each relay's or proxy's hold, each way: a datagram
// waits DELAY plus up to JITTER (drawn evenly), a stream's bytes as long but
// never before those sent earlier.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "NetPacket.h"
#include "NetSession.h"
#include "RoomClient.h"
#include "RoomPacket.h"
#include "UdpRelay.h"
#include "WebSocketTestClient.h"

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point START = Clock::now();

double NowMs() {
    return std::chrono::duration<double, std::milli>(Clock::now() - START).count();
}
Uint32 NowTicks() {
    return static_cast<Uint32>(NowMs());
}

const Uint32 SETUP_MS = 10000;
// A side's five keys and Enter (StepInput::SIDE_BITS).
const Uint16 SIDE_BITS = 0x3F;
const Uint32 LINGER_MS = 3000;

struct Settings {
    std::string server;
    Uint32 serverHost = 0;
    Uint16 udpPort = 0;
    Uint16 webPort = 0;
    bool web = false;
    int seconds = 0;
    Uint32 delay = 0;
    Uint32 jitter = 0;
    Uint32 seed = 1;
};

// A delaying TCP proxy for one connection: listens on 127.0.0.1, connects on
// to the server and holds what either side writes for DELAY plus up to JITTER
// ms, in order. Serviced on a thread of its own until stopped.
class TcpDelay {
public:
    ~TcpDelay() {
        Stop();
        for (int fd : {listener, client, server}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }

    bool Open(Uint32 serverHost, Uint16 serverPort, Uint32 delay, Uint32 jitter, Uint32 seed) {
        this->serverHost = serverHost;
        this->serverPort = serverPort;
        this->delay = delay;
        this->jitter = jitter;
        random.seed(seed);
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = Address(INADDR_LOOPBACK, 0);
        socklen_t size = sizeof(address);
        if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(listener, 1) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            return false;
        }
        port = ntohs(address.sin_port);
        thread = std::thread([this] { Run(); });
        return true;
    }
    Uint16 GetPort() const { return port; }
    void Stop() {
        stopping = true;
        if (thread.joinable()) {
            thread.join();
        }
    }

private:
    struct Chunk {
        double due;
        std::vector<Uint8> bytes;
    };

    static sockaddr_in Address(Uint32 host, Uint16 port) {
        sockaddr_in address;
        std::memset(&address, 0, sizeof(address));
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(host);
        return address;
    }

    static void NoDelay(int fd) {
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    }

    // Reads what from has; false when it closed.
    bool Take(int from, std::deque<Chunk>& queue, double& lastDue) {
        Uint8 bytes[65536];
        const ssize_t got = recv(from, bytes, sizeof(bytes), MSG_DONTWAIT);
        if (got == 0) {
            return false;
        }
        if (got < 0) {
            return true;
        }
        // Whole milliseconds from the one now is in, as UdpRelay holds a
        // datagram, so that both paths wait alike.
        std::uniform_int_distribution<Uint32> extra(0, jitter);
        lastDue = std::max(lastDue, std::floor(NowMs()) + delay + extra(random));
        queue.push_back(Chunk{lastDue, std::vector<Uint8>(bytes, bytes + got)});
        return true;
    }

    static void Give(int to, std::deque<Chunk>& queue) {
        while (!queue.empty() && queue.front().due <= NowMs()) {
            const std::vector<Uint8>& bytes = queue.front().bytes;
            size_t sent = 0;
            // Blocking: a few bytes a step never fill the kernel's buffer.
            while (sent < bytes.size()) {
                const ssize_t n = send(to, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) {
                    return;
                }
                sent += static_cast<size_t>(n);
            }
            queue.pop_front();
        }
    }

    void Run() {
        pollfd accepting = {listener, POLLIN, 0};
        const double deadline = NowMs() + SETUP_MS;
        while (!stopping && client < 0 && NowMs() < deadline) {
            if (poll(&accepting, 1, 50) > 0) {
                client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            }
        }
        if (client < 0) {
            return;
        }
        server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = Address(serverHost, serverPort);
        if (server < 0 ||
            connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            std::fprintf(stderr, "relay-paths: the proxy cannot reach the server\n");
            return;
        }
        NoDelay(client);
        NoDelay(server);
        std::deque<Chunk> up;
        std::deque<Chunk> down;
        double upDue = 0;
        double downDue = 0;
        bool open = true;
        while (!stopping && open) {
            pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            poll(fds, 2, 1);
            if (fds[0].revents != 0) {
                open = Take(client, up, upDue) && open;
            }
            if (fds[1].revents != 0) {
                open = Take(server, down, downDue) && open;
            }
            Give(server, up);
            Give(client, down);
        }
    }

    int listener = -1;
    int client = -1;
    int server = -1;
    Uint16 port = 0;
    Uint32 serverHost = 0;
    Uint16 serverPort = 0;
    Uint32 delay = 0;
    Uint32 jitter = 0;
    std::mt19937 random;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

// One player's link to the room: sends a match packet, waits at most
// timeoutMs for what arrives and hands each match packet to onPacket.
class Player {
public:
    virtual ~Player() = default;
    virtual bool Send(const Uint8* data, size_t size) = 0;
    virtual void Wait(Uint32 timeoutMs) = 0;
    std::function<void(const Uint8*, size_t)> onPacket;
};

class EnetPlayer : public Player {
public:
    explicit EnetPlayer(test::RoomClient& client) : client(client) {
        client.onRelay = [this](const Uint8* data, size_t size) {
            if (onPacket) {
                onPacket(data, size);
            }
        };
    }
    bool Send(const Uint8* data, size_t size) override {
        const bool sent = client.SendRelay(data, size);
        client.Flush();
        return sent;
    }
    void Wait(Uint32 timeoutMs) override { client.Pump(timeoutMs); }

private:
    test::RoomClient& client;
};

class WebPlayer : public Player {
public:
    explicit WebPlayer(test::WebSocketTestClient& client) : client(client) {}
    bool Send(const Uint8* data, size_t size) override {
        std::vector<Uint8> payload(size + 1);
        payload[0] = RoomPacket::RELAY;
        std::memcpy(payload.data() + 1, data, size);
        return client.SendBinary(payload);
    }
    void Wait(Uint32 timeoutMs) override {
        test::WebSocketTestClient::Frame frame;
        if (client.Receive(&frame, timeoutMs == 0 ? 1 : timeoutMs) && frame.payload.size() > 1 &&
            frame.payload[0] == RoomPacket::RELAY && onPacket) {
            onPacket(frame.payload.data() + 1, frame.payload.size() - 1);
        }
    }

private:
    test::WebSocketTestClient& client;
};

// One side's inputs as the other sees them: when each was sent (by this
// side's thread) and first arrived (on the other's).
struct Flow {
    explicit Flow(size_t steps) : sent(steps), arrived(steps) {
        for (size_t i = 0; i < steps; ++i) {
            sent[i] = -1;
            arrived[i] = -1;
        }
    }
    std::vector<std::atomic<double>> sent;
    std::vector<std::atomic<double>> arrived;
};

// Plays one side: a step every stepLength ms for steps steps, then lingers
// to hear the rest of the other's.
void PlaySide(Player& player, Flow& mine, Flow& theirs, Uint32 steps, Uint32 stepLength,
              std::atomic<int>& failures) {
    Uint32 nextStep = 0;    // my inputs made so far
    Uint32 acked = 0;       // of mine, how many the other holds
    Uint32 contiguous = 0;  // of theirs, how many I hold from the first
    const NetPacket::Window window = {0, 1u << 30, 1u << 30, SIDE_BITS};
    player.onPacket = [&](const Uint8* data, size_t size) {
        NetPacket packet;
        if (!NetPacket::Decode(data, size, window, &packet) || packet.kind != NetPacket::INPUTS) {
            ++failures;
            return;
        }
        const double now = NowMs();
        acked = std::max(acked, std::min(packet.ack, nextStep));
        for (int i = 0; i < packet.count; ++i) {
            const Uint32 step = packet.firstStep + static_cast<Uint32>(i);
            if (step < theirs.arrived.size() && theirs.arrived[step].load() < 0) {
                theirs.arrived[step] = now;
            }
        }
        while (contiguous < theirs.arrived.size() && theirs.arrived[contiguous].load() >= 0) {
            ++contiguous;
        }
    };
    const double start = NowMs();
    const double end = start + static_cast<double>(steps) * stepLength + LINGER_MS;
    while (NowMs() < end) {
        const double due = start + static_cast<double>(nextStep) * stepLength;
        if (nextStep < steps && NowMs() >= due) {
            NetPacket packet;
            packet.kind = NetPacket::INPUTS;
            packet.ack = contiguous;
            packet.firstStep = std::max(acked, nextStep + 1 > NetPacket::MAX_INPUTS
                                                   ? nextStep + 1 - NetPacket::MAX_INPUTS
                                                   : 0u);
            packet.count = static_cast<int>(nextStep + 1 - packet.firstStep);
            for (int i = 0; i < packet.count; ++i) {
                packet.inputs[i] = static_cast<Uint16>((packet.firstStep + i) % 7);
            }
            mine.sent[nextStep] = NowMs();
            ++nextStep;
            Uint8 buffer[NetPacket::MAX_SIZE];
            const size_t size = packet.Encode(buffer, sizeof(buffer));
            if (size == 0 || !player.Send(buffer, size)) {
                ++failures;
            }
        }
        const double next =
            nextStep < steps ? start + static_cast<double>(nextStep) * stepLength : end;
        const double wait = std::max(0.0, std::min(next, end) - NowMs());
        player.Wait(static_cast<Uint32>(std::min(wait, 5.0)));
    }
}

struct Figures {
    Uint32 sent = 0;
    Uint32 arrived = 0;
    Uint32 late = 0;
    std::vector<double> times;
};

Figures Measure(const Flow& flow, Uint32 steps, double window) {
    Figures figures;
    for (Uint32 i = 0; i < steps; ++i) {
        const double sent = flow.sent[i].load();
        const double arrived = flow.arrived[i].load();
        if (sent < 0) {
            continue;
        }
        ++figures.sent;
        if (arrived < 0) {
            ++figures.late;
            continue;
        }
        ++figures.arrived;
        figures.times.push_back(arrived - sent);
        if (arrived - sent > window) {
            ++figures.late;
        }
    }
    std::sort(figures.times.begin(), figures.times.end());
    return figures;
}

double Percentile(const std::vector<double>& sorted, double p) {
    return sorted.empty()
               ? -1
               : sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * sorted.size()))];
}

void Print(const char* what, const Figures& f, double window) {
    std::printf(
        "%s: %u sent, %u arrived, one way median %.2f ms, 90%% %.2f ms, 99%% %.2f ms, largest "
        "%.2f ms; later than %.0f ms or lost: %u (%.2f in 100)\n",
        what, f.sent, f.arrived, Percentile(f.times, 0.5), Percentile(f.times, 0.9),
        Percentile(f.times, 0.99), f.times.empty() ? -1 : f.times.back(), window, f.late,
        f.sent > 0 ? 100.0 * f.late / f.sent : 0.0);
}

// Pumps the clients and relays until done or SETUP_MS passed.
bool PumpUntil(const std::function<void()>& pump, const std::function<bool()>& done) {
    const double deadline = NowMs() + SETUP_MS;
    while (!done() && NowMs() < deadline) {
        pump();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return done();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 8) {
        std::fprintf(stderr,
                     "usage: relay-paths SERVER-ADDR UDP-PORT WEB-PORT enet|websocket SECONDS "
                     "DELAY-MS JITTER-MS [SEED]\n");
        return 2;
    }
    Settings settings;
    settings.server = argv[1];
    in_addr host;
    if (inet_pton(AF_INET, argv[1], &host) != 1) {
        std::fprintf(stderr, "relay-paths: not an IPv4 address: %s\n", argv[1]);
        return 2;
    }
    settings.serverHost = ntohl(host.s_addr);
    settings.udpPort = static_cast<Uint16>(std::atoi(argv[2]));
    settings.webPort = static_cast<Uint16>(std::atoi(argv[3]));
    settings.web = std::strcmp(argv[4], "websocket") == 0;
    settings.seconds = std::atoi(argv[5]);
    settings.delay = static_cast<Uint32>(std::atoi(argv[6]));
    settings.jitter = static_cast<Uint32>(std::atoi(argv[7]));
    settings.seed = argc > 8 ? static_cast<Uint32>(std::atoi(argv[8])) : 1;
    if (settings.seconds <= 0 || settings.seconds > 3600) {
        std::fprintf(stderr, "relay-paths: SECONDS must be 1 to 3600\n");
        return 2;
    }

    const NetSession::Config session;
    const Uint32 stepLength = session.stepLength;
    const double window = static_cast<double>(session.maxPrediction) * stepLength;
    const Uint32 steps = static_cast<Uint32>(settings.seconds) * 1000 / stepLength;

    test::UdpRelay::Impairment impairment;
    impairment.delay = settings.delay;
    impairment.jitter = settings.jitter;
    impairment.seed = settings.seed;
    std::string error;
    test::UdpRelay relayA;
    test::UdpRelay relayB;
    if (!relayA.Open(0, settings.udpPort, impairment, &error, settings.serverHost)) {
        std::fprintf(stderr, "relay-paths: %s\n", error.c_str());
        return 1;
    }
    impairment.seed = settings.seed + 1;
    if (!settings.web &&
        !relayB.Open(0, settings.udpPort, impairment, &error, settings.serverHost)) {
        std::fprintf(stderr, "relay-paths: %s\n", error.c_str());
        return 1;
    }
    // The relays move on their own thread, every 0.1 ms.
    std::atomic<bool> relaysStop{false};
    std::thread relays([&] {
        while (!relaysStop) {
            relayA.Pump(NowTicks());
            if (!settings.web) {
                relayB.Pump(NowTicks());
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    struct StopRelays {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~StopRelays() {
            stop = true;
            thread.join();
        }
    } stopRelays{relaysStop, relays};

    test::RoomClient a;
    test::RoomClient enetB;
    test::WebSocketTestClient webB;
    TcpDelay proxy;
    if (!a.Open("127.0.0.1", "127.0.0.1", relayA.GetPort(), &error)) {
        std::fprintf(stderr, "relay-paths: %s\n", error.c_str());
        return 1;
    }
    auto pumpA = [&] { a.Pump(0); };
    if (!PumpUntil(pumpA, [&] { return a.IsConnected(); }) || !a.Create() ||
        !PumpUntil(pumpA, [&] { return !a.GetCode().empty(); })) {
        std::fprintf(stderr, "relay-paths: no room\n");
        return 1;
    }
    std::unique_ptr<Player> playerB;
    if (settings.web) {
        RoomPacket join;
        join.kind = RoomPacket::JOIN;
        join.protocol = 1;
        join.SetGameVersion("1.2");
        join.SetCode(a.GetCode().c_str());
        Uint8 buffer[RoomPacket::MAX_SIZE];
        if (!proxy.Open(settings.serverHost, settings.webPort, settings.delay, settings.jitter,
                        settings.seed + 1) ||
            !webB.Connect(proxy.GetPort(), SETUP_MS)) {
            std::fprintf(stderr, "relay-paths: no WebSocket player\n");
            return 1;
        }
        // As a browser's: each frame goes out at once.
        webB.SendAtOnce();
        if (!webB.SendBinary(
                std::vector<Uint8>(buffer, buffer + join.Encode(buffer, sizeof(buffer))))) {
            std::fprintf(stderr, "relay-paths: the WebSocket player cannot join\n");
            return 1;
        }
        // The server relays at once and says so to both.
        test::WebSocketTestClient::Frame frame;
        if (!webB.Receive(&frame, SETUP_MS) || !PumpUntil(pumpA, [&] { return a.IsRelaying(); })) {
            std::fprintf(stderr, "relay-paths: the room did not relay\n");
            return 1;
        }
        playerB.reset(new WebPlayer(webB));
    } else {
        auto pumpBoth = [&] {
            a.Pump(0);
            enetB.Pump(0);
        };
        if (!relayB.GetPort() || !enetB.Open("127.0.0.1", "127.0.0.1", relayB.GetPort(), &error) ||
            !PumpUntil(pumpBoth, [&] { return enetB.IsConnected(); }) ||
            !enetB.Join(a.GetCode().c_str()) ||
            !PumpUntil(pumpBoth, [&] { return a.HasPeer() && enetB.HasPeer(); }) || !a.AskRelay() ||
            !PumpUntil(pumpBoth, [&] { return a.IsRelaying() && enetB.IsRelaying(); })) {
            std::fprintf(stderr, "relay-paths: no relayed room over ENet\n");
            return 1;
        }
        playerB.reset(new EnetPlayer(enetB));
    }
    EnetPlayer playerA(a);

    Flow fromA(steps);
    Flow fromB(steps);
    std::atomic<int> failures{0};
    std::thread sideB([&] { PlaySide(*playerB, fromB, fromA, steps, stepLength, failures); });
    PlaySide(playerA, fromA, fromB, steps, stepLength, failures);
    sideB.join();
    proxy.Stop();

    std::printf("%s: %u steps of %u ms each way, hold %u + up to %u ms a pass, window %.0f ms\n",
                settings.web ? "A on ENet, B on WebSocket" : "A and B on ENet", steps, stepLength,
                settings.delay, settings.jitter, window);
    const Figures ab = Measure(fromA, steps, window);
    const Figures ba = Measure(fromB, steps, window);
    Print("A to B", ab, window);
    Print("B to A", ba, window);
    const Uint32 late = ab.late + ba.late;
    const Uint32 sent = ab.sent + ba.sent;
    std::printf(
        "round trip (median A to B + median B to A) %.2f ms; later than the window: %u "
        "of %u inputs (%.2f in 100); packets that did not decode: %d\n",
        Percentile(ab.times, 0.5) + Percentile(ba.times, 0.5), late, sent,
        sent > 0 ? 100.0 * late / sent : 0.0, failures.load());
    // The delaying proxy sits before the kernel's TCP, whose loss recovery
    // therefore sees the short leg to the server, not the round trip: at most
    // a round trip sooner than on a link as slow. Counted against the window
    // less the round trip, a lost segment is given that round trip back.
    const double roundTrip = Percentile(ab.times, 0.5) + Percentile(ba.times, 0.5);
    const Uint32 lateShort = Measure(fromA, steps, window - roundTrip).late +
                             Measure(fromB, steps, window - roundTrip).late;
    std::printf("later than the window less the round trip (%.0f ms): %u of %u (%.2f in 100)\n",
                window - roundTrip, lateShort, sent, sent > 0 ? 100.0 * lateShort / sent : 0.0);
    return failures.load() == 0 && ab.arrived > 0 && ba.arrived > 0 ? 0 : 1;
}
