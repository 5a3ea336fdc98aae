/*
 * Adds the choice of opponent to the splash screen. Which callbacks are set decides which keys
 * work and which corner lines are drawn. While a menu exists it takes the input and is drawn over
 * the picture; a choice made there or by the play-alone key is handed to its callback, and then
 * the screen is marked done.
 */
#include "TitleScreen.h"

#include <utility>

#include "Framework.h"

namespace {
// From the screen's right and lower edges, as the version line on the left.
const int LINE_MARGIN_X = 20;
const int LINE_MARGIN_Y = 30;
// The online screen's lines, on a black panel.
const int MENU_X = 40;
const int MENU_Y = 40;
const int MENU_LINE_HEIGHT = 30;
}  // namespace

// fontName is copied into Splash, not moved, because the member initialised after it reads the
// parameter again.
TitleScreen::TitleScreen(std::string resFile, std::string imageName, std::string fontName,
                         std::function<void()> playAlone)
    : Splash(std::move(resFile), std::move(imageName), fontName),
      fontName(fontName),
      playAlone(std::move(playAlone)) {}

void TitleScreen::OfferNetwork(std::function<void(const OnlineMenu::Choice&)> playNetwork,
                               bool roomsOffered, bool lanOffered) {
    this->playNetwork = std::move(playNetwork);
    this->roomsOffered = roomsOffered;
    this->lanOffered = lanOffered;
}

void TitleScreen::StartWithLanList(std::function<void(const OnlineMenu::Choice&)> playNetwork) {
    this->playNetwork = std::move(playNetwork);
    startWithLanList = true;
}

void TitleScreen::SetNote(std::string note) {
    this->note = std::move(note);
}

void TitleScreen::Init() {
    Splash::Init();
    if (startWithLanList) {
        OpenMenu(OnlineMenu::LAN_ONLY);
    }
}

void TitleScreen::Quit() {
    menu.reset();
    Splash::Quit();
}

// Each opening builds a new menu, so nothing from an earlier visit carries over.
void TitleScreen::OpenMenu(OnlineMenu::Mode mode) {
    menu.reset(new OnlineMenu(mode, LanSettings::FromEnvironment(), roomsOffered));
    menu->Open(framework->GetTicks());
}

// Only a new press counts, as for the splash's own keys.
void TitleScreen::Input() {
    // An open menu keeps the input to itself: the return below stops the Escape that closes it
    // from also reaching Splash::Input and leaving the title.
    if (menu) {
        const OnlineMenu::Choice choice = menu->Input(framework->GetTicks());
        if (choice.what == OnlineMenu::Choice::BACK) {
            // Here the list was the starting point, so going back ends the run instead of showing
            // the title's choices.
            if (startWithLanList) {
                framework->EndRun();
            }
            menu.reset();
        } else if (choice.what != OnlineMenu::Choice::NONE) {
            // The callback runs before the screen is marked done, so that the match's input source
            // is in place when the next screen starts.
            playNetwork(choice);
            SetDone(true);
        }
        return;
    }
    if (playAlone && framework->KeyIsPressed(PLAY_ALONE_KEY, true)) {
        playAlone();
        SetDone(true);
        return;
    }
    if (playNetwork && framework->KeyIsPressed(ONLINE_KEY, true)) {
        OpenMenu(lanOffered ? OnlineMenu::ONLINE : OnlineMenu::ROOMS_ONLY);
        return;
    }
    Splash::Input();
}

void TitleScreen::DrawCornerLine(const char* line, int fromBottom) {
    TTF_Font* font = FONT(fontName);
    int w = 0;
    int h = 0;
    TTF_SizeText(font, line, &w, &h);
    framework->DrawShadowedText(line, framework->GetScreenW() - LINE_MARGIN_X - w,
                                framework->GetScreenH() - LINE_MARGIN_Y - fromBottom, font,
                                Color::yellow, true);
}

void TitleScreen::Draw() {
    Splash::Draw();
    // The play-alone line and the note share one place, so the note is drawn only when playAlone
    // is empty.
    if (playAlone) {
        DrawCornerLine(PLAY_ALONE_LINE, 0);
    } else if (!note.empty()) {
        DrawCornerLine(note.c_str(), 0);
    }
    if (playNetwork && !startWithLanList) {
        DrawCornerLine(ONLINE_LINE, MENU_LINE_HEIGHT);
    }
    if (!menu) {
        return;
    }
    const std::vector<std::string> lines = menu->Lines();
    // Half the text's margin is left around the panel: at a width of 800 it starts at 20 and is
    // 760 wide, and five lines make it 40 + 5 * 30 = 190 high.
    SDL_Rect panel = {MENU_X / 2, MENU_Y / 2, static_cast<Uint16>(framework->GetScreenW() - MENU_X),
                      static_cast<Uint16>(MENU_Y + lines.size() * MENU_LINE_HEIGHT)};
    framework->FillRect(&panel, Color::black);
    int y = MENU_Y;
    for (const std::string& line : lines) {
        // An empty line draws nothing but still takes up its row, which leaves a gap between
        // groups.
        if (!line.empty()) {
            framework->DrawShadowedText(line, MENU_X, y, FONT(fontName), Color::yellow, true);
        }
        y += MENU_LINE_HEIGHT;
    }
}
