// An impaired network on the loopback for the network tests: a UDP relay
// between one client and one server, both on 127.0.0.1, that holds every
// datagram for a delay with jitter (so that some overtake others), loses
// some and sends some twice, all drawn from a seeded generator so that a run
// can be repeated. Nothing moves except in Pump, called from the test's own
// loop (no thread).
//
// The client sends to GetPort(); the relay sends on to the server's port
// from a port of its own, and the server's answers back to the client.
//
// Its sockets are ENet's portable ones (BSD sockets or Winsock), the same
// layer the engine's transport stands on.
#pragma once

#include <SDL.h>
#include <enet/enet.h>

#include <random>
#include <string>
#include <vector>

namespace test {

class UdpRelay {
public:
    struct Impairment {
        // Milliseconds each datagram is held, each way, plus up to jitter more.
        Uint32 delay = 0;
        Uint32 jitter = 0;
        int lossPercent = 0;
        int duplicatePercent = 0;
        Uint32 seed = 1;
    };

    UdpRelay();
    ~UdpRelay();
    UdpRelay(const UdpRelay&) = delete;
    UdpRelay& operator=(const UdpRelay&) = delete;

    // Listens on listenPort (0: any free one) and relays to serverPort on
    // serverHost (IPv4, host byte order; the loopback unless a benchmark puts
    // the server in a network namespace of its own).
    bool Open(Uint16 listenPort, Uint16 serverPort, const Impairment& impairment,
              std::string* error, Uint32 serverHost = 0x7f000001);
    Uint16 GetPort() const { return port; }
    void SetImpairment(const Impairment& impairment);
    // Takes in what arrived and sends on what is due at now (real ms).
    void Pump(Uint32 now);

    Uint64 GetRelayed() const { return relayed; }
    Uint64 GetLost() const { return lost; }
    Uint64 GetDuplicated() const { return duplicated; }

private:
    struct Held {
        Uint32 due;
        bool toServer;
        std::vector<Uint8> data;
    };
    void Receive(ENetSocket socket, bool toServer, Uint32 now);
    void Hold(bool toServer, const Uint8* data, size_t size, Uint32 now);

    bool started;
    ENetSocket clientSide;
    ENetSocket serverSide;
    Uint16 port;
    Uint16 serverPort;
    Uint32 serverHost;
    bool haveClient;
    ENetAddress clientAddress;
    Impairment impairment;
    std::mt19937 random;
    std::vector<Held> held;
    Uint64 relayed;
    Uint64 lost;
    Uint64 duplicated;
};

}  // namespace test
