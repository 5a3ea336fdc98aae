// Reads the game's BMP screenshots for the end-to-end scripts, so that they
// need nothing beyond SDL to judge a picture. Prints one number or pair and
// exits 0, or exits 2 on bad usage or an unreadable file.
//
//   e2e-shot-check size FILE                    -> "W H"
//   e2e-shot-check count FILE R G B X Y W H     -> pixels of exactly that colour in the area
//   e2e-shot-check diff FILE1 FILE2 X Y W H     -> pixels that differ in the area
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The picture as 32-bit RGB, so that pixels compare by value whatever the
// file's depth; the caller frees it.
SDL_Surface* LoadRgb(const char* file) {
    SDL_Surface* loaded = SDL_LoadBMP(file);
    if (loaded == nullptr) {
        std::fprintf(stderr, "cannot read %s: %s\n", file, SDL_GetError());
        return nullptr;
    }
    SDL_Surface* rgb = SDL_CreateRGBSurface(SDL_SWSURFACE, loaded->w, loaded->h, 32, 0x00FF0000,
                                            0x0000FF00, 0x000000FF, 0);
    if (rgb != nullptr) {
        SDL_BlitSurface(loaded, nullptr, rgb, nullptr);
    }
    SDL_FreeSurface(loaded);
    return rgb;
}

// A pixel of the area, or 0xFFFFFFFF outside the picture (never a colour).
Uint32 PixelAt(SDL_Surface* rgb, int x, int y) {
    if (x < 0 || y < 0 || x >= rgb->w || y >= rgb->h) {
        return 0xFFFFFFFFu;
    }
    const Uint8* row = static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch;
    return reinterpret_cast<const Uint32*>(row)[x] & 0x00FFFFFFu;
}

struct Area {
    int x;
    int y;
    int w;
    int h;
};

Area AreaFrom(char** args) {
    return Area{std::atoi(args[0]), std::atoi(args[1]), std::atoi(args[2]), std::atoi(args[3])};
}

int Size(const char* file) {
    SDL_Surface* rgb = LoadRgb(file);
    if (rgb == nullptr) {
        return 2;
    }
    std::printf("%d %d\n", rgb->w, rgb->h);
    SDL_FreeSurface(rgb);
    return 0;
}

int Count(const char* file, Uint32 colour, const Area& area) {
    SDL_Surface* rgb = LoadRgb(file);
    if (rgb == nullptr) {
        return 2;
    }
    long count = 0;
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            count += PixelAt(rgb, x, y) == colour ? 1 : 0;
        }
    }
    std::printf("%ld\n", count);
    SDL_FreeSurface(rgb);
    return 0;
}

int Diff(const char* file1, const char* file2, const Area& area) {
    SDL_Surface* first = LoadRgb(file1);
    SDL_Surface* second = LoadRgb(file2);
    int status = 2;
    if (first != nullptr && second != nullptr) {
        long count = 0;
        for (int y = area.y; y < area.y + area.h; ++y) {
            for (int x = area.x; x < area.x + area.w; ++x) {
                count += PixelAt(first, x, y) != PixelAt(second, x, y) ? 1 : 0;
            }
        }
        std::printf("%ld\n", count);
        status = 0;
    }
    SDL_FreeSurface(first);
    SDL_FreeSurface(second);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "size") == 0) {
        return Size(argv[2]);
    }
    if (argc == 10 && std::strcmp(argv[1], "count") == 0) {
        const Uint32 colour = (static_cast<Uint32>(std::atoi(argv[3]) & 0xFF) << 16) |
                              (static_cast<Uint32>(std::atoi(argv[4]) & 0xFF) << 8) |
                              static_cast<Uint32>(std::atoi(argv[5]) & 0xFF);
        return Count(argv[2], colour, AreaFrom(argv + 6));
    }
    if (argc == 8 && std::strcmp(argv[1], "diff") == 0) {
        return Diff(argv[2], argv[3], AreaFrom(argv + 4));
    }
    std::fprintf(stderr,
                 "usage: %s size FILE | count FILE R G B X Y W H | diff FILE1 FILE2 X Y W H\n",
                 argv[0]);
    return 2;
}
