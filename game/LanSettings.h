// Where the game looks for games on the local network, and where a hosted
// game answers: UDP port LAN_PORT, queries broadcast to 255.255.255.255.
// The environment may say otherwise, QUELLOR_LAN_PORT (a port) and
// QUELLOR_LAN_BROADCAST (a dotted address): the tests keep their searches
// to the loopback (127.255.255.255) and apart from each other that way.
#pragma once

#include <SDL.h>

#include <string>

#include "NetworkPort.h"

struct LanSettings {
    // The discovery port beside the match's default one.
    static constexpr Uint16 LAN_PORT = DEFAULT_PORT + 2;

    std::string broadcastAddress = "255.255.255.255";
    Uint16 port = LAN_PORT;

    // The defaults, with what the environment sets instead; a port that is
    // not a number from 1 to 65535 is ignored.
    static LanSettings FromEnvironment();
};
