// The choices of network play on the title screen: the games found on the
// local network, numbered to be picked, and, on the online screen (O on the
// title screen), a room to create (N) or a room code to type and join
// (Enter). Only the games list is shown when the game was started to join
// one found on the local network (--join without an address), only the rooms
// where there is no local network to search (the browser).
//
// Keys are read once a frame in Input, which says what the player chose
// and logs each game found; the title screen draws Lines over its picture. The menu owns its search
// for games, which runs while it is open.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "LanSearch.h"
#include "LanSettings.h"

class OnlineMenu {
public:
    enum Mode {
        ONLINE,      // rooms and the games on the local network
        LAN_ONLY,    // only the games on the local network
        ROOMS_ONLY,  // only rooms: no local network to search (the browser)
    };
    // What the player chose.
    struct Choice {
        enum What {
            NONE,         // nothing yet
            BACK,         // Escape: back to the title (ONLINE) or leave (LAN_ONLY)
            CREATE_ROOM,  // N with no code typed
            JOIN_ROOM,    // a whole code and Enter: code
            JOIN_GAME     // a game on the local network: host and port
        };
        What what = NONE;
        std::string code;
        std::string host;
        Uint16 port = 0;
    };
    // roomsOffered: whether rooms on a match server can be had (else N and
    // codes are refused with a line that says so).
    OnlineMenu(Mode mode, const LanSettings& lan, bool roomsOffered);

    // Starts the search for games; now: the framework's clock.
    void Open(Uint32 now);
    // One frame: the search goes on, the keys are read.
    Choice Input(Uint32 now);
    // What to show, top to bottom.
    std::vector<std::string> Lines() const;
    const std::string& GetCode() const { return code; }
    const std::vector<LanSearch::Game>& GetGames() const { return search.GetGames(); }

private:
    Choice PickGame(size_t index) const;
    // The list's line for a game found: its number, name, place and, if it
    // is not this one's, its version.
    std::string GameLine(size_t index) const;
    // The code character of a key newly pressed, or 0.
    static char TypedCharacter();

    Mode mode;
    LanSettings lan;
    bool roomsOffered;
    LanSearch search;
    std::string code;
    // A line about the last key refused; empty for none.
    std::string refusal;
    // Games found whose line has been logged.
    size_t logged = 0;
};
