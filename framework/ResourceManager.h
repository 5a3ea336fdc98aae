/// @class ResourceManager
/// Loads every media file named in a resource list file and hands the objects
/// out by short name (the file name without directory and extension).
///
/// A resource list is plain text, one path per line relative to the working
/// directory. Only lines that begin with an ASCII letter are entries; any
/// other line (empty, a comment starting with #) is skipped. The extension
/// gives the kind: bmp and jpg images (loaded with the colour key on), wav
/// sounds, ogg music, ttf fonts. The line after a font is its size: Tiny (5),
/// Small (9), Medium (14), Big (20) or Huge (40) points; any other line keeps
/// the size in force, Medium at first.
///
/// The manager is the only holder of what it loaded and frees all of it when
/// destroyed: callers borrow images, sounds, music and fonts and must be done
/// with them before the manager goes. Every failure ends the program: a list
/// or file that cannot be read, an unknown extension, two entries with the
/// same short name.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <map>
#include <string>

struct ResourceEntry;

class ResourceManager {
public:
    /// Returns only when every entry has loaded, with the loading bar drawn
    /// and flipped after each. Sounds and music are skipped while audio is
    /// disabled.
    explicit ResourceManager(std::string fileName);
    /// Frees every object it loaded.
    ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;             ///< Not copyable: one owner.
    ResourceManager& operator=(const ResourceManager&) = delete;  ///< Not copyable: one owner.

    /// The image of that short name; a miss ends the program.
    SDL_Surface* GetImage(std::string name);
    /// The sound of that short name; a miss ends the program, except while
    /// audio is disabled, when it yields null.
    Mix_Chunk* GetSound(std::string name);
    /// The music of that short name; a miss ends the program, except while
    /// audio is disabled, when it yields null.
    Mix_Music* GetMusic(std::string name);
    /// The font of that short name, at the size its entry gave; a miss ends
    /// the program.
    TTF_Font* GetFont(std::string name);

    /// The kind of an entry line by its extension: 0 image, 1 sound, 2 music,
    /// 3 font; an unknown extension ends the program.
    int IsResType(std::string line) const;
    /// The short name of an entry line: cut at the last dot (at index 1 or
    /// later), then after the last '/'.
    std::string StripToRawName(std::string line) const;
    /// Clears the screen to black, draws the loading bar in white along its
    /// bottom, percent (held to 0 .. 100) of the width, and flips it.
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
