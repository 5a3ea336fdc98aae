// The game's settings of a network match that both machines must share: the
// UDP port a match uses unless another is given, the match server's (its own
// default too), and the protocol version of what travels between them (the
// engine's packets and what a side's input holds). Raise the protocol with
// any change to either. DEFAULT_SERVER is the match server --online uses
// without --server: empty, none is built in.
#pragma once

#include <SDL.h>

const Uint16 DEFAULT_PORT = 24610;
const Uint16 DEFAULT_SERVER_PORT = 24611;
const Uint16 NETWORK_PROTOCOL = 1;
const char* const DEFAULT_SERVER = "";
