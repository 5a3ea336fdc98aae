// Media generator: draws every picture and synthesises every sound the game
// ships, from code alone, the same bytes on every run.
//
//   quellor-mediagen media FONT OUT     pictures (BMP) and sounds (WAV) into OUT
//   quellor-mediagen screens DATA OUT   pictures of the finished screens into OUT
//   quellor-mediagen example OUT        the example game's pictures and sound into OUT
//
// tools/generate-media.sh runs all three and converts the results into data/,
// docs/ and examples/lantern/data/.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <string>

#include "Arena.h"
#include "BulletArt.h"
#include "Example.h"
#include "Gunner.h"
#include "Icon.h"
#include "Music.h"
#include "Screens.h"
#include "Sound.h"

namespace {

bool Report(bool ok, const std::string& path) {
    if (!ok) {
        std::fprintf(stderr, "Can't write %s\n", path.c_str());
    }
    return ok;
}

bool MakeMedia(const std::string& fontPath, const std::string& out) {
    bool ok = Report(ArenaBackground(fontPath).SaveBmp(out + "/background.bmp"), "background");
    ok = Report(SplashPicture(fontPath).SaveBmp(out + "/splash.bmp"), "splash") && ok;
    for (int player = 1; player <= 2; ++player) {
        const Team team = player == 1 ? BlueTeam() : OrangeTeam();
        for (int damage = 0; damage <= DEAD_LEVEL; ++damage) {
            char name[32];
            std::snprintf(name, sizeof(name), "/p%dhurt%d.bmp", player, damage);
            // Player 1 stands on the left and faces right; player 2 faces him.
            const Canvas sprite = GunnerSprite(team, damage, player == 2);
            ok = Report(sprite.SaveBmp(out + name), name) && ok;
        }
    }
    ok = Report(BulletStrip().SaveBmp(out + "/bullet.bmp"), "bullet") && ok;
    ok = Report(WriteWav(out + "/shooting.wav", ShootingSound(), 1), "shooting") && ok;
    ok = Report(WriteWav(out + "/explosion.wav", ExplosionSound(), 1), "explosion") && ok;
    ok = Report(WriteWav(out + "/music.wav", MusicLoop(), 2), "music") && ok;
    for (const int size : ICON_SIZES) {
        char colour[32];
        char alpha[32];
        std::snprintf(colour, sizeof(colour), "/icon-%d.bmp", size);
        std::snprintf(alpha, sizeof(alpha), "/icon-%d-alpha.bmp", size);
        ok = Report(WriteIcon(size, out + colour, out + alpha), colour) && ok;
    }
    ok = Report(WriteKeyedIcon(WINDOW_ICON_SIZE, out + "/icon.bmp"), "icon") && ok;
    return ok;
}

bool MakeScreens(const std::string& data, const std::string& out) {
    bool ok = ComposeSplashScreen(data, out + "/splash-screen.bmp");
    ok = ComposeGameScreen(data, out + "/game-screen.bmp") && ok;
    ok = ComposeSpriteSheet(data, out + "/sprites.bmp") && ok;
    return ok;
}

bool MakeExampleMedia(const std::string& out) {
    bool ok = Report(MeadowBackground().SaveBmp(out + "/meadow.bmp"), "meadow");
    ok = Report(LanternSprite().SaveBmp(out + "/lantern.bmp"), "lantern") && ok;
    ok = Report(MothStrip().SaveBmp(out + "/moth.bmp"), "moth") && ok;
    ok = Report(WriteWav(out + "/chime.wav", ChimeSound(), 1), "chime") && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "example" && argc == 3) {
        return MakeExampleMedia(argv[2]) ? 0 : 1;
    }
    if (argc != 4 || (command != "media" && command != "screens")) {
        std::fprintf(stderr, "usage: %s media FONT OUT | screens DATA OUT | example OUT\n",
                     argv[0]);
        return 2;
    }
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "Can't start the font engine: %s\n", TTF_GetError());
        return 1;
    }
    const bool ok =
        command == "media" ? MakeMedia(argv[2], argv[3]) : MakeScreens(argv[2], argv[3]);
    TTF_Quit();
    return ok ? 0 : 1;
}
