// Checks a build of the Windows dependencies from the inside: every library
// the game links is loaded and used once on the real drivers (GDI video,
// waveout audio), and std::thread runs. Prints one line per check and exits 0
// only when all passed. Usage: windows-deps-smoke ROOT (the checkout).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <enet/enet.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

namespace {

// Raised by Check; decides both the closing line and the exit code.
int failures = 0;

void Check(bool ok, const char* what, const std::string& detail) {
    std::printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", what, detail.empty() ? "" : ": ",
                detail.c_str());
    // Flushed at once so that the results so far still show if a later library call crashes the
    // process.
    std::fflush(stdout);
    if (!ok) {
        ++failures;
    }
}

// Doubles as the failure detail: a null surface gives SDL's error text, the screen gives
// "320x240".
std::string Size(const SDL_Surface* surface) {
    if (!surface) {
        return SDL_GetError();
    }
    return std::to_string(surface->w) + "x" + std::to_string(surface->h);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ROOT\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];

    // A failed step doesn't end the run: later checks still execute and add to the count, so one
    // run lists all it can.
    const bool sdl = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) == 0;
    Check(sdl, "SDL_Init", sdl ? "" : SDL_GetError());
    SDL_Surface* screen = SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE);
    // Starts empty so it is still a valid string when no video driver is running and SDL writes
    // nothing into it.
    char driver[32] = "";
    SDL_VideoDriverName(driver, sizeof driver);
    Check(screen != nullptr, "video mode", std::string(driver) + " " + Size(screen));

    SDL_Surface* png = IMG_Load((root + "/docs/splash.png").c_str());
    Check(png != nullptr && png->w > 0, "PNG", Size(png));
    SDL_Surface* jpg = IMG_Load((root + "/data/gfx/background.jpg").c_str());
    Check(jpg != nullptr && jpg->w > 0, "JPEG", Size(jpg));
    SDL_Surface* bmp = IMG_Load((root + "/data/gfx/bullet.bmp").c_str());
    Check(bmp != nullptr && bmp->w > 0, "BMP", Size(bmp));

    // 16-bit stereo in native byte order; a buffer of 1024 frames at 44100 Hz lasts about 23 ms.
    const bool audio = Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
    char audio_driver[32] = "";
    SDL_AudioDriverName(audio_driver, sizeof audio_driver);
    Check(audio, "audio", audio ? audio_driver : Mix_GetError());
    // Needs the open device, since the mixer converts the sound to its format. The length is
    // therefore in converted bytes, 176400 for each second.
    Mix_Chunk* wav = Mix_LoadWAV((root + "/data/sfx/explosion.wav").c_str());
    Check(wav != nullptr && wav->alen > 0, "WAV",
          wav ? std::to_string(wav->alen) + " bytes" : Mix_GetError());
    Mix_Music* ogg = Mix_LoadMUS((root + "/data/music/music.ogg").c_str());
    Check(ogg != nullptr, "Ogg Vorbis music", ogg ? "" : Mix_GetError());
    // The same file again, now decoded whole into memory, which proves that the decoder yields
    // samples and not just that the stream opens.
    Mix_Chunk* ogg_chunk = Mix_LoadWAV((root + "/data/music/music.ogg").c_str());
    Check(ogg_chunk != nullptr && ogg_chunk->alen > 0, "Ogg Vorbis decoded",
          ogg_chunk ? std::to_string(ogg_chunk->alen) + " bytes" : Mix_GetError());
    if (ogg) {
        Check(Mix_PlayMusic(ogg, 0) == 0, "music plays", Mix_GetError());
    }

    const bool ttf = TTF_Init() == 0;
    Check(ttf, "TTF_Init", ttf ? "" : TTF_GetError());
    TTF_Font* font = TTF_OpenFont((root + "/data/fonts/font.ttf").c_str(), 24);
    Check(font != nullptr, "font", font ? "" : TTF_GetError());
    SDL_Color white = {255, 255, 255, 0};
    // A missing font skips the rendering and counts as a second failure here.
    SDL_Surface* text = font ? TTF_RenderUTF8_Blended(font, "Quellor", white) : nullptr;
    Check(text != nullptr && text->w > 0, "text", Size(text));

    // With any of the four missing there is no flip check; the missing one has already been
    // counted.
    if (screen && jpg && png && text) {
        // Painted back to front, each from the top left corner and clipped to the window.
        SDL_BlitSurface(jpg, nullptr, screen, nullptr);
        SDL_BlitSurface(png, nullptr, screen, nullptr);
        SDL_BlitSurface(text, nullptr, screen, nullptr);
        Check(SDL_Flip(screen) == 0, "flip", SDL_GetError());
    }

    Check(enet_initialize() == 0, "enet_initialize", "");
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    // Port 0 lets the system pick a free one, so the check can't clash with a running server.
    address.port = 0;
    ENetHost* host = enet_host_create(&address, 1, 1, 0, 0);
    Check(host != nullptr, "ENet host on 127.0.0.1", "");
    if (host) {
        enet_host_destroy(host);
    }
    enet_deinitialize();

    std::atomic<int> ran{0};
    std::thread worker([&ran] { ran = 1; });
    // Joined before the flag is read, so the worker has certainly finished.
    worker.join();
    Check(ran == 1, "std::thread", "");

    // Music stops before its data is freed, and sounds and font go before the libraries that made
    // them; SDL itself closes last.
    Mix_HaltMusic();
    Mix_FreeMusic(ogg);
    Mix_FreeChunk(wav);
    Mix_FreeChunk(ogg_chunk);
    Mix_CloseAudio();
    TTF_CloseFont(font);
    TTF_Quit();
    SDL_FreeSurface(text);
    SDL_FreeSurface(bmp);
    SDL_FreeSurface(jpg);
    SDL_FreeSurface(png);
    SDL_Quit();
    std::printf("%s\n", failures == 0 ? "all passed" : "some failed");
    return failures == 0 ? 0 : 1;
}
