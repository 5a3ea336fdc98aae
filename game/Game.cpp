/*
 * Runs one match on screen by passing a MatchPlay to an input source, which plays the steps, while
 * drawing only reads the result. Init builds the MatchPlay from the loaded media and starts the
 * source; Update hands it over once a call, and Quit takes everything down in reverse. Input,
 * Update, Draw and the getters dereference play unchecked, so they need Init before them and no
 * Quit in between.
 */
#include "Game.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Framework.h"
#include "Layout.h"
#include "NetworkTexts.h"
#include "WrapText.h"

// The pointer into this same object stays good because the unique_ptr member keeps a Game from
// being copied.
Game::Game() : source(&localInput) {}

Game::Game(InputSource* source) : source(source) {}

// Frees the match when a fatal error ends the program mid-round and Quit
// never runs.
Game::~Game() = default;

// Swapping after Init would make Quit stop a source that was never started, and leave the started
// one unstopped.
void Game::SetSource(InputSource* source) {
    this->source = source;
}

// The list is handed over only in Init, so an observer added later misses the running match.
void Game::AddObserver(StepObserver* observer) {
    observers.push_back(observer);
}

void Game::Init() {
    InitResMngr("gameFilenames.txt");

    Match::Looks looks;
    for (int player = 0; player < 2; ++player) {
        for (int damage = 0; damage < 4; ++damage) {
            // Player 0 with damage 3 loads "p1hurt3": players count from 1 in the names, damage
            // from 0.
            looks.hurtImages[player][damage] =
                IMG("p" + std::to_string(player + 1) + "hurt" + std::to_string(damage));
        }
    }
    looks.bullet = IMG("bullet");
    looks.shooting = SND("shooting");
    looks.explosion = SND("explosion");
    play.reset(new MatchPlay(looks, framework->GetScreenW()));
    for (StepObserver* observer : observers) {
        play->AddObserver(observer);
    }

    framework->PlayMusic(MUS("music"), true);
    // Comes last, so that the source finds the observers already attached if it plays steps at
    // once.
    source->Start(*play);
}

void Game::Quit() {
    // The source and the observers finish while the match still exists; the match then goes before
    // the media its players borrow.
    source->Stop(*play);
    play->StopObservers();
    framework->HaltMusic();
    play.reset();
    ReleaseResMngr();
}

void Game::Input() {
    if (framework->KeyIsPressed(SDLK_ESCAPE, true)) {
        SetDone(true);
    }
    if (framework->KeyIsPressed(SDLK_F1, true)) {
        framework->MakeScreenshot("screenshot");
        // Tells which step of a match that can be played again the picture shows.
        if (source->IsRepeatable() || !observers.empty()) {
            framework->Output("Screenshot after " + std::to_string(play->GetStepsPlayed()) +
                              " steps!");
        }
    }
    if (framework->KeyIsPressed(SDLK_F2, true)) {
        framework->ToggleFullscreen();
    }
    if (framework->KeyIsPressed(SDLK_F3, true)) {
        framework->IncGamma(1.0f);
    }
    if (framework->KeyIsPressed(SDLK_F4, true)) {
        framework->DecGamma(1.0f);
    }
    if (framework->KeyIsPressed(SDLK_F5, true)) {
        framework->ToggleAudioDisabled();
    }
    if (framework->KeyIsPressed(FIGURES_KEY, true)) {
        showFigures = !showFigures;
    }
    // Enter is asked for only once the source is over; until then it is left for starting rounds.
    if (source->IsOver() && framework->KeyIsPressed(SDLK_RETURN, true)) {
        SetDone(true);
    }
}

void Game::Update() {
    // The source decides how many steps this call plays.
    source->Frame(*play);
}

void Game::Draw() {
    Match& match = play->GetMatch();
    TTF_Font* font = FONT("font");
    framework->Draw(IMG("background"), 0, 0);
    match.GetPlayer(0).Draw();
    match.GetPlayer(1).Draw();

    // Drawn after the players, so the bar covers whatever of them reaches into it.
    SDL_Rect bar = {0, Layout::SCORE_BAR_Y, static_cast<Uint16>(framework->GetScreenW()),
                    Layout::SCORE_BAR_H};
    framework->FillRect(&bar, Color::black);
    for (int i = 0; i < 2; ++i) {
        char score[_MAX_STR_LENGTH];
        std::snprintf(score, sizeof(score), "Score: %d", match.GetPlayer(i).GetScore());
        framework->DrawTextA(score, Layout::SCORE_TEXT_X[i], Layout::SCORE_TEXT_Y, font,
                             Color::white, true);
    }

    const std::string status = source->GetStatus();
    if (!status.empty()) {
        framework->DrawTextA(status, Layout::STATUS_TEXT_X, Layout::SCORE_TEXT_Y, font,
                             Color::white, true);
    }

    if (match.IsRoundOver()) {
        framework->DrawShadowedText("Press Enter to start a new round!", Layout::ROUND_TEXT_X,
                                    Layout::NEXT_ROUND_TEXT_Y, font, Color::yellow, true);
        // Winners count from 0, so winner 0 reads "Player 1".
        const std::string winner =
            "Player " + std::to_string(match.GetWinner() + 1) + " has won this round.";
        framework->DrawShadowedText(winner, Layout::ROUND_TEXT_X, Layout::WINNER_TEXT_Y, font,
                                    Color::red, true);
        const int own = source->GetOwnPlayer();
        // A negative number means the source names no own player, and the line is left out.
        if (own >= 0) {
            framework->DrawShadowedText(OwnPlayerText(own), Layout::ROUND_TEXT_X,
                                        Layout::OWN_PLAYER_TEXT_Y, font, Color::yellow, true);
        }
    }
    const std::string figures = showFigures ? source->GetFigures() : std::string();
    if (!figures.empty()) {
        framework->DrawShadowedText(figures, Layout::FIGURES_X, Layout::FIGURES_Y, font,
                                    Color::white, true);
    }
    const std::string notice = source->GetNotice();
    if (!notice.empty()) {
        DrawNotice(notice);
    }
}

void Game::DrawNotice(const std::string& text) {
    TTF_Font* font = FONT("font");
    // Widths are measured in the font used for drawing, so the line breaks fit what appears.
    const std::vector<std::string> lines =
        WrapText(text, Layout::NOTICE_WIDTH, [font](const std::string& piece) {
            int w = 0;
            int h = 0;
            TTF_SizeText(font, piece.c_str(), &w, &h);
            return w;
        });
    int y = Layout::NOTICE_Y;
    for (const std::string& line : lines) {
        framework->DrawShadowedText(line, Layout::NOTICE_X, y, font, Color::yellow, true);
        y += Layout::NOTICE_LINE_HEIGHT;
    }
}

// Acts on the match directly, past the source.
void Game::RestartRound() {
    play->GetMatch().RestartRound();
}

// The reference dies with the match in Quit; don't keep it longer.
MatchPlay& Game::GetPlay() {
    return *play;
}

const MatchPlay& Game::GetPlay() const {
    return *play;
}

const Match& Game::GetMatch() const {
    return play->GetMatch();
}

Uint64 Game::GetStateHash() const {
    return play->GetMatch().GetStateHash();
}
