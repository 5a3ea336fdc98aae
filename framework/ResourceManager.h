// Loads every media file named in a resource list file and hands the objects
// out by short name (the file name without directory and extension).
//
// The manager is the only holder of what it loaded and frees all of it when
// destroyed: callers borrow images, sounds, music and fonts and must be done
// with them before the manager goes. Every failure ends the program.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <map>
#include <string>

struct ResourceEntry;

class ResourceManager {
public:
    // Returns only when every entry has loaded, with the loading bar drawn.
    explicit ResourceManager(std::string fileName);
    ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    SDL_Surface* GetImage(std::string name);
    // Null for a miss while audio is disabled.
    Mix_Chunk* GetSound(std::string name);
    Mix_Music* GetMusic(std::string name);
    TTF_Font* GetFont(std::string name);

    // 0 image, 1 sound, 2 music, 3 font; an unknown extension is fatal.
    int IsResType(std::string line) const;
    std::string StripToRawName(std::string line) const;
    void DrawLoadingBar(int percent) const;

private:
    // Loads the entry into its kind's table; false when the loader gave null
    // (sound or music while audio is off).
    bool Load(const ResourceEntry& entry);
    // Ends the program, releasing first whatever this manager loaded so far.
    [[noreturn]] void Fail(std::string message);
    void FreeAll();

    std::map<std::string, SDL_Surface*> images;
    std::map<std::string, Mix_Chunk*> sounds;
    std::map<std::string, Mix_Music*> songs;
    std::map<std::string, TTF_Font*> fonts;
};
