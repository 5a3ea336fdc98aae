/*
 * Runs a network match for the game screen by passing keys to a session and reporting what comes
 * back. Start chooses between a room, hosting and joining, and creates the rewindable match that
 * Frame needs, so it must come first. Each Frame lets the session play or replay steps, logs what
 * has changed, and then hands newly final steps to the observers. The logged flags and
 * finishedSteps last from frame to frame, so that an event or a step is reported once. The texts
 * for the screen are made from the session's current state when asked for.
 */
#include "NetworkInput.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Framework.h"
#include "LanSettings.h"
#include "LocalInput.h"
#include "LocalMachine.h"
#include "NetworkPort.h"
#include "NetworkTexts.h"
#include "ReplayRecorder.h"

NetSession::Config NetworkInput::MakeConfig(Uint32 stepLength) {
    NetSession::Config config;
    config.protocol = NETWORK_PROTOCOL;
    config.gameVersion = QUELLOR_VERSION;
    config.inputMask = StepInput::SIDE_BITS;
    config.stepLength = stepLength;
    // A test and diagnostic switch: a room's match goes through the
    // server's relay without trying the direct paths.
    const char* forceRelay = std::getenv("QUELLOR_FORCE_RELAY");
    // Only the exact value "1" turns the direct paths off; unset, empty or "0" leaves them on. The
    // null test must come first, because a std::string cannot be made from a null pointer.
    config.tryDirect = forceRelay == nullptr || std::string(forceRelay) != "1";
    return config;
}

// Only stores the settings. The session is not asked to connect until Start, which has the match
// to play on.
NetworkInput::NetworkInput(NetSession* session, const std::string& joinHost, Uint16 port)
    : session(session),
      joinHost(joinHost),
      port(port),
      roundTrip(0),
      inRoom(false),
      room{"", 0, ""},
      codeLogged(false),
      pathLogged(false),
      watchersLogged(0),
      finishedSteps(0),
      finishedRoundOver(false),
      startLogged(false),
      endLogged(false) {}

// The empty host would mean hosting by itself, so the other methods must ask inRoom before they
// judge by joinHost.
NetworkInput::NetworkInput(NetSession* session, const Room& room) : NetworkInput(session, "", 0) {
    inRoom = true;
    this->room = room;
}

void NetworkInput::Start(MatchPlay& play) {
    // One state more than the session goes back to: the state after each
    // step that becomes final is read from them too (FinishSteps).
    rewindable.reset(new RewindableMatch(&play, session->GetStatesToKeep() + 1));
    // Set back here as well as in the constructor, so that a source started again with a new match
    // hands on its steps from 0 and logs its events anew.
    finishedSteps = 0;
    finishedRoundOver = false;
    startLogged = false;
    endLogged = false;
    roundTrip = 0;
    codeLogged = false;
    pathLogged = false;
    watchersLogged = 0;
    if (inRoom) {
        const std::string at = room.server + ":" + std::to_string(room.serverPort);
        if (room.code.empty()) {
            framework->Output("Creating a room on the match server at " + at + "!");
            session->CreateRoom(room.server, room.serverPort, framework->GetTicks());
        } else {
            framework->Output("Joining the room " + room.code + " on the match server at " + at +
                              "!");
            session->JoinRoom(room.server, room.serverPort, room.code, framework->GetTicks());
        }
    } else if (joinHost.empty()) {
        // If hosting fails, nothing is announced and the beacon stays unopened, so nobody is
        // invited to a port that does not answer.
        if (session->Host(port, framework->GetTicks())) {
            framework->Output("Hosting a network game on UDP port " + std::to_string(port) + "!");
            LocalMachine::GetAddresses(&addresses);
            framework->Output(InvitationText(addresses, port) + "!");
            const LanSettings lan = LanSettings::FromEnvironment();
            // The first port is the one searches arrive on, the second the match's own. Failing to
            // open it is only logged: the other player can still join by address.
            if (!beacon.Open(lan.port, port, NETWORK_PROTOCOL, QUELLOR_VERSION,
                             LocalMachine::GetName())) {
                framework->Output("Cannot answer searches on the local network: UDP port " +
                                  std::to_string(lan.port) + " is not free!");
            }
        }
    } else {
        framework->Output("Joining the network game at " + joinHost + ":" + std::to_string(port) +
                          "!");
        session->Join(joinHost, port, framework->GetTicks());
    }
    // Logs at once whatever the session already knows, without waiting for the first frame.
    LogPhase();
}

void NetworkInput::Frame(MatchPlay& play) {
    // Has to come first: everything below reads the phase, the round trip and the step counts that
    // this call may change.
    session->RunFrame(LocalInput::ReadPlayers().GetOwnKeys(), framework->GetTicks(),
                      rewindable.get());
    LogPhase();
    // Also runs when joining or in a room, where the beacon was never opened, and Close is
    // repeated in every frame after the wait. Both calls must therefore put up with a closed
    // beacon.
    if (session->GetPhase() == NetSession::WAITING) {
        beacon.Answer();
    } else {
        beacon.Close();
    }
    // Zero counts as no measurement, so the last good value stays for the figures that Stop logs
    // after the match.
    if (session->GetPhase() == NetSession::PLAYING && session->GetRoundTrip() > 0) {
        roundTrip = session->GetRoundTrip();
    }
    // MatchPlay adds one for each call of Play, so a step played twice would count twice. The
    // session's position replaces that sum.
    play.SetStepsPlayed(session->GetNextStep());
    FinishSteps(play);
}

std::string NetworkInput::Message() const {
    if (inRoom) {
        return RoomMessage(*session, room.server, room.serverPort, QUELLOR_VERSION,
                           NETWORK_PROTOCOL);
    }
    return NetworkMessage(*session, joinHost, port, QUELLOR_VERSION, NETWORK_PROTOCOL);
}

// Called from Start and once a frame. It compares the session's present state with what was logged
// before, so it needs no events from the session.
void NetworkInput::LogPhase() {
    const NetSession::Phase phase = session->GetPhase();
    const NetSession::Ending ending = session->GetEnding();
    // A match that ended as it began (in one frame) has begun all the same.
    if (inRoom && !codeLogged && session->GetLocalSide() == 0 && !session->GetRoomCode().empty()) {
        // The whole-program tests read the code from this line.
        codeLogged = true;
        framework->Output("Room code: " + session->GetRoomCode());
        framework->Output("Tell the other player to start: quellor --online " +
                          session->GetRoomCode());
    }
    // Compares counts instead of using a flag, as watchers come and go: counts of 0, 2, 2, 1 log
    // "2" and then "1".
    if (inRoom && session->GetWatchers() != watchersLogged) {
        watchersLogged = session->GetWatchers();
        framework->Output("Watchers: " + std::to_string(watchersLogged));
    }
    if (inRoom && !pathLogged && session->GetPath() != NetSession::NO_PATH) {
        pathLogged = true;
        framework->Output(session->GetPath() == NetSession::DIRECT
                              ? "Reached the other player directly!"
                              : "Reached the other player through the match server's relay!");
    }
    // These two endings count as a match that had begun, even if the phase PLAYING was never seen
    // between two frames. With another ending, and no PLAYING seen, only the end is logged.
    const bool begun = phase == NetSession::PLAYING || ending == NetSession::PEER_LEFT ||
                       ending == NetSession::DIVERGED;
    if (begun && !startLogged) {
        startLogged = true;
        framework->Output(session->GetLocalSide() == 0 ? "Player 2 has joined: the match begins!"
                                                       : "Joined as player 2: the match begins!");
    }
    // Stands after the start's check, so that a match which begins and ends in one frame logs both
    // lines in that order.
    if (phase == NetSession::ENDED && !endLogged) {
        endLogged = true;
        framework->Output(Message());
        if (ending == NetSession::DIVERGED) {
            WriteDivergedInputs();
        }
    }
}

void NetworkInput::Stop(const MatchPlay&) {
    framework->Output("Network match: " + std::to_string(session->GetFinalSteps()) +
                      " steps played on both sides, " +
                      std::to_string(session->GetMalformedPackets()) +
                      " malformed packets dropped. " + GetFigures() + "!");
    if (inRoom) {
        const NetSession::Path path = session->GetPath();
        framework->Output(std::string("Path to the other player: ") +
                          (path == NetSession::DIRECT    ? "direct"
                           : path == NetSession::RELAYED ? "relayed through the match server"
                                                         : "none") +
                          "!");
    }
}

// Answers from the settings and not from the session, so it holds before the other side is there.
// Whoever hosts or creates the room is player 0, whoever joins is player 1.
int NetworkInput::GetOwnPlayer() const {
    if (inRoom) {
        return room.code.empty() ? 0 : 1;
    }
    return joinHost.empty() ? 0 : 1;
}

std::string NetworkInput::GetFigures() const {
    const std::string figures =
        NetworkFiguresText(roundTrip, session->GetStalledFrames(), session->GetRewinds());
    const std::string path = inRoom ? PathText(*session) : std::string();
    // Without a path text the figures stand alone, so no stray ". " leads the line.
    return path.empty() ? figures : path + ". " + figures;
}

std::string NetworkInput::GetStatus() const {
    return WatchersText(session->GetWatchers());
}

std::string NetworkInput::GetNotice() const {
    switch (session->GetPhase()) {
        case NetSession::WAITING:
            // A room's creator has an empty joinHost too, but its addresses were never collected,
            // so only a true host shows the invitation.
            if (joinHost.empty() && !inRoom) {
                return Message() + "\n" + InvitationText(addresses, port) +
                       "\nPress Escape to leave.";
            }
            return Message() + "\nPress Escape to leave.";
        case NetSession::ENDED:
            return Message() + "\nPress Enter or Escape to leave.";
        case NetSession::PLAYING:
            break;
    }
    return std::string();
}

// Must be true in the phase for which GetNotice offers Enter.
bool NetworkInput::IsOver() const {
    return session->GetPhase() == NetSession::ENDED;
}

void NetworkInput::FinishSteps(MatchPlay& play) {
    // A count, not the last step: with finishedSteps 40 and final 43 the loop hands on 40, 41 and
    // 42. finishedSteps never goes back, so observers hear each step once and in order, whatever
    // the session replays.
    const Uint32 final = session->GetFinalSteps();
    for (; finishedSteps < final; ++finishedSteps) {
        Uint16 inputs[2];
        session->GetInputs(finishedSteps, inputs);
        play.Finished(StepInput::FromSides(inputs));
        // The state after this step is final: at the start of the next step,
        // kept or the one on screen.
        const Uint32 after = finishedSteps + 1;
        Match::Snapshot state;
        Uint64 hash = 0;
        // The session's next step is passed so that the state after the newest step can be told
        // from the kept ones: with next step 43, the state after step 42 is the match as it
        // stands. A state no longer kept is an error, since the round's end could not be judged
        // without it.
        if (!rewindable->GetStateAt(after, session->GetNextStep(), &state, &hash)) {
            framework->Error("The network match's step " + std::to_string(after) +
                             " became final after it was no longer kept!");
        }
        // Reports the step at which the round ends, not the steps it stays over. Being based on
        // final states, it never logs an end that came from a wrong guess.
        if (state.roundOver && !finishedRoundOver) {
            char line[160];
            std::snprintf(line, sizeof(line),
                          "Round over after %u steps: player %d has won, scores %d:%d, state "
                          "hash %016llx!",
                          static_cast<unsigned>(after), state.players[0].dead ? 2 : 1,
                          state.players[0].score, state.players[1].score,
                          static_cast<unsigned long long>(hash));
            framework->Output(line);
        }
        finishedRoundOver = state.roundOver;
    }
}

void NetworkInput::WriteDivergedInputs() const {
    char fileName[64];
    // The side is part of the name, so two games run from one directory write
    // "diverged-player1.qrp" and "diverged-player2.qrp" and do not overwrite each other.
    std::snprintf(fileName, sizeof(fileName), "diverged-player%d.qrp", session->GetLocalSide() + 1);
    ReplayRecorder file;
    std::string error;
    bool written = file.Open(fileName, framework->GetVersion(), &error);
    const Uint32 known = session->GetKnownSteps();
    // Starts at step 0 because a replay needs every input from the match's start. A failed Open or
    // Write ends the loop and leaves its text in error.
    for (Uint32 step = 0; written && step < known; ++step) {
        Uint16 inputs[2];
        session->GetInputs(step, inputs);
        written = file.Write(StepInput::FromSides(inputs), &error);
    }
    if (!written) {
        framework->Output("Warning: " + error);
        return;
    }
    framework->Output("Wrote both sides' inputs of steps 0 to " + std::to_string(known) + " to " +
                      std::string(fileName) + ": --replay shows the match as this side played it!");
}
