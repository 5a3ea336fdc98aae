#include "NetworkTexts.h"

namespace {

std::string NetworkFailureText(const NetSession& session, const std::string& joinHost,
                               Uint16 port) {
    switch (session.GetNetworkFailure()) {
        case NetSession::LIBRARY_FAILED:
            return "The network library could not start!";
        case NetSession::PORT_IN_USE:
            return "Cannot listen on UDP port " + std::to_string(port) +
                   ": is another program using it?";
        case NetSession::UNKNOWN_HOST:
            return "Cannot find the machine \"" + joinHost + "\"!";
        case NetSession::SOCKET_FAILED:
            return "The network could not be opened!";
        case NetSession::UNAVAILABLE:
            return "Network play is not available in the browser!";
        case NetSession::NO_FAILURE:
            break;
    }
    return "";
}

std::string EndingText(const NetSession& session, const std::string& joinHost, Uint16 port,
                       const std::string& ownVersion, Uint16 ownProtocol) {
    switch (session.GetEnding()) {
        case NetSession::PEER_LEFT:
            return "Player " + std::to_string(2 - session.GetLocalSide()) + " has left the game.";
        case NetSession::VERSION_MISMATCH:
            return "The two sides cannot play together: this side runs game version " + ownVersion +
                   " with protocol " + std::to_string(ownProtocol) +
                   ", the other side game version " + session.GetPeerGameVersion() +
                   " with protocol " + std::to_string(session.GetPeerProtocol()) + ".";
        case NetSession::MATCH_FULL:
            return "The game at " + joinHost + ":" + std::to_string(port) +
                   " already has two players.";
        case NetSession::DIVERGED:
            return "The two machines no longer play the same match: their states differ at "
                   "step " +
                   std::to_string(session.GetDivergedStep()) + ".";
        case NetSession::NO_NETWORK:
            return NetworkFailureText(session, joinHost, port);
        case NetSession::NOT_ENDED:
            break;
    }
    return "";
}

}  // namespace

std::string NetworkMessage(const NetSession& session, const std::string& joinHost, Uint16 port,
                           const std::string& ownVersion, Uint16 ownProtocol) {
    switch (session.GetPhase()) {
        case NetSession::WAITING:
            return joinHost.empty()
                       ? "Waiting for the other player on UDP port " + std::to_string(port) + "..."
                       : "Connecting to " + joinHost + ":" + std::to_string(port) + "...";
        case NetSession::PLAYING:
            break;
        case NetSession::ENDED:
            return EndingText(session, joinHost, port, ownVersion, ownProtocol);
    }
    return "";
}
