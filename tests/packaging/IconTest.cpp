// The desktop icons the package installs: one square PNG per theme size, with
// see-through corners around an opaque rounded tile.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScreenPixels.h"

namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// The icon of the given size as SDL_image loads it, or null.
SurfacePtr LoadIcon(int size) {
    const std::string path = std::string(QUELLOR_SOURCE_DIR) + "/packaging/icons/quellor-" +
                             std::to_string(size) + ".png";
    return SurfacePtr(IMG_Load(path.c_str()), SDL_FreeSurface);
}

int AlphaAt(SDL_Surface* icon, int x, int y) {
    Uint8 r, g, b, a;
    SDL_GetRGBA(test::PixelAt(icon, x, y), icon->format, &r, &g, &b, &a);
    return a;
}

class IconTest : public ::testing::TestWithParam<int> {};

TEST_P(IconTest, IsASquareOfItsThemeSizeWithSeeThroughCorners) {
    const int size = GetParam();
    const SurfacePtr icon = LoadIcon(size);
    ASSERT_TRUE(icon) << IMG_GetError();
    ASSERT_EQ(icon->w, size);
    ASSERT_EQ(icon->h, size);
    ASSERT_NE(icon->format->Amask, 0u) << "no alpha channel";
    ASSERT_EQ(icon->format->BytesPerPixel, 4);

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
