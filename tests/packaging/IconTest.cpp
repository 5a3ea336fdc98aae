// The desktop icons the package installs: one square PNG per theme size, with
// see-through corners around an opaque rounded tile.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// The icon of the given size as 32-bit RGBA, or null when it can't be read.
SurfacePtr LoadIcon(int size) {
    const std::string path = std::string(QUELLOR_SOURCE_DIR) + "/packaging/icons/quellor-" +
                             std::to_string(size) + ".png";
    SurfacePtr loaded(IMG_Load(path.c_str()), SDL_FreeSurface);
    if (!loaded) {
        return SurfacePtr(nullptr, SDL_FreeSurface);
    }
    SDL_PixelFormat format = {};
    format.BitsPerPixel = 32;
    format.BytesPerPixel = 4;
    format.Rmask = 0x000000ff;
    format.Gmask = 0x0000ff00;
    format.Bmask = 0x00ff0000;
    format.Amask = 0xff000000;
    format.Ashift = 24;
    format.alpha = 255;
    return SurfacePtr(SDL_ConvertSurface(loaded.get(), &format, SDL_SWSURFACE), SDL_FreeSurface);
}

int AlphaAt(const SDL_Surface* icon, int x, int y) {
    const Uint8* row = static_cast<const Uint8*>(icon->pixels) + y * icon->pitch;
    return row[x * 4 + 3];
}

class IconTest : public ::testing::TestWithParam<int> {};

TEST_P(IconTest, IsASquareOfItsThemeSizeWithSeeThroughCorners) {
    const int size = GetParam();
    const SurfacePtr icon = LoadIcon(size);
    ASSERT_TRUE(icon) << IMG_GetError();
    EXPECT_EQ(icon->w, size);
    EXPECT_EQ(icon->h, size);

    const int last = size - 1;
    for (const auto& corner : {std::make_pair(0, 0), std::make_pair(last, 0),
                               std::make_pair(0, last), std::make_pair(last, last)}) {
        EXPECT_EQ(AlphaAt(icon.get(), corner.first, corner.second), 0)
            << "corner " << corner.first << "," << corner.second;
    }
    // Inside the tile, along both axes and at the centre, nothing shows through.
    for (const int at : {size / 10, size / 2, size - 1 - size / 10}) {
        EXPECT_EQ(AlphaAt(icon.get(), at, size / 2), 255) << "x " << at;
        EXPECT_EQ(AlphaAt(icon.get(), size / 2, at), 255) << "y " << at;
    }
}

INSTANTIATE_TEST_SUITE_P(ThemeSizes, IconTest, ::testing::Values(64, 128, 256));

}  // namespace
