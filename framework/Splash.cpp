#include "Splash.h"

#include "Framework.h"

Splash::Splash(std::string resFile, std::string imageName, std::string fontName)
    : resFile(resFile), imageName(imageName), fontName(fontName) {}

void Splash::Init() {
    InitResMngr(resFile);
    versionLine = "Version: " + framework->GetVersion();
}

void Splash::Quit() {
    ReleaseResMngr();
}

// Only a new press counts, so a key still held from an earlier screen does
// not skip the splash, and the one that ends it does not reach the next. On
// a pad any button leaves it, since what each button means is the program's.
void Splash::Input() {
    if (framework->KeyIsPressed(SDLK_ESCAPE, true) || framework->KeyIsPressed(SDLK_RETURN, true) ||
        AnyPadButtonPressed()) {
        SetDone(true);
    }
}

bool Splash::AnyPadButtonPressed() {
    const Joysticks& pads = framework->GetJoysticks();
    for (int pad = 0; pad < pads.GetCount(); ++pad) {
        for (int button = 0; button < Joysticks::MAX_BUTTONS; ++button) {
            if (pads.IsButtonDown(pad, button, true)) {
                return true;
            }
        }
    }
    return false;
}

void Splash::Update() {}

// Both media are looked up every time: a list lacking either is found out at
// the first frame. The screen is not cleared; the picture is meant to cover it.
void Splash::Draw() {
    framework->Draw(IMG(imageName), 0, 0);
    framework->DrawShadowedText(versionLine, 20, framework->GetScreenH() - 30, FONT(fontName),
                                Color::white, true);
}
