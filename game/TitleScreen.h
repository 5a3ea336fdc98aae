// The game's title screen: the engine's splash picture, left for the game
// screen by Escape, Enter or a pad button, and, where a match against the
// computer may be chosen, by C for one, with a line on the picture that
// says so.
//
// The choice is handed to whoever made the screen through playAlone, which
// must outlive the screen's run.
#pragma once

#include <functional>
#include <string>

#include "Splash.h"

class TitleScreen : public Splash {
public:
    // The key that chooses a match against the computer, and the line that
    // names it.
    static constexpr SDLKey PLAY_ALONE_KEY = SDLK_c;
    static constexpr const char* PLAY_ALONE_LINE = "Press C to play against the computer";

    // resFile, imageName and fontName as for Splash. playAlone is called
    // once, when C ends the screen; empty, C does nothing and the line is
    // not drawn (a network match, a match already against the computer).
    TitleScreen(std::string resFile, std::string imageName, std::string fontName,
                std::function<void()> playAlone);

    void Input() override;
    // The splash, and the line in the lower right corner, in yellow over
    // its shadow.
    void Draw() override;

private:
    std::string fontName;
    std::function<void()> playAlone;
};
