// A picture with a place on the screen.
//
// A sprite built from a surface borrows it: the surface must outlive the
// sprite. A sprite built from a file name owns the image it loaded and frees
// it when destroyed; a copy of such a sprite owns a duplicate of the image, so
// each frees its own. Copies of borrowing sprites share the borrowed surface.
// Draw is deliberately not virtual: derived classes hide it.
#pragma once

#include <SDL.h>

#include <string>

class Sprite {
public:
    Sprite(SDL_Surface* image, int x, int y);
    // Loads the file with the colour key on; a file that fails ends the program.
    Sprite(std::string fileName, int x, int y);
    Sprite(const Sprite& other);
    Sprite& operator=(const Sprite& other);
    virtual ~Sprite();

    void SetParalyzed(bool paralyzed);
    // Places the sprite, paralysed or not.
    void SetPos(int x, int y);
    // Does nothing while paralysed; with keepOnScreen the rectangle is clamped
    // left, right, top, bottom in that order.
    void Move(int dx, int dy, bool keepOnScreen);
    bool CollWithOther(Sprite* other);
    // The blit writes the clipped rectangle back into rect.
    void Draw();
    // The sprite's own rectangle, not a copy.
    SDL_Rect* GetRect();

protected:
    bool ownsImage;
    SDL_Surface* image;
    SDL_Rect rect;
    bool paralyzed;
};
