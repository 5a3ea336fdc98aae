// The relayed round trip through a match server on the loopback, over ENet
// and over WebSocket: for each, a room of two players (the tests' clients)
// where one sends a match packet through the relay, the other sends it
// straight back, and the first times its return. Prints the median, the
// 90th percentile and the largest of each, so that the WebSocket side's
// cost (the server's loop services it between ENet's waits) shows beside
// ENet's.
//
// Usage: relay-times SERVER-PORT [COUNT]   (a server running on 127.0.0.1)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "RoomClient.h"
#include "RoomPacket.h"
#include "WebSocketTestClient.h"

namespace {

using Clock = std::chrono::steady_clock;
// Bounds each wait on its own, in setup and in the timed loops, so an ENet probe that never
// returns costs three seconds and adds no time to the results.
const Uint32 WAIT_MS = 3000;
const int GAP_MS = 10;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes its own copy because it sorts. The percentiles are picked by index without interpolation:
// with 500 times the median is times[250] and the 90th percentile times[450]. Both indexes stay
// below the size for any non-empty list.
void Print(const char* what, std::vector<double> times) {
    if (times.empty()) {
        std::printf("%s: no round trip came back\n", what);
        return;
    }
    std::sort(times.begin(), times.end());
    std::printf("%s: %zu round trips, median %.3f ms, 90th percentile %.3f ms, largest %.3f ms\n",
                what, times.size(), times[times.size() / 2], times[times.size() * 9 / 10],
                times.back());
}

// The index goes in high byte first, so i = 300 gives 1 and 44. It repeats after 65536 probes.
std::vector<Uint8> Probe(int i) {
    return {RoomPacket::RELAY, 4, static_cast<Uint8>(i >> 8), static_cast<Uint8>(i), 0, 0, 0};
}

// Both players live on this one thread, so every wait has to pump both of them. A failed setup
// returns an empty list, which Print reports as no round trip.
std::vector<double> OverEnet(Uint16 port, int count) {
    std::vector<double> times;
    test::RoomClient a;
    test::RoomClient b;
    std::string error;
    if (!a.Open("127.0.0.1", "127.0.0.1", port, &error) ||
        !b.Open("127.0.0.1", "127.0.0.1", port, &error)) {
        std::fprintf(stderr, "relay-times: %s\n", error.c_str());
        return times;
    }
    // Asks done once more after the loop, so a condition met by the very last pump still counts.
    auto pumpUntil = [&](auto done) {
        const Clock::time_point start = Clock::now();
        while (!done() && MsSince(start) < WAIT_MS) {
            a.Pump(0);
            b.Pump(0);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return done();
    };
    // The order matters: the code to join with exists only once Create has been answered, and the
    // relay is asked for only when both sides have a peer. Only a asks, but both must be relaying
    // before any probe is sent.
    if (!pumpUntil([&] { return a.IsConnected() && b.IsConnected(); }) || !a.Create() ||
        !pumpUntil([&] { return !a.GetCode().empty(); }) || !b.Join(a.GetCode().c_str()) ||
        !pumpUntil([&] { return a.HasPeer() && b.HasPeer(); }) || !a.AskRelay() ||
        !pumpUntil([&] { return a.IsRelaying() && b.IsRelaying(); })) {
        std::fprintf(stderr, "relay-times: no relayed room over ENet\n");
        return times;
    }
    a.KeepEveryPacket();
    b.KeepEveryPacket();
    b.onRelay = [&](const Uint8* data, size_t size) { b.SendRelay(data, size); };
    bool back = false;
    a.onRelay = [&](const Uint8*, size_t) { back = true; };
    for (int i = 0; i < count; ++i) {
        back = false;
        const std::vector<Uint8> probe = Probe(i);
        const Clock::time_point start = Clock::now();
        // SendRelay is given the bytes after the kind, while the WebSocket side sends the whole
        // probe.
        a.SendRelay(probe.data() + 1, probe.size() - 1);
        a.Flush();
        // Spins without the sleep pumpUntil has, since up to 100 microseconds or more per turn
        // would show in the measured time.
        while (!back && MsSince(start) < WAIT_MS) {
            b.Pump(0);
            a.Pump(0);
        }
        if (back) {
            times.push_back(MsSince(start));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(GAP_MS));
    }
    return times;
}

std::vector<double> OverWebSocket(Uint16 port, int count) {
    std::vector<double> times;
    test::WebSocketTestClient a;
    test::WebSocketTestClient b;
    RoomPacket request;
    request.kind = RoomPacket::CREATE;
    request.protocol = 1;
    request.SetGameVersion("1.2");
    Uint8 buffer[RoomPacket::MAX_SIZE];
    test::WebSocketTestClient::Frame frame;
    RoomPacket answer;
    // Encode fills the buffer and returns the length before the vector copies from it. The answer
    // supplies the code that b joins with.
    if (!a.Connect(port, WAIT_MS) || !b.Connect(port, WAIT_MS) ||
        !a.SendBinary(
            std::vector<Uint8>(buffer, buffer + request.Encode(buffer, sizeof(buffer)))) ||
        !a.Receive(&frame, WAIT_MS) ||
        !RoomPacket::Decode(frame.payload.data(), frame.payload.size(), &answer)) {
        std::fprintf(stderr, "relay-times: no room over WebSocket\n");
        return times;
    }
    // The same request is reused, so protocol and game version carry over to the join. One frame
    // is then taken from each side, which keeps it from being read as the first probe.
    request.kind = RoomPacket::JOIN;
    request.SetCode(answer.code);
    if (!b.SendBinary(
            std::vector<Uint8>(buffer, buffer + request.Encode(buffer, sizeof(buffer)))) ||
        !a.Receive(&frame, WAIT_MS) || !b.Receive(&frame, WAIT_MS)) {
        std::fprintf(stderr, "relay-times: no relayed room over WebSocket\n");
        return times;
    }
    for (int i = 0; i < count; ++i) {
        const std::vector<Uint8> probe = Probe(i);
        const Clock::time_point start = Clock::now();
        // b returns the very bytes it received, and the time counts only if a gets back exactly
        // this probe, index included.
        if (a.SendBinary(probe) && b.Receive(&frame, WAIT_MS) && b.SendBinary(frame.payload) &&
            a.Receive(&frame, WAIT_MS) && frame.payload == probe) {
            times.push_back(MsSince(start));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(GAP_MS));
    }
    return times;
}

}  // namespace

// The two runs follow one another, so neither's traffic disturbs the other's times. A COUNT that
// atoi reads as 0 sends no probes.
int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: relay-times SERVER-PORT [COUNT]\n");
        return 2;
    }
    const Uint16 port = static_cast<Uint16>(std::atoi(argv[1]));
    const int count = argc > 2 ? std::atoi(argv[2]) : 500;
    Print("ENet, relayed", OverEnet(port, count));
    Print("WebSocket, relayed", OverWebSocket(port, count));
    return 0;
}
