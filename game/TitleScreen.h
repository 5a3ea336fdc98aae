// The game's title screen: the engine's splash picture, left for the game
// screen by Escape, Enter or a pad button, and, where a match against the
// computer may be chosen, by C for one, with a line on the picture that
// says so. Where network play may be chosen, O opens the online screen
// (OnlineMenu) over the picture, and Escape there comes back; the screen
// may also start on the list of games on the local network alone (--join
// without an address), where Escape leaves the program. In a network
// match chosen on the command line, a note on the picture says which
// player this machine plays.
//
// The choices are handed to whoever made the screen through playAlone and
// playNetwork, which must outlive the screen's run.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "OnlineMenu.h"
#include "Splash.h"

class TitleScreen : public Splash {
public:
    // The key that chooses a match against the computer, and the line that
    // names it.
    static constexpr SDLKey PLAY_ALONE_KEY = SDLK_c;
    static constexpr const char* PLAY_ALONE_LINE = "Press C to play against the computer";
    // The key that opens the online screen, and the line that names it.
    static constexpr SDLKey ONLINE_KEY = SDLK_o;
    static constexpr const char* ONLINE_LINE = "Press O to play online";

    // resFile, imageName and fontName as for Splash. playAlone is called
    // once, when C ends the screen; empty, C does nothing and the line is
    // not drawn (a network match, a match already against the computer).
    TitleScreen(std::string resFile, std::string imageName, std::string fontName,
                std::function<void()> playAlone);

    // Offers network play: O opens the online screen, and its choice goes
    // to playNetwork as the screen ends. roomsOffered as for OnlineMenu;
    // without lanOffered the screen has rooms only (the browser).
    void OfferNetwork(std::function<void(const OnlineMenu::Choice&)> playNetwork, bool roomsOffered,
                      bool lanOffered = true);
    // Starts on the list of games on the local network, with playNetwork
    // as above; Escape there ends the program's run.
    void StartWithLanList(std::function<void(const OnlineMenu::Choice&)> playNetwork);
    // A line in the lower right corner where no match against the computer
    // is offered (which player this machine plays).
    void SetNote(std::string note);

    void Init() override;
    void Quit() override;
    void Input() override;
    // The splash, and the lines in the lower right corner, in yellow over
    // their shadow; the online screen over it when open.
    void Draw() override;

    // The online screen, while open; null otherwise.
    const OnlineMenu* GetMenu() const { return menu.get(); }

private:
    void OpenMenu(OnlineMenu::Mode mode);
    void DrawCornerLine(const char* line, int fromBottom);

    std::string fontName;
    std::function<void()> playAlone;
    std::function<void(const OnlineMenu::Choice&)> playNetwork;
    bool roomsOffered = false;
    bool startWithLanList = false;
    bool lanOffered = true;
    std::string note;
    std::unique_ptr<OnlineMenu> menu;
};
