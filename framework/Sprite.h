/// @class Sprite
/// A picture with a place on the screen.
///
/// A sprite built from a surface borrows it: the surface must outlive the
/// sprite. A sprite built from a file name owns the image it loaded and frees
/// it when destroyed; a copy of such a sprite owns a duplicate of the image, so
/// each frees its own. Copies of borrowing sprites share the borrowed surface.
/// Draw is deliberately not virtual: derived classes hide it.
///
/// Positions and sizes are those of an SDL_Rect: 16 bits each, so a position
/// moved past 32767 wraps round.
#pragma once

#include <SDL.h>

#include <string>

class Sprite {
public:
    /// Borrows image (which may be null: the sprite then has size 0 and
    /// draws nothing) and places its top-left corner at (x, y).
    Sprite(SDL_Surface* image, int x, int y);
    /// Loads the file with the colour key on; a file that fails ends the program.
    Sprite(std::string fileName, int x, int y);
    /// A copy of an owning sprite owns a duplicate of the image; without
    /// memory for it the copy draws nothing rather than share the surface.
    Sprite(const Sprite& other);
    /// As the copy constructor; frees the image this sprite owned.
    Sprite& operator=(const Sprite& other);
    /// Frees the image if the sprite owns it.
    virtual ~Sprite();

    /// A paralysed sprite ignores Move (SetPos still places it).
    void SetParalyzed(bool paralyzed);
    /// Places the sprite, paralysed or not.
    void SetPos(int x, int y);
    /// Does nothing while paralysed; with keepOnScreen the rectangle is clamped
    /// left, right, top, bottom in that order, so a sprite larger than the
    /// screen ends flush with the right or bottom edge.
    void Move(int dx, int dy, bool keepOnScreen);
    /// Whether the two rectangles overlap (Framework::Coll: touching is not
    /// overlapping). other must not be null.
    bool CollWithOther(Sprite* other);
    /// Draws the image at the sprite's position. The blit writes the clipped
    /// rectangle back into rect: a sprite drawn partly off the screen has a
    /// smaller rectangle afterwards.
    void Draw();
    /// The sprite's own rectangle, not a copy: changing it moves or resizes
    /// the sprite.
    SDL_Rect* GetRect();
    /// The sprite's rectangle, to read.
    const SDL_Rect* GetRect() const;

protected:
    bool ownsImage;      ///< Whether the destructor frees image.
    SDL_Surface* image;  ///< The picture, owned or borrowed (see ownsImage); may be null.
    SDL_Rect rect;       ///< Position and size on the screen.
    bool paralyzed;      ///< While true, Move does nothing.
};
