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
