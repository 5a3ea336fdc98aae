// PLACEHOLDER: media services, to be replaced by the real implementation.
#include "Framework.h"

SDL_Surface* Framework::LoadImageA(std::string, bool) { return nullptr; }
Mix_Chunk* Framework::LoadSound(std::string) { return nullptr; }
Mix_Music* Framework::LoadMusic(std::string) { return nullptr; }
TTF_Font* Framework::LoadFont(std::string, int) { return nullptr; }
void Framework::FreeImage(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
void Framework::PlaySoundA(Mix_Chunk*) const {}
void Framework::PlayMusic(Mix_Music*, bool) const {}
void Framework::HaltMusic() const {}

void Framework::SetAlpha(SDL_Surface*, Uint8) const {}
void Framework::Draw(SDL_Surface*, int, int) {}
void Framework::Draw(SDL_Surface*, SDL_Rect*) {}
void Framework::Draw(SDL_Surface*, SDL_Rect*, SDL_Rect*) {}
void Framework::FillRect(SDL_Rect*, SDL_Color) {}
void Framework::DrawTextA(std::string, int, int, TTF_Font*, SDL_Color, bool) {}
void Framework::DrawShadowedText(std::string, int, int, TTF_Font*, SDL_Color, bool) {}
void Framework::SetDrawFps(bool on, TTF_Font* font) {
    drawFps = on;
    fpsFont = font;
}
void Framework::DrawFPS() {}
void Framework::Flip() {}
void Framework::SetNoRedraw(bool on) { noRedraw = on; }
bool Framework::Coll(SDL_Rect*, SDL_Rect*) const { return false; }
Uint32 Framework::GetPixelColor(int, int) { return 0; }
void Framework::SetPixelColor(int, int, Uint32) {}

bool Framework::IsFullscreen() const { return settings.fullscreen; }
void Framework::SetFullscreen(bool) {}
void Framework::ToggleFullscreen() {}
void Framework::VidRestart() {}
void Framework::SetGamma(float, float, float) {}
void Framework::IncGamma(float) {}
void Framework::DecGamma(float) {}
bool Framework::GetAudioDisabled() const { return audioDisabled; }
void Framework::SetAudioDisabled(bool) {}
void Framework::ToggleAudioDisabled() {}

void Framework::MakeScreenshot(std::string) const {}
bool Framework::FileExists(std::string) const { return false; }
int Framework::CountLinesInFile(std::string, bool) { return 0; }
