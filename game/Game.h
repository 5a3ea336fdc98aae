// The screen on which the match is played: it loads the match's media, asks
// its input source for the steps once a frame, draws the match and the
// scores, and handles Escape and the function keys (not part of a step); F6
// shows or hides the source's figures (a network match's).
//
// The match and its players exist between Init and Quit; they borrow their
// media from this screen's resource manager, released after them in Quit.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "InputSource.h"
#include "LocalInput.h"
#include "MatchPlay.h"
#include "State.h"
#include "StepObserver.h"

class Game : public State {
public:
    // The key that shows or hides the source's figures.
    static constexpr SDLKey FIGURES_KEY = SDLK_F6;

    // The players at this machine play (LocalInput).
    Game();
    // The steps come from source, borrowed: it must outlive the game's Run.
    explicit Game(InputSource* source);
    ~Game() override;

    // Another source, before Init (the title screen chose a match against
    // the computer); borrowed as in the constructor.
    void SetSource(InputSource* source);
    // Hears every final step (a recording). Borrowed, as the source; before Init.
    void AddObserver(StepObserver* observer);

    void Init() override;
    void Quit() override;
    void Input() override;
    void Update() override;
    void Draw() override;

    void RestartRound();

    // The match being played, between Init and Quit.
    MatchPlay& GetPlay();
    const MatchPlay& GetPlay() const;
    const Match& GetMatch() const;
    Uint64 GetStateHash() const;

private:
    void DrawNotice(const std::string& text);

    LocalInput localInput;
    InputSource* source;
    std::vector<StepObserver*> observers;
    std::unique_ptr<MatchPlay> play;
    bool showFigures = false;
};
