/*
 * Plays matches on blank surfaces in place of artwork, with time that moves only as the test steps
 * it. The global framework must exist first, since the constructor and Step use its step clock.
 * Step plays one step and then advances that clock; PlayRound repeats this with input from two
 * deciders.
 */
#include "HeadlessMatch.h"

#include "Framework.h"

namespace test {

namespace {

const int GUNNER_W = 48;
const int GUNNER_H = 64;
const int BULLET_SIZE = 15;
const int BULLET_FRAMES = 8;

SDL_Surface* Blank(int w, int h) {
    // The zero alpha mask gives a surface without an alpha channel.
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
}

}  // namespace

FrameworkSettings GameScreenSettings() {
    FrameworkSettings settings;
    settings.fullscreen = false;
    settings.audioDisabled = true;
    settings.scrW = 800;
    settings.scrH = 600;
    return settings;
}

HeadlessMatch::HeadlessMatch()
    : gunner(Blank(GUNNER_W, GUNNER_H)),
      bulletStrip(Blank(BULLET_SIZE * BULLET_FRAMES, BULLET_SIZE)) {
    if (gunner == nullptr || bulletStrip == nullptr) {
        Framework::FatalError("No memory for a headless match's pictures!");
    }
    framework->GetStepClock().SetStep(0);
    Match::Looks looks;
    for (int player = 0; player < 2; ++player) {
        for (int damage = 0; damage < 4; ++damage) {
            // All eight slots share one surface, so it is freed just once.
            looks.hurtImages[player][damage] = gunner;
        }
    }
    looks.bullet = bulletStrip;
    looks.shooting = nullptr;
    looks.explosion = nullptr;
    play.reset(new MatchPlay(looks, framework->GetScreenW()));
}

HeadlessMatch::~HeadlessMatch() {
    // The match goes first, because its looks point at the surfaces freed next.
    play.reset();
    SDL_FreeSurface(bulletStrip);
    SDL_FreeSurface(gunner);
}

void HeadlessMatch::Step(const StepInput& input) {
    play->PlayFinal(input);
    framework->GetStepClock().Advance();
}

RoundResult PlayRound(HeadlessMatch& match, const Decider& first, const Decider& second,
                      int maxSteps) {
    // The winner stays -1 when no round ends within maxSteps.
    RoundResult result = {-1, 0};
    while (result.steps < maxSteps) {
        // Read before the step, so that a round already over at the start is not taken for one
        // that ends now. In that case the first step presses enter, and the loop waits for the
        // next change to over.
        const bool over = match.GetMatch().IsRoundOver();
        // Both deciders see the same state, from before the step.
        const Uint16 sides[2] = {first(match.GetMatch()), second(match.GetMatch())};
        StepInput input = StepInput::FromSides(sides);
        input.SetEnterDown(over && result.steps == 0);
        match.Step(input);
        ++result.steps;
        if (!over && match.GetMatch().IsRoundOver()) {
            result.winner = match.GetMatch().GetWinner();
            break;
        }
    }
    return result;
}

}  // namespace test
