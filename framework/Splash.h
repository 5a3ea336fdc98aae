/// @class Splash
/// A ready-made first screen: one full-screen picture with the version line
/// ("Version: " and FrameworkSettings::version) in its lower left corner,
/// shown until Escape, Enter or any pad button is pressed. Only a new press counts, so a key
/// held from an earlier screen does not skip it.
#pragma once

#include <string>

#include "State.h"

class Splash : public State {
public:
    /// resFile is the resource list; imageName and fontName are short names in
    /// it. A list lacking either ends the program at the first frame.
    Splash(std::string resFile, std::string imageName, std::string fontName);

    void Init() override;    ///< Loads the resource list.
    void Quit() override;    ///< Releases the resource list.
    void Input() override;   ///< Ends the screen on a new press of Escape or Enter.
    void Update() override;  ///< Nothing changes between frames.
    /// Draws the picture at (0, 0) without clearing the screen first, and the
    /// version line in white over its shadow.
    void Draw() override;

private:
    static bool AnyPadButtonPressed();

    std::string resFile;
    std::string imageName;
    std::string fontName;
    std::string versionLine;
};
