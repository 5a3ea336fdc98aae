/*
 * Turns the values a network session or a watch reports into the sentences a player reads.
 * NetworkMessage serves a match at an address and RoomMessage one through a room; both choose by
 * phase first and share EndingText, which hands failures to NetworkFailureText and room endings to
 * RoomEndingText. Nothing is stored between calls, so a text depends only on the arguments and the
 * state of the session at that moment. An empty string means that there is nothing to say, as
 * during play.
 */
#include "NetworkTexts.h"

namespace {

// Reached only through EndingText, for the ending NO_NETWORK, where the failure tells which step
// went wrong. The port is quoted for the listening side and joinHost for the joining one.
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

// Why a match through a room ended where no match at an address can;
// server and port are the match server's.
std::string RoomEndingText(const NetSession& session, const std::string& server, Uint16 port) {
    const std::string at = server + ":" + std::to_string(port);
    switch (session.GetEnding()) {
        case NetSession::ROOM_NOT_FOUND:
            return "There is no room " + session.GetRoomCode() +
                   " on the match server: check the code with the other player.";
        case NetSession::ROOM_FULL:
            return "The room " + session.GetRoomCode() + " already has two players.";
        case NetSession::SERVER_SILENT:
            return "The match server at " + at +
                   " does not answer: check the address, or start one with quellor-server.";
        case NetSession::SERVER_BUSY:
            return "The match server at " + at + " is busy: try again in a minute.";
        case NetSession::SERVER_STOPPING:
            return "The match server at " + at + " is shutting down.";
        // The remaining endings are worded by EndingText, which calls this function just for the
        // five above.
        default:
            break;
    }
    return "";
}

// For a match at an address, joinHost and port are those of the game hosted or joined; RoomMessage
// passes the match server's in their place, which is what the room endings below need.
std::string EndingText(const NetSession& session, const std::string& joinHost, Uint16 port,
                       const std::string& ownVersion, Uint16 ownProtocol) {
    switch (session.GetEnding()) {
        case NetSession::PEER_LEFT:
            // Sides count from 0 and players from 1, so the other player's number is 2 minus the
            // own side: on side 0 player 2 has left, on side 1 player 1.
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
        // Every ending is listed and there is no default, so a compiler that checks switches over
        // enums can point out one added later.
        case NetSession::ROOM_NOT_FOUND:
        case NetSession::ROOM_FULL:
        case NetSession::SERVER_SILENT:
        case NetSession::SERVER_BUSY:
        case NetSession::SERVER_STOPPING:
            return RoomEndingText(session, joinHost, port);
        case NetSession::NOT_ENDED:
            break;
    }
    return "";
}

// The joining side's wait: plain while the host may still be starting, then
// what to check once nobody has answered for a while.
std::string JoiningText(const NetSession& session, const std::string& joinHost, Uint16 port) {
    const std::string at = joinHost + ":" + std::to_string(port);
    // With a limit of 2, the counts 0 and 1 still read as a plain wait; from 2 on the advice is
    // shown, while the session's tries go on.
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

// With the addresses A, B and C and port 24610 the command ends in "A:24610 (or B:24610,
// C:24610)"; a single address gets no brackets.
std::string InvitationText(const std::vector<std::string>& addresses, Uint16 port) {
    const std::string suffix = ":" + std::to_string(port);
    if (addresses.empty()) {
        // With no address known the word ADDRESS stands in the command, and the port is still
        // given since it is known either way.
        return "Tell the other player: quellor --join ADDRESS" + suffix +
               ", with this machine's address for ADDRESS";
    }
    std::string text = "Tell the other player: quellor --join " + addresses[0] + suffix;
    for (size_t i = 1; i < addresses.size(); ++i) {
        // The first alternative opens the bracket and the later ones follow after a comma.
        text += (i == 1 ? " (or " : ", ") + addresses[i] + suffix;
    }
    // The bracket is closed only if the loop ran and opened it.
    return text + (addresses.size() > 1 ? ")" : "");
}

// Any side other than 0 reads as player 2.
std::string OwnPlayerText(int side) {
    return side == 0 ? "You are player 1 (left)." : "You are player 2 (right).";
}

std::string NetworkFiguresText(Uint32 roundTrip, Uint64 stalledFrames, Uint64 rewinds) {
    return "Round trip " + std::to_string(roundTrip) + " ms, " + std::to_string(stalledFrames) +
           " frames stalled, " + std::to_string(rewinds) + " rewinds";
}

// An empty joinHost is what marks the host, so a joining side must pass the name it joins or it is
// told that it waits for a player on its own port.
std::string NetworkMessage(const NetSession& session, const std::string& joinHost, Uint16 port,
                           const std::string& ownVersion, Uint16 ownProtocol) {
    switch (session.GetPhase()) {
        case NetSession::WAITING:
            return joinHost.empty()
                       ? "Waiting for the other player on UDP port " + std::to_string(port) + "..."
                       : JoiningText(session, joinHost, port);
        // A match in play needs no message: this leads to the empty string at the end.
        case NetSession::PLAYING:
            break;
        case NetSession::ENDED:
            return EndingText(session, joinHost, port, ownVersion, ownProtocol);
    }
    return "";
}

// The phase is looked at before the room's stage, so once the match has ended the reason is shown
// whatever stage the room had reached.
std::string RoomMessage(const NetSession& session, const std::string& server, Uint16 serverPort,
                        const std::string& ownVersion, Uint16 ownProtocol) {
    if (session.GetPhase() == NetSession::ENDED) {
        // A peer protocol of 0 marks that the other side's version is not known. This has to come
        // before EndingText, whose sentence for the same ending quotes both sides' versions and
        // would name protocol 0.
        if (session.GetEnding() == NetSession::VERSION_MISMATCH && session.GetPeerProtocol() == 0) {
            // The server refused the room for the creator's protocol, before
            // the other side could say its versions.
            return "The room's creator runs another version of the game than this one (game "
                   "version " +
                   ownVersion + " with protocol " + std::to_string(ownProtocol) + ").";
        }
        return EndingText(session, server, serverPort, ownVersion, ownProtocol);
    }
    switch (session.GetRoomStage()) {
        case NetSession::REACHING_SERVER:
            return "Reaching the server...";
        case NetSession::WAITING_FOR_PLAYER:
            // One string of three lines, parted by line breaks: whoever draws it has to split it
            // there. The code appears twice, alone and within the command to pass on.
            return "Room code: " + session.GetRoomCode() +
                   "\nTell the other player to start: quellor --online " + session.GetRoomCode() +
                   "\nWaiting for the other player...";
        case NetSession::REACHING_PLAYER:
            return "Connecting to the other player...";
        case NetSession::IN_MATCH:
            // The room's part is done but the two sides have not begun to play. The wording is
            // that of REACHING_PLAYER, so the text does not change or vanish between the two
            // stages.
            if (session.GetPhase() == NetSession::WAITING) {
                return "Connecting to the other player...";
            }
            break;
        case NetSession::NO_ROOM:
            break;
    }
    return "";
}

std::string PathText(const NetSession& session) {
    switch (session.GetPath()) {
        case NetSession::DIRECT:
            return "Direct";
        case NetSession::RELAYED:
            return "Relayed";
        case NetSession::NO_PATH:
            break;
    }
    return "";
}

// Zero and negative counts both give the empty string.
std::string WatchersText(int watchers) {
    return watchers > 0 ? std::to_string(watchers) + " watching" : std::string();
}

// stepsBehind matters only while catching up; once caughtUp is true it is ignored.
std::string WatchingText(bool caughtUp, Uint32 stepsBehind) {
    if (caughtUp) {
        return "Watching";
    }
    return "Catching up: " + std::to_string(stepsBehind) + " steps behind";
}

// A watch has endings of its own type, NetWatch::Ending, so RoomEndingText cannot serve here even
// where the names are the same. The ending is passed as a value, with the code beside it, as there
// is no session to ask.
std::string WatchEndingText(NetWatch::Ending ending, const std::string& code,
                            const std::string& server, Uint16 port) {
    const std::string at = server + ":" + std::to_string(port);
    switch (ending) {
        case NetWatch::NOT_ENDED:
            break;
        case NetWatch::NO_NETWORK:
            return "The network could not be opened to reach the match server at " + at + "!";
        case NetWatch::ROOM_NOT_FOUND:
            return "There is no room " + code +
                   " on the match server: check the code with the players.";
        // For a watcher a full room means that no more watchers fit, not that two players are in
        // it as in RoomEndingText.
        case NetWatch::ROOM_FULL:
            return "The room " + code + " has all the watchers it takes.";
        case NetWatch::VERSION_MISMATCH:
            return "The room " + code +
                   " plays another version of Quellor: both need the same to watch.";
        case NetWatch::SERVER_BUSY:
            return "The match server at " + at + " is busy: try again in a minute.";
        // One ending covers a server that never answered and one that was lost later, hence the
        // two halves of the sentence.
        case NetWatch::SERVER_SILENT:
            return "The match server at " + at + " did not answer, or went away.";
        case NetWatch::SERVER_STOPPING:
            return "The match server at " + at + " is shutting down.";
        case NetWatch::MATCH_OVER:
            return "The match in room " + code + " is over.";
    }
    return std::string();
}
