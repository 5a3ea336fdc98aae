// A ready-made first screen: one full-screen picture with a version line in
// its lower left corner, shown until Escape or Enter or any pad button is
// pressed.
#pragma once

#include <string>

#include "State.h"

class Splash : public State {
public:
    // resFile is the resource list; imageName and fontName are short names in it.
    Splash(std::string resFile, std::string imageName, std::string fontName);

    void Init() override;
    void Quit() override;
    void Input() override;
    void Update() override;
    void Draw() override;

private:
    static bool AnyPadButtonPressed();

    std::string resFile;
    std::string imageName;
    std::string fontName;
    std::string versionLine;
};
