/*
 * Feeds a match with steps taken from a NetWatch. Each Frame polls the watch, plays one step or a
 * burst of them through PlayOne depending on how far behind it is, then logs catching up and the
 * end once each. The texts for the screen are built from the same watch state. Start must come
 * first, as it opens the watch that Frame polls.
 */
#include "WatchInput.h"

#include <cstdio>

#include "Framework.h"
#include "NetworkPort.h"
#include "NetworkTexts.h"
#include "StepInput.h"

namespace {

NetWatch::Config WatchConfig() {
    NetWatch::Config config;
    config.protocol = NETWORK_PROTOCOL;
    config.gameVersion = QUELLOR_VERSION;
    return config;
}

}  // namespace

WatchInput::WatchInput(const std::string& server, Uint16 serverPort, const std::string& code)
    : server(server),
      serverPort(serverPort),
      code(code),
      watch(WatchConfig()),
      caughtUp(false),
      endLogged(false),
      roundOver(false) {}

void WatchInput::Start(MatchPlay&) {
    framework->Output("Watching room " + code + " on " + server + ":" + std::to_string(serverPort) +
                      "!");
    watch.Open(server, serverPort, code, framework->GetTicks());
}

bool WatchInput::PlayOne(MatchPlay& play) {
    Uint16 sides[2];
    // Taking the step also counts it, which is why the clock below is set to the count less one:
    // the first step is number 0. With no step to take, the match is left untouched.
    if (!watch.TakeStep(sides)) {
        return false;
    }
    // The rules read the step clock (shot intervals): it must say this step,
    // however many a frame plays. Steps played to catch up stay silent.
    framework->GetStepClock().SetStep(watch.GetStepsTaken() - 1);
    framework->SetSoundsHeld(!caughtUp);
    play.PlayFinal(StepInput::FromSides(sides));
    framework->SetSoundsHeld(false);
    // The same line as the players' logs, to compare the three.
    const Match& match = play.GetMatch();
    // roundOver holds the state after the previous step, so the line is logged only on the step
    // that ends the round. It goes back to false when a new round is under way, ready for the next
    // end.
    if (match.IsRoundOver() && !roundOver) {
        char line[160];
        std::snprintf(line, sizeof(line),
                      "Round over after %u steps: player %d has won, scores %d:%d, state hash "
                      "%016llx!",
                      static_cast<unsigned>(watch.GetStepsTaken()), match.GetWinner() + 1,
                      match.GetPlayer(0).GetScore(), match.GetPlayer(1).GetScore(),
                      static_cast<unsigned long long>(match.GetStateHash()));
        framework->Output(line);
    }
    roundOver = match.IsRoundOver();
    return true;
}

void WatchInput::Frame(MatchPlay& play) {
    watch.Poll(framework->GetTicks());
    if (watch.GetStepsBehind() > FOLLOW_BEHIND) {
        // Far behind: as many steps as the frame allows, down to the lead.
        const Uint32 start = SDL_GetTicks();
        // From 500 steps behind, this plays 492 in one frame if they fit in CATCH_UP_MS; otherwise
        // the next frame goes on from there. The time is checked before each step, so one slow
        // step can overrun it. The unsigned subtraction stays right when the tick counter wraps.
        for (Uint32 played = 0; played < CATCH_UP_STEPS && watch.GetStepsBehind() > FOLLOW_BEHIND &&
                                SDL_GetTicks() - start < CATCH_UP_MS;
             ++played) {
            PlayOne(play);
        }
    } else if (watch.GetEnding() != NetWatch::NOT_ENDED || caughtUp || watch.GetStepsBehind() > 0) {
        // One step a frame keeps the players' pace. Until the watcher has caught up or the watch
        // has ended, an empty queue is not even tried; after that, PlayOne simply does nothing
        // when no step is there.
        PlayOne(play);
    }
    // At least one step must have been taken, or a watch with nothing received yet, 0 steps
    // behind, would count as caught up. caughtUp is never cleared, so a later burst is played with
    // its sounds.
    if (!caughtUp && watch.IsWatching() && watch.GetStepsBehind() <= FOLLOW_BEHIND &&
        watch.GetStepsTaken() > 0) {
        caughtUp = true;
        // The whole-program tests wait for this line.
        framework->Output("Caught up with the players at step " +
                          std::to_string(watch.GetStepsTaken()) + "!");
    }
    // Tested after playing, so the end is logged in the same frame as the last step.
    if (!endLogged && IsOver()) {
        endLogged = true;
        framework->Output(WatchEndingText(watch.GetEnding(), code, server, serverPort));
    }
}

void WatchInput::Stop(const MatchPlay& play) {
    framework->Output("Watched " + std::to_string(play.GetStepsPlayed()) + " steps of room " +
                      code + ".");
}

// The ending alone is not enough: steps already received are still played out before the watch
// counts as over.
bool WatchInput::IsOver() const {
    return watch.GetEnding() != NetWatch::NOT_ENDED && watch.GetStepsBehind() == 0;
}

std::string WatchInput::GetNotice() const {
    // The ending is tested first, so a watch that ended without ever starting shows its reason and
    // not the text about asking the server.
    if (IsOver()) {
        return WatchEndingText(watch.GetEnding(), code, server, serverPort) +
               "\nPress Enter or Escape to leave.";
    }
    if (!watch.IsWatching()) {
        return "Asking the match server at " + server + ":" + std::to_string(serverPort) +
               " to watch room " + code + "...\nPress Escape to leave.";
    }
    return std::string();
}

// Empty until the server lets the watcher in, while GetFigures gives its text regardless.
std::string WatchInput::GetStatus() const {
    return watch.IsWatching() ? WatchingText(caughtUp, watch.GetStepsBehind()) : std::string();
}

std::string WatchInput::GetFigures() const {
    return WatchingText(caughtUp, watch.GetStepsBehind());
}
