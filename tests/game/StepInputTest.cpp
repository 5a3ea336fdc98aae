/*
 * Checks how a step's keys are packed into bits, unpacked again, read off the keyboard and turned
 * into what each player does. Tables of cases drive the tests, and With builds the inputs they
 * feed in or compare against. A step is judged together with the one before it: moves follow the
 * keys held now, while fire and Enter count only if the previous step did not have them down.
 */
#include "StepInput.h"

#include <gtest/gtest.h>

#include "LocalInput.h"
#include "TestSupport.h"

namespace {

// Starts from an empty input and sets each listed pair of player index (0 or 1) and key. Enter is
// a flag of its own because it belongs to neither player.
StepInput With(std::initializer_list<std::pair<int, StepInput::Key>> down, bool enter = false) {
    StepInput input;
    for (const auto& key : down) {
        input.SetDown(key.first, key.second, true);
    }
    input.SetEnterDown(enter);
    return input;
}

bool Same(const PlayerInput& a, const PlayerInput& b) {
    return a.left == b.left && a.right == b.right && a.up == b.up && a.down == b.down &&
           a.fire == b.fire;
}

TEST(StepInputTest, HeldKeysCountInEveryStepAndNewPressesOnlyInTheFirst) {
    using K = StepInput;
    const PlayerInput none = {false, false, false, false, false};
    const struct {
        const char* name;
        StepInput previous;
        StepInput now;
        PlayerInput player1;
        PlayerInput player2;
        bool enterPressed;
    } cases[] = {
        {"nothing", StepInput(), StepInput(), none, none, false},
        {"fire goes down",
         StepInput(),
         With({{0, K::FIRE}}),
         {false, false, false, false, true},
         none,
         false},
        {"fire held", With({{0, K::FIRE}}), With({{0, K::FIRE}}), none, none, false},
        {"fire let go", With({{1, K::FIRE}}), StepInput(), none, none, false},
        {"player 2 fires while player 1 holds fire",
         With({{0, K::FIRE}}),
         With({{0, K::FIRE}, {1, K::FIRE}}),
         none,
         {false, false, false, false, true},
         false},
        {"moves held",
         With({{0, K::LEFT}, {1, K::DOWN}}),
         With({{0, K::LEFT}, {0, K::UP}, {1, K::DOWN}, {1, K::RIGHT}}),
         {true, false, true, false, false},
         {false, true, false, true, false},
         false},
        {"Enter goes down", StepInput(), With({}, true), none, none, true},
        {"Enter held", With({}, true), With({}, true), none, none, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fire is compared with the previous step player by player. With index 0 holding fire in
        // both steps and index 1 pressing it only now, player1 gets nothing and player2 fires.
        EXPECT_TRUE(Same(c.now.ForPlayer(0, c.previous), c.player1));
        EXPECT_TRUE(Same(c.now.ForPlayer(1, c.previous), c.player2));
        EXPECT_EQ(c.now.IsEnterPressed(c.previous), c.enterPressed);
    }
}

TEST(StepInputTest, EachKeyHasItsOwnFixedBit) {
    // The bits are what replay files hold: they must never move.
    using K = StepInput;
    const struct {
        StepInput input;
        Uint16 bits;
    } cases[] = {
        {With({{0, K::LEFT}}), 0x001},  {With({{0, K::RIGHT}}), 0x002},
        {With({{0, K::UP}}), 0x004},    {With({{0, K::DOWN}}), 0x008},
        {With({{0, K::FIRE}}), 0x010},  {With({{1, K::LEFT}}), 0x020},
        {With({{1, K::RIGHT}}), 0x040}, {With({{1, K::UP}}), 0x080},
        {With({{1, K::DOWN}}), 0x100},  {With({{1, K::FIRE}}), 0x200},
        {With({}, true), 0x400},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.input.GetBits(), c.bits);
        // The way back is checked too, so a bit that moved in only one direction still fails.
        EXPECT_EQ(StepInput::FromBits(c.bits), c.input);
    }
    // Bits that stand for no key are dropped on the way in, so 0xFFFF comes back as ALL_BITS.
    EXPECT_EQ(StepInput::FromBits(0xFFFF).GetBits(), StepInput::ALL_BITS);
    StepInput input = StepInput::FromBits(StepInput::ALL_BITS);
    input.SetDown(1, K::UP, false);
    input.SetEnterDown(false);
    // The eleven bits of the table add up to 0x7FF. Taking away 0x080 (up of index 1) and 0x400
    // (Enter) leaves 0x37F, so clearing a key must not touch the others.
    EXPECT_EQ(input.GetBits(), 0x37F);
}

TEST(StepInputTest, TheKeyboardGivesEachPlayerHisOwnKeysAndEnter) {
    const test::ScopedFramework fw;
    test::ReleaseAllKeys();
    using K = StepInput;
    // Index 0 plays with the arrows and right Ctrl, index 1 with WASD and left Ctrl. The last
    // three keys must set no bit at all.
    const struct {
        SDLKey key;
        StepInput input;
    } cases[] = {
        {SDLK_LEFT, With({{0, K::LEFT}})},
        {SDLK_RIGHT, With({{0, K::RIGHT}})},
        {SDLK_UP, With({{0, K::UP}})},
        {SDLK_DOWN, With({{0, K::DOWN}})},
        {SDLK_RCTRL, With({{0, K::FIRE}})},
        {SDLK_a, With({{1, K::LEFT}})},
        {SDLK_d, With({{1, K::RIGHT}})},
        {SDLK_w, With({{1, K::UP}})},
        {SDLK_s, With({{1, K::DOWN}})},
        {SDLK_LCTRL, With({{1, K::FIRE}})},
        {SDLK_RETURN, With({}, true)},
        {SDLK_ESCAPE, StepInput()},
        {SDLK_F1, StepInput()},
        {SDLK_SPACE, StepInput()},
    };
    for (const auto& c : cases) {
        test::SetKey(c.key, true);
        EXPECT_EQ(LocalInput::ReadKeyboard().GetBits(), c.input.GetBits()) << SDL_GetKeyName(c.key);
        // Each key goes up before the next goes down, or its bit would show in the following
        // cases.
        test::SetKey(c.key, false);
    }
}

}  // namespace
