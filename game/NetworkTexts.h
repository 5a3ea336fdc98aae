// The words a player reads about a network match: what it waits for, and
// why it ended. The engine's session says these as values; the game says
// them in words.
#pragma once

#include <SDL.h>

#include <string>

#include "NetSession.h"

// The text for the session's phase: waiting (hosting on port, or connecting
// to joinHost at port) or ended; empty while the match is played.
// ownVersion and ownProtocol are this side's, as its session was given them.
std::string NetworkMessage(const NetSession& session, const std::string& joinHost, Uint16 port,
                           const std::string& ownVersion, Uint16 ownProtocol);
