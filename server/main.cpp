// quellor-server: the match server of Quellor's online play. Players get a
// room code, the server pairs them with it, tells each how to reach the
// other, and relays their match when they cannot. Browsers play over
// WebSocket on the TCP port of the same number, where the server can also
// serve the browser build's site. Headless: no SDL, only ENet,
// libwebsockets and the engine's packet codec.
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EnetServer.h"
#include "NetworkPort.h"
#include "RoomServer.h"
#include "ServerLimits.h"
#include "ServerStats.h"
#include "WebServer.h"

namespace {

// ENet numbers its peers with 12 bits.
const long MAX_CONNECTIONS = 4095;
// Room for the startup line main builds, terminator included. snprintf cuts whatever does not fit,
// so a long --web path loses its end there instead of overrunning the buffer.
const size_t LINE_SIZE = 320;
// Tries at ports ENet picked (--port 0) until TCP has the same one free.
const int FREE_PORT_TRIES = 20;

// Shared between the signal handler and the server loop, which main gives its address. volatile
// sig_atomic_t makes the store in the handler whole and visible to the code it interrupted.
volatile std::sig_atomic_t stopRequested = 0;

// Runs in the middle of whatever the signal interrupted, where printing or allocating is not
// allowed. It therefore just sets the flag, and the shutdown itself happens in normal code.
void RequestStop(int) {
    stopRequested = 1;
}

// Goes to stdout when asked for with --help and to stderr after an unknown option. The defaults
// come from fresh ServerLimits objects, so the text follows that struct. The arguments at the end
// must keep the order and types of the conversions in the text.
void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "Usage: quellor-server [--port N] [--web-port N] [--web DIR] [--max-rooms N]\n"
                 "                      [--max-per-address N] [--max-web N]\n"
                 "                      [--creates-per-minute N] [--joins-per-minute N]\n"
                 "                      [--relay-rate BYTES] [--max-watchers N]\n"
                 "The match server of Quellor's online play: players create and join rooms\n"
                 "by code, and the server relays the matches whose players cannot reach\n"
                 "each other directly.\n"
                 "  --port N                UDP port to serve on (default %u; 0: any free one)\n"
                 "  --web-port N            TCP port of WebSocket players (path /room) and the\n"
                 "                          site (default: the UDP port's number)\n"
                 "  --web DIR               also serve the browser build's site from DIR\n"
                 "  --max-web N             WebSocket players at once (default %d)\n"
                 "  --max-rooms N           rooms open at once (default %d)\n"
                 "  --max-per-address N     connections from one IPv4 address (default %d)\n"
                 "  --creates-per-minute N  rooms one address may create a minute, all at\n"
                 "                          once at most (default %.0f)\n"
                 "  --joins-per-minute N    codes one address may try a minute, likewise\n"
                 "                          (default %.0f)\n"
                 "  --relay-rate BYTES      bytes per second each relayed player may send\n"
                 "                          (default %.0f; a match needs about 1000)\n"
                 "  --max-watchers N        watchers of one room at once (default %d); each\n"
                 "                          takes a connection of those --max-rooms allows\n"
                 "  --help                  this text\n"
                 "  --version               the version\n"
                 "SIGTERM or SIGINT tells every player the server is stopping, then ends.\n",
                 DEFAULT_SERVER_PORT, ServerLimits().maxWebConnections, ServerLimits().maxRooms,
                 ServerLimits().maxPerAddress, ServerLimits().createBurst, ServerLimits().joinBurst,
                 ServerLimits().relayBytesPerSecond, ServerLimits().maxWatchersPerRoom);
}

// A whole number from low to high, or false.
bool ParseNumber(const char* text, long low, long high, long* value) {
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    // No digits at all leaves end at text, and trailing characters as in "80x" leave it short of
    // the terminator. A number too big for long comes back as LONG_MAX or LONG_MIN, which is
    // outside every range used below, so errno need not be checked. *value is untouched on
    // failure.
    if (end == text || *end != '\0' || number < low || number > high) {
        return false;
    }
    *value = number;
    return true;
}

// The settings main uses itself; the other options go straight into ServerLimits.
struct Options {
    long port = DEFAULT_SERVER_PORT;
    // -1: the UDP port's number.
    long webPort = -1;
    // Points into argv, not to a copy. Empty means no site is served.
    const char* site = "";
};

// True means start the server. False means main must end with *exitCode: 0 after --help or
// --version, 2 after a bad command line. Options are taken from left to right, so a repeated one
// overrides the earlier, and --help behind a bad option is not reached.
bool ParseOptions(int argc, char** argv, Options* options, ServerLimits* limits, int* exitCode) {
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        if (std::strcmp(option, "--help") == 0) {
            PrintUsage(stdout);
            *exitCode = 0;
            return false;
        }
        if (std::strcmp(option, "--version") == 0) {
            std::printf("quellor-server %s\n", QUELLOR_VERSION);
            *exitCode = 0;
            return false;
        }
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long number = 0;
        bool good = value != nullptr;
        if (good && std::strcmp(option, "--port") == 0) {
            good = ParseNumber(value, 0, 65535, &options->port);
        } else if (good && std::strcmp(option, "--web-port") == 0) {
            good = ParseNumber(value, 0, 65535, &options->webPort);
        } else if (good && std::strcmp(option, "--web") == 0) {
            options->site = value;
            // An empty folder name is refused, because it would read as no site at all.
            good = value[0] != '\0';
        } else if (good && std::strcmp(option, "--max-web") == 0) {
            good = ParseNumber(value, 1, 65536, &number);
            // After a failed parse number is still 0 and lands in limits, here and in the branches
            // below. That does no harm, since the check after the chain then returns false and
            // main ends.
            limits->maxWebConnections = static_cast<int>(number);
        } else if (good && std::strcmp(option, "--max-rooms") == 0) {
            // At most (4095 - 64) / 2 = 2015 rooms, so that both players of every room, 4030
            // connections, fit under ENet's limit with 64 to spare.
            good = ParseNumber(value, 1, (MAX_CONNECTIONS - 64) / 2, &number);
            limits->maxRooms = static_cast<int>(number);
        } else if (good && std::strcmp(option, "--max-per-address") == 0) {
            good = ParseNumber(value, 1, MAX_CONNECTIONS, &number);
            limits->maxPerAddress = static_cast<int>(number);
        } else if (good && std::strcmp(option, "--creates-per-minute") == 0) {
            good = ParseNumber(value, 1, 1000000, &number);
            // Burst and refill rate have to change together: 30 a minute gives a burst of 30 and
            // half a room back per second.
            limits->createBurst = static_cast<double>(number);
            limits->createPerSecond = static_cast<double>(number) / 60;
        } else if (good && std::strcmp(option, "--joins-per-minute") == 0) {
            good = ParseNumber(value, 1, 1000000, &number);
            limits->joinBurst = static_cast<double>(number);
            limits->joinPerSecond = static_cast<double>(number) / 60;
        } else if (good && std::strcmp(option, "--relay-rate") == 0) {
            good = ParseNumber(value, 1024, 1 << 24, &number);
            limits->relayBytesPerSecond = static_cast<double>(number);
            // The burst is two seconds' worth of the rate: 1024 bytes per second allows 2048 at
            // once.
            limits->relayBurstBytes = 2.0 * static_cast<double>(number);
        } else if (good && std::strcmp(option, "--max-watchers") == 0) {
            good = ParseNumber(value, 0, 1000, &number);
            limits->maxWatchersPerRoom = static_cast<int>(number);
        } else {
            std::fprintf(stderr, "quellor-server: unknown option %s\n", option);
            PrintUsage(stderr);
            *exitCode = 2;
            return false;
        }
        if (!good) {
            std::fprintf(stderr, "quellor-server: %s needs a %s\n", option,
                         value == nullptr ? "value" : "number in range");
            *exitCode = 2;
            return false;
        }
        // Steps over the value; the loop's own increment then steps over the option.
        ++i;
    }
    // Both players of every room, and some for players between rooms.
    const long connections = 2L * limits->maxRooms + 64 + limits->maxRooms / 4;
    // Worked out after the loop so that it holds wherever --max-rooms stood, or without it. 100
    // rooms give 200 + 64 + 25 = 289 connections; 2015 rooms would give 4597 and are held to 4095.
    // WebSocket slots are numbered from this value, so it must be settled before the servers are
    // built.
    limits->maxConnections =
        static_cast<int>(connections < MAX_CONNECTIONS ? connections : MAX_CONNECTIONS);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Line buffering, so that each line also reaches a pipe or log file at once. It has to be set
    // before anything is written to stdout.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ServerLimits limits;
    Options options;
    int exitCode = 0;
    if (!ParseOptions(argc, argv, &options, &limits, &exitCode)) {
        return exitCode;
    }
    // A player's connection closing under a write is not a reason to end.
    signal(SIGPIPE, SIG_IGN);

    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    // sa_flags stays 0 from the memset: without SA_RESTART, a blocking system call that the signal
    // interrupts can return early instead of resuming. The handlers are in place before the ports
    // open, so a stop during startup is already recorded when Run gets the flag.
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    struct stat folder;
    // Checked before any port is taken, and apart from web.Open, whose single false could mean
    // either the port or the folder.
    if (options.site[0] != '\0' && (stat(options.site, &folder) != 0 || !S_ISDIR(folder.st_mode))) {
        std::fprintf(stderr, "quellor-server: --web %s: no such folder\n", options.site);
        return 1;
    }
    EnetServer network(limits);
    WebServer web(limits);
    // With --port 0 and no --web-port, a UDP port ENet got may be taken on
    // TCP: another free one is tried.
    const bool retry = options.port == 0 && options.webPort < 0;
    bool open = false;
    // A fixed port gets one attempt, since trying the same number again would gain nothing. Each
    // further attempt calls network.Open with port 0 again, for another UDP port.
    for (int attempt = 0; attempt < (retry ? FREE_PORT_TRIES : 1) && !open; ++attempt) {
        if (!network.Open(static_cast<Uint16>(options.port))) {
            std::fprintf(stderr, "quellor-server: cannot serve on UDP port %ld (in use?)\n",
                         options.port);
            return 1;
        }
        // Port is read after Open, because with --port 0 the number is known only then: if ENet
        // got 40001, TCP is tried on 40001. An explicit --web-port 0 stays 0 and leaves the choice
        // to TCP.
        const long webPort = options.webPort >= 0 ? options.webPort : network.Port();
        open = web.Open(static_cast<Uint16>(webPort), options.site);
        if (!open && !retry) {
            std::fprintf(stderr,
                         "quellor-server: cannot serve on TCP port %ld (in use?) or the site "
                         "folder %s\n",
                         webPort, options.site[0] != '\0' ? options.site : "(none)");
            return 1;
        }
    }
    // Reached only when retrying, after all 20 attempts; a single failed attempt has already
    // returned above.
    if (!open) {
        std::fprintf(stderr, "quellor-server: found no port free on both UDP and TCP\n");
        return 1;
    }
    network.AttachWeb(&web);
    ServerStats stats(stdout);
    // Declared after network and stats, whose addresses it takes, so it is destroyed before them.
    RoomServer rooms(limits, &network, &stats);
    char line[LINE_SIZE];
    // The ports are asked of the servers, not the options, so the line shows the real numbers when
    // 0 was given. Without a site the last two strings are both empty.
    std::snprintf(line, sizeof(line),
                  "quellor-server %s listening on UDP port %u, TCP port %u (at most %d rooms, "
                  "%d connections, %d WebSocket players, %d per address%s%s)",
                  QUELLOR_VERSION, network.Port(), web.Port(), limits.maxRooms,
                  limits.maxConnections, limits.maxWebConnections, limits.maxPerAddress,
                  options.site[0] != '\0' ? ", site " : "", options.site);
    stats.Line(line);
    network.Run(&stopRequested, &rooms);
    stats.Line("quellor-server stopped");
    return 0;
}
