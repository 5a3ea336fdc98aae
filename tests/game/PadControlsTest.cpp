// Gamepads in the match: joystick events put on SDL's queue (dummy drivers,
// so no pad is present and the pads are known from their events) are read
// by the real frame loop and must give each player the step input the same
// play on the keyboard would.
#include "PadControls.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Game.h"
#include "GameFixture.h"
#include "PadEvents.h"
#include "TestSupport.h"

namespace {

using test::PadAxis;
using test::PadButton;
using test::PadHat;

// Events read at the start of a frame; keys down during it.
struct Frame {
    std::vector<SDL_Event> events;
    std::vector<SDLKey> keys;
    bool endRound = false;
};

// What a frame's step gave the game.
struct Seen {
    StepInput input;
    bool fire[2];
    bool enterPressed;
    bool roundOver;
    Sint16 x[2];
    Sint16 y[2];
};

// The real game under Framework::Run; the events of frame f are put on the
// queue at the end of frame f - 1 (frame 0's at the end of Init), where the
// next frame's event reading finds them.
class PadGame : public Game {
public:
    PadGame(test::FakeClock& clock, std::map<int, Frame> plan, int frames, std::vector<Seen>& seen)
        : clock(clock), plan(std::move(plan)), frames(frames), seen(seen) {}

    void Init() override {
        Game::Init();
        Push(0);
    }
    void Input() override {
        ++frame;
        test::ReleaseAllKeys();
        for (SDLKey key : plan[frame].keys) {
            test::SetKey(key, true);
        }
        if (plan[frame].endRound) {
            EndRound();
        }
        Game::Input();
    }
    void Update() override {
        const StepInput previous = GetPlay().GetPrevious();
        Game::Update();
        const StepInput input = GetPlay().GetPrevious();
        Seen s{input,
               {input.ForPlayer(0, previous).fire, input.ForPlayer(1, previous).fire},
               input.IsEnterPressed(previous),
               GetMatch().IsRoundOver(),
               {},
               {}};
        for (int i = 0; i < 2; ++i) {
            s.x[i] = GetMatch().GetPlayer(i).GetRect()->x;
            s.y[i] = GetMatch().GetPlayer(i).GetRect()->y;
        }
        seen.push_back(s);
        Push(frame + 1);
        if (frame + 1 == frames) {
            SetDone(true);
        }
    }
    void Draw() override {
        Game::Draw();
        clock.Advance(40);
    }

private:
    // As a round that ended: the match's state with the flag up.
    void EndRound() {
        Match::Snapshot over;
        GetMatch().Save(&over);
        over.roundOver = true;
        GetPlay().GetMatch().Restore(over);
    }
    void Push(int f) {
        for (SDL_Event event : plan[f].events) {
            ASSERT_EQ(SDL_PushEvent(&event), 0);
        }
    }

    test::FakeClock& clock;
    std::map<int, Frame> plan;
    int frames;
    int frame = -1;
    std::vector<Seen>& seen;
};

class PadControlsTest : public GameFixture {
protected:
    std::vector<Seen> Play(std::map<int, Frame> plan, int frames) {
        test::ScopedFramework fw(GameScreen());
        std::vector<Seen> seen;
        fw->AddState(new PadGame(clock, std::move(plan), frames, seen));
        fw->Run();
        return seen;
    }

    test::FakeClock clock;
};

const int P1 = 0;
const int P2 = 1;

// Which of a player's four direction keys the step held, as "LRUD" letters.
std::string Moves(const Seen& s, int player) {
    std::string moves;
    const char* letters = "LRUD";
    for (int key = StepInput::LEFT; key <= StepInput::DOWN; ++key) {
        if (s.input.IsDown(player, static_cast<StepInput::Key>(key))) {
            moves += letters[key];
        }
    }
    return moves;
}

TEST_F(PadControlsTest, SticksAndHatsMoveTheirPlayersBeyondTheDeadZoneOnly) {
    const int beyond = PadControls::DEAD_ZONE + 1;
    const int inside = PadControls::DEAD_ZONE;
    const struct {
        const char* what;
        std::vector<SDL_Event> events;
        const char* moves1;
        const char* moves2;
    } cases[] = {
        {"stick of pad 1 left, pad 2 only known",
         {PadAxis(0, 0, -beyond), PadAxis(1, 2, 0)},
         "L",
         ""},
        {"stick inside the dead zone", {PadAxis(0, 0, -inside), PadAxis(1, 1, inside)}, "", ""},
        {"full deflection both ways",
         {PadAxis(0, 0, -32768), PadAxis(0, 1, 32767), PadAxis(1, 0, 32767), PadAxis(1, 1, -32768)},
         "LD",
         "RU"},
        {"other axes do not move",
         {PadAxis(0, 2, 32767), PadAxis(0, 3, -32768), PadAxis(1, 4, 32767)},
         "",
         ""},
        {"hat diagonals", {PadHat(0, SDL_HAT_RIGHTDOWN), PadHat(1, SDL_HAT_LEFTUP)}, "RD", "LU"},
        {"hat and stick together",
         {PadHat(0, SDL_HAT_UP), PadAxis(0, 0, beyond), PadAxis(1, 0, 0)},
         "RU",
         ""},
        {"a single pad drives player 2", {PadHat(0, SDL_HAT_LEFT)}, "", "L"},
        {"pads beyond the second drive no one",
         {PadAxis(0, 0, 0), PadHat(2, SDL_HAT_DOWN)},
         "",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Seen> seen = Play({{1, Frame{c.events, {}}}}, 3);
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(Moves(seen[0], P1), "");
        EXPECT_EQ(Moves(seen[1], P1), c.moves1);
        EXPECT_EQ(Moves(seen[1], P2), c.moves2);
        // A stick or hat holds until it moves again, as a held key.
        EXPECT_EQ(Moves(seen[2], P1), c.moves1);
        EXPECT_EQ(Moves(seen[2], P2), c.moves2);
    }
}

TEST_F(PadControlsTest, TheStepsMoveThePlayerAsHisKeysWould) {
    // Pad 2 (player 2) pushes its stick left for frames 1 to 10; player 1
    // walks right on his keys for the same frames.
    std::map<int, Frame> plan;
    plan[1].events = {PadAxis(0, 0, 0), PadAxis(1, 0, -20000)};
    for (int f = 1; f <= 10; ++f) {
        plan[f].keys = {SDLK_RIGHT};
    }
    plan[11].events = {PadAxis(1, 0, 0)};
    const std::vector<Seen> seen = Play(plan, 14);
    ASSERT_EQ(seen.size(), 14u);
    const int walked1 = seen[10].x[P1] - seen[0].x[P1];
    const int walked2 = seen[0].x[P2] - seen[10].x[P2];
    EXPECT_GT(walked1, 0);
    EXPECT_EQ(walked2, walked1);
    EXPECT_EQ(seen[13].x[P2], seen[10].x[P2]);
}

TEST_F(PadControlsTest, AnyFaceButtonFiresOncePerPressWithOrWithoutTheFireKey) {
    // Two pads; player 1's fire through pad 1 and right Ctrl.
    std::map<int, Frame> plan;
    plan[0].events = {PadAxis(1, 0, 0)};
    plan[2].events = {PadButton(0, 2, true)};  // held to frame 5: one shot
    plan[6].events = {PadButton(0, 2, false)};
    plan[8].events = {PadButton(0, 0, true)};  // another face button, a new press
    plan[9].events = {PadButton(0, 3, true)};  // a second one while the first is held
    plan[10].events = {PadButton(0, 0, false), PadButton(0, 3, false)};
    plan[12].events = {PadButton(0, 1, true), PadButton(0, 1, false)};  // within one frame
    plan[14].events = {PadButton(0, 4, true), PadButton(0, 5, true)};   // shoulders do not fire
    plan[15].events = {PadButton(0, 4, false), PadButton(0, 5, false)};
    plan[17].events = {PadButton(0, 1, true)};  // with the key in the same frame
    plan[17].keys = {SDLK_RCTRL};
    plan[18].keys = {SDLK_RCTRL};
    plan[19].events = {PadButton(0, 1, false)};  // key still held, then the pad again
    plan[19].keys = {SDLK_RCTRL};
    plan[20].events = {PadButton(0, 1, true)};
    plan[20].keys = {SDLK_RCTRL};
    plan[22].events = {PadButton(0, 1, false)};
    plan[22].keys = {SDLK_LCTRL};  // player 2's key: his shot only
    const std::vector<Seen> seen = Play(plan, 24);
    ASSERT_EQ(seen.size(), 24u);
    std::string shots1;
    std::string shots2;
    for (const Seen& s : seen) {
        shots1 += s.fire[P1] ? 'X' : '.';
        shots2 += s.fire[P2] ? 'X' : '.';
    }
    //                  0         1         2
    //                  012345678901234567890123
    EXPECT_EQ(shots1, "..X.....X...X....X......");
    EXPECT_EQ(shots2, "......................X.");
}

TEST_F(PadControlsTest, StartActsAsEnterOnAnyPad) {
    const int start = PadControls::START_BUTTON;
    std::map<int, Frame> plan;
    plan[0].events = {PadAxis(1, 0, 0)};
    plan[2].events = {PadButton(1, start, true)};  // while the round runs: nothing
    plan[3].events = {PadButton(1, start, false)};
    plan[4].endRound = true;
    plan[6].events = {PadButton(1, start, true)};  // starts the next round
    plan[7].endRound = true;                       // held on: no second start
    plan[8].events = {PadButton(1, start, false)};
    plan[9].keys = {SDLK_RETURN};  // Enter after the pad's Start
    plan[10].keys = {SDLK_RETURN};
    plan[10].events = {PadButton(0, start, true)};  // together with the key: one press
    plan[11].endRound = true;
    plan[12].events = {PadButton(0, start, false)};
    plan[13].events = {PadButton(0, start, true)};
    const std::vector<Seen> seen = Play(plan, 15);
    ASSERT_EQ(seen.size(), 15u);
    std::string enter;
    std::string over;
    for (const Seen& s : seen) {
        enter += s.enterPressed ? 'E' : '.';
        over += s.roundOver ? 'O' : '.';
    }
    //                 0         1
    //                 012345678901234
    EXPECT_EQ(enter, "..E...E..E...E.");
    EXPECT_EQ(over, "....OO.OO..OO..");
}

}  // namespace
