/*
 * Keeps a screen's done flag and the one ResourceManager behind its media lookups, so InitResMngr
 * must run before any lookup.
 */
#include "State.h"

#include "ResourceManager.h"

State::State() : done(false), resMngr(nullptr) {}

State::~State() { ReleaseResMngr(); }

bool State::GetDone() const { return done; }

void State::SetDone(bool done) { this->done = done; }

void State::InitResMngr(std::string fileName) { resMngr = new ResourceManager(fileName); }

void State::ReleaseResMngr() {
    if (resMngr != nullptr) {
        delete resMngr;
        // Null again, so the destructor's own call after Quit does not delete twice.
        resMngr = nullptr;
    }
}

SDL_Surface* State::IMG(std::string name) { return resMngr->GetImage(name); }

Mix_Chunk* State::SND(std::string name) { return resMngr->GetSound(name); }

Mix_Music* State::MUS(std::string name) { return resMngr->GetMusic(name); }

TTF_Font* State::FONT(std::string name) { return resMngr->GetFont(name); }
