// A screen of the program: its own initialisation, per-frame input, update
// and drawing, and clean-up, run by Framework::Run.
//
// A state owns its ResourceManager between InitResMngr (first step of Init)
// and ReleaseResMngr (last step of Quit); the media the accessors return are
// borrowed from it. The framework owns the states added to it.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <string>

class ResourceManager;

class State {
public:
    State();
    // Releases a manager still held (a screen ended by a fatal error).
    virtual ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    virtual void Init() = 0;
    virtual void Quit() = 0;
    virtual void Input() = 0;
    virtual void Update() = 0;
    virtual void Draw() = 0;

    bool GetDone() const;
    void SetDone(bool done);

    // Loads every entry of the list, with the loading bar on screen. Must only
    // be called while the state holds no manager.
    void InitResMngr(std::string fileName);
    // Destroys the manager if there is one; otherwise does nothing.
    void ReleaseResMngr();
    // Lookups by short name; a miss ends the program, except SND and MUS while
    // audio is disabled, which then return null.
    SDL_Surface* IMG(std::string name);
    Mix_Chunk* SND(std::string name);
    Mix_Music* MUS(std::string name);
    TTF_Font* FONT(std::string name);

protected:
    bool done;
    ResourceManager* resMngr;
};
