// The game's command line. Each option is one line of the table in
// Options.cpp (its name, its argument's name, the field it sets and its help
// line) plus its field here; the help and usage texts are made from that
// table. Without options the game plays as it always has.
#pragma once

#include <string>

#include "ComputerPlayer.h"
#include "FrameworkSettings.h"

struct Options {
    bool help = false;
    bool version = false;
    std::string recordFile;
    std::string replayFile;
    bool fullscreen = false;
    bool window = false;
    bool noSound = false;
    // Redraws a second after each step's first draw; 0 is no limit.
    int redrawLimit = 0;

    // A network match: --host [PORT] (hosting true) or --join [HOST[:PORT]]
    // (joining true, and joinHost set unless the game is to be picked from
    // those found on the local network); port is DEFAULT_PORT
    // (NetworkPort.h) unless one is given. An IPv6 HOST is written in
    // brackets before a port: [::1]:24610.
    bool hosting = false;
    std::string hostPort;
    bool joining = false;
    std::string joinAddress;
    std::string joinHost;
    unsigned port = 0;

    // A match through a room on a match server: --online creates one (online
    // true), --online CODE joins one (roomCode set, in capitals); --server
    // HOST[:PORT] picks the server (serverHost, serverPort), else
    // DEFAULT_SERVER at DEFAULT_SERVER_PORT (NetworkPort.h). Without
    // --online (and without --host, --join, --computer or --replay) the
    // server is the one of the title's online screen; serverHost is empty
    // where there is none.
    bool online = false;
    std::string roomCode;
    // --watch CODE: watches the match in that room (in capitals), on the
    // server of --server as for --online.
    std::string watchCode;
    std::string serverAddress;
    std::string serverHost;
    unsigned serverPort = 0;

    // A match against the computer: --computer [LEVEL] (computer true);
    // computerLevel is NORMAL unless a level is given.
    bool computer = false;
    std::string computerLevelName;
    ComputerPlayer::Level computerLevel = ComputerPlayer::NORMAL;

    // The largest --redraw-limit accepted.
    static constexpr int MAX_REDRAW_LIMIT = 1000;

    // Reads argv[1] to argv[argc - 1]: "--name", "--name VALUE" or
    // "--name=VALUE" (an optional value only when it does not start with
    // "--"). On an unknown option, a missing or wrong value, an option given
    // twice, a bad port or level or options that exclude each other
    // (--fullscreen and --window; --host, --join, --online, --watch,
    // --computer and --replay; --server without --online or --watch)
    // returns false and sets error to a one-line message.
    bool Parse(int argc, const char* const* argv, std::string* error);
    // Makes the relative file names relative to startDir instead of the
    // working directory; an empty or relative startDir changes nothing.
    void ResolveFilesFrom(const std::string& startDir);

    // Sets what the start-up options choose in the engine's settings:
    // full screen or window, sound off, the redraw limit.
    void ApplyTo(FrameworkSettings* settings) const;

    // The full help, for --help.
    static std::string Help();
    // The short usage: every option on one line, and where the help is; for
    // the message after a wrong one.
    static std::string Usage();

private:
    // Checks the network options and sets joinHost and port from them.
    bool ParseNetwork(std::string* error);
    // Checks --online and --server and sets roomCode, serverHost and
    // serverPort from them.
    bool ParseOnline(std::string* error);
    // Checks --computer and sets computerLevel from it.
    bool ParseComputer(std::string* error);
};
