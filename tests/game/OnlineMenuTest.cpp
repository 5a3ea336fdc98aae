// The online screen's keys: games found on the local network (a real
// beacon on the loopback) picked by number or Enter, a room code typed
// with only the code's characters, N for a room, Escape back; rooms refused
// in words where no match server can be reached; rooms alone where there is
// no local network (the browser).
#include "OnlineMenu.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Framework.h"
#include "LanBeacon.h"
#include "NetworkPort.h"
#include "TestSupport.h"

namespace {

using Choice = OnlineMenu::Choice;

// Ports of this process's own (offset 0 to 7), apart from those of the
// other tests, which CTest runs in processes of their own beside it.
LanSettings Loopback(int offset) {
    LanSettings lan;
    lan.broadcastAddress = "127.255.255.255";
    lan.port = static_cast<Uint16>(54000 + (getpid() % 1400) * 8 + offset);
    return lan;
}

class OnlineMenuTest : public ::testing::Test {
protected:
    OnlineMenuTest() : fw(test::SmallSettings()) { test::ReleaseAllKeys(); }
    ~OnlineMenuTest() override { test::ReleaseAllKeys(); }

    // One frame with key newly down.
    Choice Press(OnlineMenu& menu, SDLKey key) {
        test::SetKey(key, true);
        const Choice choice = menu.Input(SDL_GetTicks());
        test::SetKey(key, false);
        return choice;
    }
    // Frames of 10 ms until the menu lists count games, 3 s at most.
    bool Finds(OnlineMenu& menu, LanBeacon& beacon, size_t count) {
        const Uint32 start = SDL_GetTicks();
        while (menu.GetGames().size() < count && SDL_GetTicks() - start < 3000) {
            beacon.Answer();
            menu.Input(SDL_GetTicks());
            SDL_Delay(10);
        }
        return menu.GetGames().size() == count;
    }
    bool Shows(const OnlineMenu& menu, const std::string& line) {
        const std::vector<std::string> lines = menu.Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    test::ScopedFramework fw;
};

TEST_F(OnlineMenuTest, TheGameFoundOnTheLocalNetworkIsPickedByItsNumberOrEnter) {
    const LanSettings lan = Loopback(0);
    LanBeacon beacon;
    ASSERT_TRUE(beacon.Open(lan.port, 4001, NETWORK_PROTOCOL, QUELLOR_VERSION, "den"));
    for (SDLKey pick : {SDLK_RETURN, SDLK_1, SDLK_KP1}) {
        SCOPED_TRACE(pick);
        OnlineMenu menu(OnlineMenu::LAN_ONLY, lan, false);
        menu.Open(SDL_GetTicks());
        EXPECT_TRUE(Shows(menu, "Looking for games on the local network..."));
        ASSERT_TRUE(Finds(menu, beacon, 1));
        EXPECT_TRUE(Shows(menu, "1: den at 127.0.0.1:4001"));
        EXPECT_TRUE(Shows(menu, "Enter joins it."));
        EXPECT_EQ(Press(menu, SDLK_2).what, Choice::NONE) << "no second game";
        EXPECT_EQ(Press(menu, SDLK_n).what, Choice::NONE) << "no rooms here";
        EXPECT_EQ(menu.GetCode(), "");
        const Choice choice = Press(menu, pick);
        EXPECT_EQ(choice.what, Choice::JOIN_GAME);
        EXPECT_EQ(choice.host, "127.0.0.1");
        EXPECT_EQ(choice.port, 4001);
    }
    OnlineMenu menu(OnlineMenu::LAN_ONLY, lan, false);
    menu.Open(SDL_GetTicks());
    EXPECT_TRUE(Shows(menu, "Escape: leave"));
    EXPECT_EQ(Press(menu, SDLK_ESCAPE).what, Choice::BACK);

    // A game of another version is listed as such.
    const LanSettings other = Loopback(1);
    LanBeacon older;
    ASSERT_TRUE(older.Open(other.port, 4002, NETWORK_PROTOCOL, "0.9", "attic"));
    OnlineMenu online(OnlineMenu::ONLINE, other, false);
    online.Open(SDL_GetTicks());
    ASSERT_TRUE(Finds(online, older, 1));
    EXPECT_TRUE(Shows(online, "1: attic at 127.0.0.1:4002 (version 0.9, not this one's)"));
}

TEST_F(OnlineMenuTest, ACodeTakesOnlyItsCharactersAndJoinsWhenWholeAndNCreatesARoom) {
    OnlineMenu menu(OnlineMenu::ONLINE, Loopback(2), true);
    menu.Open(SDL_GetTicks());
    EXPECT_EQ(Press(menu, SDLK_n).what, Choice::CREATE_ROOM) << "N before any code";
    for (SDLKey key : {SDLK_k, SDLK_0, SDLK_o, SDLK_i, SDLK_1, SDLK_7, SDLK_KP9, SDLK_n, SDLK_x,
                       SDLK_BACKSPACE, SDLK_q, SDLK_RETURN, SDLK_w}) {
        EXPECT_EQ(Press(menu, key).what, Choice::NONE) << key << " with " << menu.GetCode();
    }
    EXPECT_EQ(menu.GetCode(), "K79NQW");
    EXPECT_TRUE(Shows(menu, "Type a room code and press Enter to join: K79NQW"));
    EXPECT_EQ(Press(menu, SDLK_z).what, Choice::NONE);
    EXPECT_EQ(menu.GetCode(), "K79NQW") << "six at most";
    const Choice joined = Press(menu, SDLK_RETURN);
    EXPECT_EQ(joined.what, Choice::JOIN_ROOM);
    EXPECT_EQ(joined.code, "K79NQW");
    EXPECT_TRUE(Shows(menu, "Escape: back to the title"));
    EXPECT_EQ(Press(menu, SDLK_ESCAPE).what, Choice::BACK);
}

TEST_F(OnlineMenuTest, WithoutAMatchServerRoomsAreRefusedInWords) {
    const std::string refusal =
        "Rooms need a match server: start the game with --server HOST[:PORT].";
    OnlineMenu menu(OnlineMenu::ONLINE, Loopback(3), false);
    menu.Open(SDL_GetTicks());
    EXPECT_EQ(Press(menu, SDLK_n).what, Choice::NONE);
    EXPECT_TRUE(Shows(menu, refusal));
    for (SDLKey key : {SDLK_a, SDLK_b, SDLK_c, SDLK_d, SDLK_e, SDLK_f}) {
        Press(menu, key);
    }
    EXPECT_FALSE(Shows(menu, refusal)) << "typing clears it";
    EXPECT_EQ(Press(menu, SDLK_RETURN).what, Choice::NONE);
    EXPECT_TRUE(Shows(menu, refusal));
}

TEST_F(OnlineMenuTest, RoomsOnlyNeitherSearchesNorListsTheLocalNetwork) {
    const LanSettings lan = Loopback(4);
    LanBeacon beacon;
    ASSERT_TRUE(beacon.Open(lan.port, 4003, NETWORK_PROTOCOL, QUELLOR_VERSION, "den"));
    OnlineMenu menu(OnlineMenu::ROOMS_ONLY, lan, true);
    menu.Open(SDL_GetTicks());
    // Long enough for a search on the loopback to find the beacon (see above).
    EXPECT_FALSE(Finds(menu, beacon, 1));
    const std::vector<std::string> lines = menu.Lines();
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Play online", "N: create a room, and tell its code to the other player",
                         "Type a room code and press Enter to join: ______",
                         "Escape: back to the title"}));
    EXPECT_EQ(Press(menu, SDLK_1).what, Choice::NONE) << "no game to pick";
    EXPECT_EQ(Press(menu, SDLK_n).what, Choice::CREATE_ROOM);
    for (SDLKey key : {SDLK_a, SDLK_b, SDLK_c, SDLK_d, SDLK_e, SDLK_f}) {
        Press(menu, key);
    }
    const Choice joined = Press(menu, SDLK_RETURN);
    EXPECT_EQ(joined.what, Choice::JOIN_ROOM);
    EXPECT_EQ(joined.code, "ABCDEF");
    EXPECT_EQ(Press(menu, SDLK_ESCAPE).what, Choice::BACK);
}

}  // namespace
