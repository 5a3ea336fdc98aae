#include "Meadow.h"

#include <string>

#include "Framework.h"

namespace {

// Pixels per step for each held arrow key.
const int LANTERN_SPEED = 4;
// Step time between two of the moth's frames: 8 frames a second.
const Uint32 MOTH_FRAME_MS = 120;
const int MOTH_SIZE = 32;

}  // namespace

Meadow::Meadow(Uint32 stepLimit) : stepLimit(stepLimit), lantern(nullptr), moth(nullptr) {}

// A fatal error ends the program without Quit; the framework still deletes
// its screens, and the state's own destructor releases the media.
Meadow::~Meadow() {
    DeleteSprites();
}

void Meadow::Init() {
    InitResMngr("meadowFilenames.txt");
    lantern = new Sprite(IMG("lantern"), 300, 300);
    moth = new AnimatedSprite(IMG("moth"), MOTH_SIZE, MOTH_SIZE);
    moth->SetPos(420, 120);
    moth->SetChgTime(MOTH_FRAME_MS);
}

void Meadow::Quit() {
    DeleteSprites();
    ReleaseResMngr();
}

// Keys that act once are read with once = true: holding F1 saves one
// screenshot, not 25 a second. Held arrows move the lantern every step.
void Meadow::Input() {
    if (framework->KeyIsPressed(SDLK_ESCAPE, true)) {
        SetDone(true);
    }
    if (framework->KeyIsPressed(SDLK_F1, true)) {
        framework->MakeScreenshot("screenshot");
    }
    if (framework->KeyIsPressed(SDLK_SPACE, true)) {
        // SND gives null while sound is off, and PlaySoundA then plays nothing.
        framework->PlaySoundA(SND("chime"));
    }
    int dx = 0;
    int dy = 0;
    dx -= framework->KeyIsPressed(SDLK_LEFT, false) ? LANTERN_SPEED : 0;
    dx += framework->KeyIsPressed(SDLK_RIGHT, false) ? LANTERN_SPEED : 0;
    dy -= framework->KeyIsPressed(SDLK_UP, false) ? LANTERN_SPEED : 0;
    dy += framework->KeyIsPressed(SDLK_DOWN, false) ? LANTERN_SPEED : 0;
    lantern->Move(dx, dy, true);
}

// The moth's frame follows the step clock, so it flutters at the same pace
// whatever the frame rate.
void Meadow::Update() {
    moth->IncCurFrame();
    // The clock still shows the step being played: it moves on after Update.
    const Uint32 played = framework->GetStepClock().GetStep() + 1;
    if (stepLimit != 0 && played >= stepLimit) {
        framework->Output("Lantern: " + std::to_string(played) + " steps played!");
        SetDone(true);
    }
}

// Called many times a frame: everything is drawn from the back to the front
// each time, and the media are looked up by their short names.
void Meadow::Draw() {
    framework->Draw(IMG("meadow"), 0, 0);
    moth->Draw();
    lantern->Draw();
    framework->DrawShadowedText("Arrows: move   Space: chime   F1: screenshot   Escape: quit", 14,
                                framework->GetScreenH() - 30, FONT("font"), Color::white, true);
}

void Meadow::DeleteSprites() {
    delete moth;
    moth = nullptr;
    delete lantern;
    lantern = nullptr;
}
