// The words a player reads about a network match: what the screen says
// while it waits, and why the match ended. The engine's session reports
// these as values; the game words them here.
#pragma once

#include <SDL.h>

#include <string>

#include "NetSession.h"

// The screen's text for the session's phase: whom it waits for (WAITING),
// nothing (PLAYING), or why the match ended (ENDED). joinHost is empty on
// the host; port is the one hosted or joined; ownVersion and ownProtocol
// are this side's, as given to the session.
std::string NetworkMessage(const NetSession& session, const std::string& joinHost, Uint16 port,
                           const std::string& ownVersion, Uint16 ownProtocol);

// The screen's text for a match through a room on the match server at
// server:serverPort: the room's stage (with the code to pass on while the
// creator waits), nothing once the match is played, or why it ended.
std::string RoomMessage(const NetSession& session, const std::string& server, Uint16 serverPort,
                        const std::string& ownVersion, Uint16 ownProtocol);

// The small line about a room match's path while it is played: "Direct,
// 23 ms" or "Relayed, 61 ms" (the round trip); empty before a path is found.
std::string PathText(const NetSession& session);
