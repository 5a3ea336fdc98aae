// PLACEHOLDER: splash screen, to be replaced by the real implementation.
#include "Splash.h"

Splash::Splash(std::string resFile, std::string imageName, std::string fontName)
    : resFile(resFile), imageName(imageName), fontName(fontName) {}
void Splash::Init() {}
void Splash::Quit() {}
void Splash::Input() {}
void Splash::Update() {}
void Splash::Draw() {}
