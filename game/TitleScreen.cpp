#include "TitleScreen.h"

#include <utility>

#include "Framework.h"

namespace {
// From the screen's right and lower edges, as the version line on the left.
const int LINE_MARGIN_X = 20;
const int LINE_MARGIN_Y = 30;
}  // namespace

TitleScreen::TitleScreen(std::string resFile, std::string imageName, std::string fontName,
                         std::function<void()> playAlone)
    : Splash(std::move(resFile), std::move(imageName), fontName),
      fontName(fontName),
      playAlone(std::move(playAlone)) {}

// Only a new press counts, as for the splash's own keys.
void TitleScreen::Input() {
    if (playAlone && framework->KeyIsPressed(PLAY_ALONE_KEY, true)) {
        playAlone();
        SetDone(true);
        return;
    }
    Splash::Input();
}

void TitleScreen::Draw() {
    Splash::Draw();
    if (!playAlone) {
        return;
    }
    TTF_Font* font = FONT(fontName);
    int w = 0;
    int h = 0;
    TTF_SizeText(font, PLAY_ALONE_LINE, &w, &h);
    framework->DrawShadowedText(PLAY_ALONE_LINE, framework->GetScreenW() - LINE_MARGIN_X - w,
                                framework->GetScreenH() - LINE_MARGIN_Y, font, Color::yellow, true);
}
