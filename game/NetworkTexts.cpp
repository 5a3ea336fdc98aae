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
        case NetSession::NO_IPV6:
            return "Cannot join " + joinHost +
                   ": network play over IPv6 is not supported yet, join the other machine's IPv4 "
                   "address instead!";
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

// The joining side's wait: plain while the host may still be starting, then
// what to check once nobody has answered for a while.
std::string JoiningText(const NetSession& session, const std::string& joinHost, Uint16 port) {
    const std::string at = joinHost + ":" + std::to_string(port);
    if (session.GetUnansweredTries() < UNANSWERED_TRIES_TOLD) {
        return "Connecting to " + at + "...";
    }
    return "Nobody answers at " + at +
           ". Check the address, that the other player has started \"quellor --host\", and that "
           "UDP port " +
           std::to_string(port) +
           " is open on his router (forwarded to his machine). Still trying...";
}

}  // namespace

std::string InvitationText(const std::vector<std::string>& addresses, Uint16 port) {
    const std::string suffix = ":" + std::to_string(port);
    if (addresses.empty()) {
        return "Tell the other player: quellor --join ADDRESS" + suffix +
               ", with this machine's address for ADDRESS";
    }
    std::string text = "Tell the other player: quellor --join " + addresses[0] + suffix;
    for (size_t i = 1; i < addresses.size(); ++i) {
        text += (i == 1 ? " (or " : ", ") + addresses[i] + suffix;
    }
    return text + (addresses.size() > 1 ? ")" : "");
}

std::string OwnPlayerText(int side) {
    return side == 0 ? "You are player 1 (left)." : "You are player 2 (right).";
}

std::string NetworkFiguresText(Uint32 roundTrip, Uint64 stalledFrames, Uint64 rewinds) {
    return "Round trip " + std::to_string(roundTrip) + " ms, " + std::to_string(stalledFrames) +
           " frames stalled, " + std::to_string(rewinds) + " rewinds";
}

std::string NetworkMessage(const NetSession& session, const std::string& joinHost, Uint16 port,
                           const std::string& ownVersion, Uint16 ownProtocol) {
    switch (session.GetPhase()) {
        case NetSession::WAITING:
            return joinHost.empty()
                       ? "Waiting for the other player on UDP port " + std::to_string(port) + "..."
                       : JoiningText(session, joinHost, port);
        case NetSession::PLAYING:
            break;
        case NetSession::ENDED:
            return EndingText(session, joinHost, port, ownVersion, ownProtocol);
    }
    return "";
}
