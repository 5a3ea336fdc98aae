#include "NetworkInput.h"

#include <algorithm>
#include <cstdio>

#include "Framework.h"
#include "LocalInput.h"
#include "NetworkTexts.h"
#include "ReplayRecorder.h"

NetSession::Config NetworkInput::MakeConfig(Uint32 stepLength) {
    NetSession::Config config;
    config.protocol = PROTOCOL;
    config.gameVersion = QUELLOR_VERSION;
    config.inputMask = StepInput::SIDE_BITS;
    config.stepLength = stepLength;
    return config;
}

NetworkInput::NetworkInput(NetSession* session, const std::string& joinHost, Uint16 port)
    : session(session),
      joinHost(joinHost),
      port(port),
      finishedSteps(0),
      finishedRoundOver(false),
      lastPhase(NetSession::WAITING) {}

void NetworkInput::Start(MatchPlay& play) {
    rewindable.reset(new RewindableMatch(&play, session->GetStatesToKeep()));
    finishedSteps = 0;
    finishedRoundOver = false;
    lastPhase = NetSession::WAITING;
    if (joinHost.empty()) {
        framework->Output("Hosting a network game on UDP port " + std::to_string(port) + "!");
        session->Host(port, framework->GetTicks());
    } else {
        framework->Output("Joining the network game at " + joinHost + ":" + std::to_string(port) +
                          "!");
        session->Join(joinHost, port, framework->GetTicks());
    }
    NoticePhase();
}

void NetworkInput::Frame(MatchPlay& play) {
    session->RunFrame(LocalInput::ReadPlayers().GetOwnKeys(), framework->GetTicks(),
                      rewindable.get());
    play.SetStepsPlayed(session->GetNextStep());
    FinishSteps(play);
    NoticePhase();
}

std::string NetworkInput::Message() const {
    return NetworkMessage(*session, joinHost, port, QUELLOR_VERSION, PROTOCOL);
}

void NetworkInput::NoticePhase() {
    const NetSession::Phase phase = session->GetPhase();
    if (phase == lastPhase) {
        return;
    }
    if (phase == NetSession::PLAYING) {
        framework->Output(session->GetLocalSide() == 0 ? "Player 2 has joined: the match begins!"
                                                       : "Joined as player 2: the match begins!");
    } else if (phase == NetSession::ENDED) {
        framework->Output(Message());
        if (session->GetEnding() == NetSession::DIVERGED) {
            WriteDivergedInputs();
        }
    }
    lastPhase = phase;
}

void NetworkInput::Stop(const MatchPlay&) {
    framework->Output("Network match: " + std::to_string(session->GetFinalSteps()) +
                      " steps played on both sides, " +
                      std::to_string(session->GetMalformedPackets()) +
                      " malformed packets dropped!");
}

std::string NetworkInput::GetNotice() const {
    switch (session->GetPhase()) {
        case NetSession::WAITING:
            return Message() + "\nPress Escape to leave.";
        case NetSession::ENDED:
            return Message() + "\nPress Enter or Escape to leave.";
        case NetSession::PLAYING:
            break;
    }
    return std::string();
}

bool NetworkInput::IsOver() const {
    return session->GetPhase() == NetSession::ENDED;
}

void NetworkInput::FinishSteps(MatchPlay& play) {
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
        if (!rewindable->GetStateAt(after, session->GetNextStep(), &state, &hash)) {
            framework->Error("The network match's step " + std::to_string(after) +
                             " became final after it was no longer kept!");
        }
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
    std::snprintf(fileName, sizeof(fileName), "diverged-player%d.qrp", session->GetLocalSide() + 1);
    ReplayRecorder file;
    std::string error;
    bool written = file.Open(fileName, framework->GetVersion(), &error);
    const Uint32 known = session->GetKnownSteps();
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
