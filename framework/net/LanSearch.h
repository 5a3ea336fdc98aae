/// @file
/// LanSearch, the games hosted on the local network.

/// @class LanSearch
/// Finds the games hosted on the local network: broadcasts a query every
/// second to the discovery port and gathers the answers of the LanBeacons
/// that hear it, each game once (by address and port), at most MAX_GAMES,
/// in the order they first answered.
///
/// The search owns its socket; the destructor frees it.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace Platform {
struct NetDatagrams;
}

class LanSearch {
public:
    /// A game that answered.
    struct Game {
        std::string address;      ///< Its machine's IPv4 address, dotted.
        Uint16 port;              ///< Its UDP port.
        Uint16 protocol;          ///< Its protocol version.
        std::string gameVersion;  ///< Its game version.
        std::string name;         ///< Its machine's name (may be empty).
    };
    /// The most games kept.
    static constexpr size_t MAX_GAMES = 9;
    /// Milliseconds between two queries.
    static constexpr Uint32 QUERY_INTERVAL = 1000;

    LanSearch() = default;
    ~LanSearch();
    LanSearch(const LanSearch&) = delete;             ///< Not copyable: it owns a socket.
    LanSearch& operator=(const LanSearch&) = delete;  ///< Not copyable: it owns a socket.

    /// Opens a socket of its own to ask broadcastAddress (dotted, e.g.
    /// 255.255.255.255) at discoveryPort. False when no socket can be
    /// opened; the search then finds nothing.
    bool Open(const std::string& broadcastAddress, Uint16 discoveryPort);
    /// Sends a query when QUERY_INTERVAL has passed since the last (now: a
    /// millisecond clock), and takes the answers that arrived, without
    /// waiting; malformed ones are dropped and counted. Call it once a frame.
    void Run(Uint32 now);
    /// The games that answered so far, in the order they first did (at most MAX_GAMES).
    const std::vector<Game>& GetGames() const { return games; }
    /// Datagrams that arrived and were no valid answer.
    int GetMalformed() const { return malformed; }

private:
    void Take(const Uint8* data, size_t size, const std::string& from);

    Platform::NetDatagrams* socket = nullptr;
    std::string broadcastAddress;
    Uint16 discoveryPort = 0;
    bool asked = false;
    Uint32 lastAsked = 0;
    std::vector<Game> games;
    int malformed = 0;
};
