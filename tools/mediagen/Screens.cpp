/*
 * Builds each picture on an off-screen surface and saves it as a BMP. A Scene loads and owns the
 * surfaces and fonts, and a failed load only marks it, so each composer requests all it needs,
 * checks IsOk once and only then touches the pointers. Drawing then runs from back to front, since
 * later blits cover earlier ones. SDL_ttf must be initialised before a composer opens a font.
 */
#include "Screens.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

const int SCREEN_W = 800;
const int SCREEN_H = 600;
const SDL_Color WHITE = {255, 255, 255, 0};
const SDL_Color BLACK = {0, 0, 0, 0};
const SDL_Color RED = {255, 0, 0, 0};
const SDL_Color YELLOW = {255, 255, 0, 0};

// The surfaces and fonts of one composition; everything is freed with it.
class Scene {
public:
    explicit Scene(const std::string& dataDir) : dataDir(dataDir) {}
    // Runs on early returns too, so the composers never free what they got from the scene. Those
    // pointers must not outlive it.
    ~Scene() {
        for (SDL_Surface* s : surfaces) {
            SDL_FreeSurface(s);
        }
        for (TTF_Font* f : fonts) {
            TTF_CloseFont(f);
        }
    }
    // A copy would hold the same pointers and free them a second time.
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The alpha mask is 0, so the surface is opaque with 8 bits each for red, green and blue.
    SDL_Surface* NewScreen(int w, int h) {
        return Keep(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xff0000, 0x00ff00, 0x0000ff, 0),
                    "screen");
    }

    // Loads an image with magenta as its transparent colour, as the game does.
    SDL_Surface* Image(const std::string& path) {
        SDL_Surface* s = Keep(IMG_Load((dataDir + "/" + path).c_str()), path);
        // Keep has already reported a failed load; the test only guards the access to s->format.
        if (s != nullptr) {
            SDL_SetColorKey(s, SDL_SRCCOLORKEY, SDL_MapRGB(s->format, 255, 0, 255));
        }
        return s;
    }

    // Opens the font of a resource list at the size its size line names.
    TTF_Font* ListFont(const std::string& listName) {
        // A list that can't be opened yields no lines, so it ends in the same failure as one that
        // names no font.
        std::ifstream list(dataDir + "/" + listName);
        std::string line;
        std::string fontPath;
        std::string sizeWord;
        while (std::getline(list, line)) {
            // The length test comes first because size() - 4 would wrap around on a shorter line.
            // The match is case-sensitive and must reach the very end of the line.
            if (line.size() > 4 && line.compare(line.size() - 4, 4, ".ttf") == 0) {
                fontPath = line;
                // The size word is expected on the line right after the font, and only the first
                // font of the list counts. If the list ends here, sizeWord stays empty and the
                // size remains 0.
                std::getline(list, sizeWord);
                break;
            }
        }
        // The two tables are paired by index and must keep the same order and length as the loop
        // count: "Medium" is the third word and gives 14. An unknown word leaves size at 0, which
        // is rejected below.
        const char* words[] = {"Tiny", "Small", "Medium", "Big", "Huge"};
        const int sizes[] = {5, 9, 14, 20, 40};
        int size = 0;
        for (int i = 0; i < 5; ++i) {
            if (sizeWord == words[i]) {
                size = sizes[i];
            }
        }
        if (fontPath.empty() || size == 0) {
            return Fail("No font with a size line in " + listName);
        }
        TTF_Font* font = TTF_OpenFont((dataDir + "/" + fontPath).c_str(), size);
        if (font == nullptr) {
            return Fail("Can't open " + fontPath);
        }
        fonts.push_back(font);
        return font;
    }

    // Once false it stays false, so one check after the last load covers all of them.
    bool IsOk() const { return ok; }

private:
    // Reports the problem and marks the scene failed; yields null for the caller to return.
    std::nullptr_t Fail(const std::string& message) {
        // Returning nullptr_t lets the same call serve functions that return a surface and those
        // that return a font.
        std::fprintf(stderr, "%s\n", message.c_str());
        ok = false;
        return nullptr;
    }

    // Takes ownership of s and passes it through, so creating, checking and registering fit in one
    // expression.
    SDL_Surface* Keep(SDL_Surface* s, const std::string& what) {
        if (s == nullptr) {
            return Fail("Can't load " + what);
        }
        surfaces.push_back(s);
        return s;
    }

    std::string dataDir;
    std::vector<SDL_Surface*> surfaces;
    std::vector<TTF_Font*> fonts;
    bool ok = true;
};

void Blit(SDL_Surface* src, SDL_Surface* dst, int x, int y) {
    // SDL takes only the position from the destination rectangle and the size from the source, so
    // width and height may be 0.
    SDL_Rect at = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    SDL_BlitSurface(src, nullptr, dst, &at);
}

// Frames are 15 by 15 pixels and lie side by side in the strip; frame 5 starts at x = 75.
void BlitFrame(SDL_Surface* strip, int frame, SDL_Surface* dst, int x, int y) {
    SDL_Rect from = {static_cast<Sint16>(frame * 15), 0, 15, 15};
    SDL_Rect at = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    SDL_BlitSurface(strip, &from, dst, &at);
}

// Blended Latin-1 text with its top-left corner at (x, y), as the game draws it.
void Text(SDL_Surface* dst, TTF_Font* font, const char* text, int x, int y, SDL_Color color) {
    SDL_Surface* rendered = TTF_RenderText_Blended(font, text, color);
    // Text that can't be rendered is left out without failing the picture. The surface is
    // temporary and freed here rather than kept by the scene.
    if (rendered != nullptr) {
        Blit(rendered, dst, x, y);
        SDL_FreeSurface(rendered);
    }
}

// The shadow lies 2 pixels up and to the left, in black.
void ShadowedText(SDL_Surface* dst, TTF_Font* font, const char* text, int x, int y,
                  SDL_Color color) {
    // The shadow goes first so that the coloured text covers it where they overlap.
    Text(dst, font, text, x - 2, y - 2, BLACK);
    Text(dst, font, text, x, y, color);
}

// Enlarges src (honouring its colour key) onto dst at (x, y).
void BlitScaled(SDL_Surface* src, const SDL_Rect& from, int scale, SDL_Surface* dst, int x, int y) {
    // A single 32-bit pixel serves as a converter: blitting into it turns whatever format src has
    // into known masks, so the colour can be read as one Uint32.
    SDL_Surface* one =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, 0xff0000, 0x00ff00, 0x0000ff, 0);
    if (one == nullptr) {
        return;
    }
    SDL_SetColorKey(one, SDL_SRCCOLORKEY, src->format->colorkey);
    for (int sy = 0; sy < from.h; ++sy) {
        for (int sx = 0; sx < from.w; ++sx) {
            SDL_Rect pixel = {static_cast<Sint16>(from.x + sx), static_cast<Sint16>(from.y + sy), 1,
                              1};
            // Refilled for every pixel, because a transparent source pixel leaves the old content
            // in place. Magenta that survives the blit therefore means transparent, and the pixel
            // is skipped.
            SDL_FillRect(one, nullptr, SDL_MapRGB(one->format, 255, 0, 255));
            SDL_Rect at = {0, 0, 0, 0};
            SDL_BlitSurface(src, &pixel, one, &at);
            Uint8 r, g, b;
            SDL_GetRGB(*static_cast<Uint32*>(one->pixels), one->format, &r, &g, &b);
            if (r == 255 && g == 0 && b == 255) {
                continue;
            }
            // Offsets count from the corner of from, not of the whole surface. At scale 3 and (x,
            // y) = (24, 12), the pixel at offset (2, 1) becomes a 3 by 3 block at (30, 15).
            SDL_Rect block = {static_cast<Sint16>(x + sx * scale),
                              static_cast<Sint16>(y + sy * scale), static_cast<Uint16>(scale),
                              static_cast<Uint16>(scale)};
            SDL_FillRect(dst, &block, SDL_MapRGB(dst->format, r, g, b));
        }
    }
    SDL_FreeSurface(one);
}

bool Save(SDL_Surface* screen, const std::string& outBmp) {
    if (SDL_SaveBMP(screen, outBmp.c_str()) != 0) {
        std::fprintf(stderr, "Can't write %s\n", outBmp.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool ComposeSplashScreen(const std::string& dataDir, const std::string& outBmp) {
    Scene scene(dataDir);
    SDL_Surface* screen = scene.NewScreen(SCREEN_W, SCREEN_H);
    SDL_Surface* splash = scene.Image("gfx/splash.jpg");
    TTF_Font* font = scene.ListFont("splashFilenames.txt");
    // Must come before the first use of splash or font, either of which may be null.
    if (!scene.IsOk()) {
        return false;
    }
    Blit(splash, screen, 0, 0);
    ShadowedText(screen, font, "Version: 1.2", 20, SCREEN_H - 30, WHITE);
    // The title screen's key for a match against the computer, in the lower
    // right corner (TitleScreen).
    const char* const playAlone = "Press C to play against the computer";
    int w = 0;
    int h = 0;
    // Measures the text to align it on the right: a width of 300 gives x = 800 - 20 - 300 = 480,
    // leaving 20 pixels to the edge.
    TTF_SizeText(font, playAlone, &w, &h);
    ShadowedText(screen, font, playAlone, SCREEN_W - 20 - w, SCREEN_H - 30, YELLOW);
    return Save(screen, outBmp);
}

bool ComposeGameScreen(const std::string& dataDir, const std::string& outBmp) {
    Scene scene(dataDir);
    SDL_Surface* screen = scene.NewScreen(SCREEN_W, SCREEN_H);
    SDL_Surface* background = scene.Image("gfx/background.jpg");
    SDL_Surface* p1 = scene.Image("gfx/p1hurt2.bmp");
    SDL_Surface* p2 = scene.Image("gfx/p2hurt3.bmp");
    SDL_Surface* bullet = scene.Image("gfx/bullet.bmp");
    TTF_Font* font = scene.ListFont("gameFilenames.txt");
    if (!scene.IsOk()) {
        return false;
    }
    // The moment player 2 fell: his last shot still in flight, player 1's
    // next one on its way, both frozen under the messages.
    Blit(background, screen, 0, 0);
    const int p1x = 212;
    const int p1y = 382;
    const int p2x = 598;
    const int p2y = 404;
    Blit(p1, screen, p1x, p1y);
    // Placed relative to the sprite's own size, so the shot stays 150 pixels clear of its right
    // edge and starts at half its height.
    BlitFrame(bullet, 2, screen, p1x + p1->w + 150, p1y + p1->h / 2);
    Blit(p2, screen, p2x, p2y);
    BlitFrame(bullet, 5, screen, 118, p2y + p2->h / 2 - 60);
    // Drawn after the sprites and before the scores, so it covers the former and backs the latter.
    // It reaches to 620, and SDL clips it to the 30 rows the screen has.
    SDL_Rect bar = {0, 570, 800, 50};
    SDL_FillRect(screen, &bar, SDL_MapRGB(screen->format, 0, 0, 0));
    Text(screen, font, "Score: 300", 10, 568, WHITE);
    Text(screen, font, "Score: 200", 420, 568, WHITE);
    ShadowedText(screen, font, "Press Enter to start a new round!", 270, 300, YELLOW);
    ShadowedText(screen, font, "Player 1 has won this round.", 270, 250, RED);
    return Save(screen, outBmp);
}

bool ComposeSpriteSheet(const std::string& dataDir, const std::string& outBmp) {
    Scene scene(dataDir);
    SDL_Surface* sheet = scene.NewScreen(SCREEN_W, 520);
    SDL_Surface* background = scene.Image("gfx/background.jpg");
    SDL_Surface* sprites[8] = {};
    for (int i = 0; i < 8; ++i) {
        char name[32];
        // Four pictures per player: i = 5 gives player 2 and picture 1, "gfx/p2hurt1.bmp".
        std::snprintf(name, sizeof(name), "gfx/p%dhurt%d.bmp", i / 4 + 1, i % 4);
        sprites[i] = scene.Image(name);
    }
    SDL_Surface* bullet = scene.Image("gfx/bullet.bmp");
    if (!scene.IsOk()) {
        return false;
    }
    // The sheet is 520 rows high, so it shows rows 20 to 539 of the background. The null
    // destination puts them at the top left.
    SDL_Rect crop = {0, 20, SCREEN_W, 520};
    SDL_BlitSurface(background, &crop, sheet, nullptr);
    const int scale = 3;
    for (int i = 0; i < 8; ++i) {
        const SDL_Rect whole = {0, 0, static_cast<Uint16>(sprites[i]->w),
                                static_cast<Uint16>(sprites[i]->h)};
        // Four columns and two rows, one row per player: i = 6 lands in column 2 of row 1, at
        // (416, 216).
        BlitScaled(sprites[i], whole, scale, sheet, 24 + (i % 4) * 196, 12 + (i / 4) * 204);
    }
    // The count follows from the strip's width, and an incomplete frame at the end is dropped.
    const int frames = bullet->w / 15;
    for (int f = 0; f < frames; ++f) {
        const SDL_Rect frame = {static_cast<Sint16>(f * 15), 0, 15, 15};
        BlitScaled(bullet, frame, scale, sheet, 24 + f * 56, 430);
        // The same frame at its real size, centred under the enlarged one: (45 - 15) / 2 = 15
        // pixels in.
        BlitFrame(bullet, f, sheet, 24 + f * 56 + 15, 486);
    }
    return Save(sheet, outBmp);
}
