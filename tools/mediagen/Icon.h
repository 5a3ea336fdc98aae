// The desktop icon: the two gunners facing each other across the glowing
// divide, a shot in flight between them, on a rounded tile of arena floor.
#pragma once

#include <string>

// The sizes the desktop's icon theme gets, in pixels.
const int ICON_SIZES[] = {64, 128, 256};

// Writes the icon at size x size pixels as two BMPs: colourPath holds the
// colours, alphaPath the tile's coverage as grey (white where opaque), for
// ImageMagick to join into one PNG with an alpha channel. False when a file
// can't be written.
bool WriteIcon(int size, const std::string& colourPath, const std::string& alphaPath);

// The window's icon size, and the colour key of its picture.
const int WINDOW_ICON_SIZE = 32;

// Writes the same icon at size x size pixels as one BMP for the game's
// window: pixels the tile covers less than half are pure magenta, the colour
// key, and no other pixel is. False when the file can't be written.
bool WriteKeyedIcon(int size, const std::string& path);
