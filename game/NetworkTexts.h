// The words a player reads about a network match: what the screen says
// while it waits, and why the match ended. The engine's session reports
// these as values; the game words them here.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "NetSession.h"
#include "NetWatch.h"

// The screen's text for the session's phase: whom it waits for (WAITING),
// nothing (PLAYING), or why the match ended (ENDED). joinHost is empty on
// the host; port is the one hosted or joined; ownVersion and ownProtocol
// are this side's, as given to the session.
std::string NetworkMessage(const NetSession& session, const std::string& joinHost, Uint16 port,
                           const std::string& ownVersion, Uint16 ownProtocol);

// Tries in a row that nobody answered after which the joining side says so
// (some 7 s: the network library gives a try up after 3 to 4 s, and the
// next follows half a second later).
const Uint32 UNANSWERED_TRIES_TOLD = 2;

// What the host tells its player to pass on: the command that joins it, at
// each of addresses (this machine's own), or in words where none is known.
std::string InvitationText(const std::vector<std::string>& addresses, Uint16 port);

// Which player this machine plays: side 0 is player 1 on the left, side 1
// player 2 on the right.
std::string OwnPlayerText(int side);

// The network figures of a match in play: round trip, frames held back and
// rewinds.
std::string NetworkFiguresText(Uint32 roundTrip, Uint64 stalledFrames, Uint64 rewinds);

// The screen's text for a match through a room on the match server at
// server:serverPort: the room's stage (with the code to pass on while the
// creator waits), nothing once the match is played, or why it ended.
std::string RoomMessage(const NetSession& session, const std::string& server, Uint16 serverPort,
                        const std::string& ownVersion, Uint16 ownProtocol);

// A room match's path to the other player, for the figures F6 shows:
// "Direct" or "Relayed" (through the match server); empty before a path is
// found.
std::string PathText(const NetSession& session);

// The players' score bar when some watch their match: "N watching"; empty
// for none.
std::string WatchersText(int watchers);

// A watcher's score bar: catching up (and how many steps behind), or
// watching once it follows the players.
std::string WatchingText(bool caughtUp, Uint32 stepsBehind);

// Why watching room code on the match server at server:port ended.
std::string WatchEndingText(NetWatch::Ending ending, const std::string& code,
                            const std::string& server, Uint16 port);
