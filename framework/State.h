/// @class State
/// A screen of the program: its own initialisation, per-frame input, update
/// and drawing, and clean-up, run by Framework::Run.
///
/// Run calls Init once, then for each 40 ms step Input and Update once and
/// Draw as often as the rest of the step allows, until the state sets its
/// done flag (or the window is closed, or a quit signal arrives), and then
/// Quit. A state is run once; Run clears the done flag after Init.
///
/// A state owns its ResourceManager between InitResMngr (first step of Init)
/// and ReleaseResMngr (last step of Quit); the media the accessors return are
/// borrowed from it. The framework owns the states added to it.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <string>

class ResourceManager;

class State {
public:
    State();
    /// Releases a manager still held (a screen ended by a fatal error).
    virtual ~State();
    State(const State&) = delete;             ///< Not copyable: one owner of the manager.
    State& operator=(const State&) = delete;  ///< Not copyable: one owner of the manager.

    /// Called once before the state's first frame, with the step clock at
    /// step 0: load the resource list and make the screen's objects here.
    virtual void Init() = 0;
    /// Called once after the last frame, also when the window was closed or a
    /// quit signal ended the run: delete what borrows media, then release
    /// the manager.
    virtual void Quit() = 0;
    /// Called once per step, first: read the keyboard (Framework::KeyIsPressed).
    virtual void Input() = 0;
    /// Called once per step, after Input: move the world on by one step.
    /// The step clock moves on right after it.
    virtual void Update() = 0;
    /// Called at least once per step and then again as long as the step's
    /// 40 ms last: draw the whole picture each time, from the back. The
    /// framework flips the screen after each call.
    virtual void Draw() = 0;

    /// Whether the state has asked to end.
    bool GetDone() const;
    /// true ends the state after the current step (its Draw calls included).
    void SetDone(bool done);

    /// Loads every entry of the list, with the loading bar on screen. Must only
    /// be called while the state holds no manager. Any failure ends the program.
    void InitResMngr(std::string fileName);
    /// Destroys the manager if there is one; otherwise does nothing.
    void ReleaseResMngr();
    /// @name Resource lookups
    /// By short name in the state's manager, which must exist.
    ///@{
    /// The image of that name; a miss ends the program.
    SDL_Surface* IMG(std::string name);
    /// The sound of that name; a miss ends the program, except while audio is
    /// disabled: then null, which PlaySoundA accepts and plays nothing.
    Mix_Chunk* SND(std::string name);
    /// The music of that name; a miss ends the program, except while audio is
    /// disabled: then null, which PlayMusic accepts and plays nothing.
    Mix_Music* MUS(std::string name);
    /// The font of that name, at its entry's size; a miss ends the program.
    TTF_Font* FONT(std::string name);
    ///@}

protected:
    bool done;                 ///< The done flag (GetDone, SetDone).
    ResourceManager* resMngr;  ///< The state's manager; null outside InitResMngr .. ReleaseResMngr.
};
