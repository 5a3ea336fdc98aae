// The shipped media against what the game relies on: picture sizes, sprites
// whose only magenta is the pure colour key, guns that meet their bullets,
// sounds and music that decode and are not silent, and a music loop without a
// seam.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ScreenPixels.h"

namespace {

const std::string DATA_DIR = std::string(QUELLOR_SOURCE_DIR) + "/data/";

struct Pixel {
    int r;
    int g;
    int b;
    bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b; }
    bool IsKey() const { return r == 255 && g == 0 && b == 255; }
    // Close to the key but not it: a pixel the colour key would not hide.
    bool IsNearKey() const { return !IsKey() && r > 200 && b > 200 && g < 60; }
};

// A picture loaded with SDL_image, readable pixel by pixel whatever its format.
class Picture {
public:
    explicit Picture(const std::string& file) : surface(nullptr, SDL_FreeSurface) {
        SDL_Surface* loaded = IMG_Load((DATA_DIR + file).c_str());
        if (loaded == nullptr) {
            return;
        }
        SDL_PixelFormat format = {};
        format.BitsPerPixel = 32;
        format.BytesPerPixel = 4;
        format.Rmask = 0x00ff0000;
        format.Gmask = 0x0000ff00;
        format.Bmask = 0x000000ff;
        format.Rshift = 16;
        format.Gshift = 8;
        format.alpha = 255;
        surface.reset(SDL_ConvertSurface(loaded, &format, SDL_SWSURFACE));
        SDL_FreeSurface(loaded);
    }

    bool IsLoaded() const { return surface != nullptr; }
    int W() const { return surface->w; }
    int H() const { return surface->h; }
    Pixel At(int x, int y) const {
        const Uint32 v = test::PixelAt(surface.get(), x, y);
        return {static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff),
                static_cast<int>(v & 0xff)};
    }

private:
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface;
};

std::string HurtFile(int player, int damage) {
    return "gfx/p" + std::to_string(player) + "hurt" + std::to_string(damage) + ".bmp";
}

std::vector<std::string> KeyedFiles() {
    std::vector<std::string> files;
    for (int player = 1; player <= 2; ++player) {
        for (int damage = 0; damage < 4; ++damage) {
            files.push_back(HurtFile(player, damage));
        }
    }
    files.push_back("gfx/bullet.bmp");
    files.push_back("gfx/icon.bmp");
    return files;
}

class KeyedPictureTest : public ::testing::TestWithParam<std::string> {};

TEST_P(KeyedPictureTest, OnlyPureMagentaIsTransparentAndSomethingIsOpaque) {
    const Picture picture(GetParam());
    ASSERT_TRUE(picture.IsLoaded()) << IMG_GetError();
    int keyed = 0;
    int opaque = 0;
    for (int y = 0; y < picture.H(); ++y) {
        for (int x = 0; x < picture.W(); ++x) {
            const Pixel p = picture.At(x, y);
            ASSERT_FALSE(p.IsNearKey())
                << "near-magenta (" << p.r << "," << p.g << "," << p.b << ") at " << x << "," << y;
            (p.IsKey() ? keyed : opaque) += 1;
        }
    }
    EXPECT_GT(keyed, 0) << "nothing transparent";
    EXPECT_GT(opaque, 0) << "nothing visible";
}

INSTANTIATE_TEST_SUITE_P(Sprites, KeyedPictureTest, ::testing::ValuesIn(KeyedFiles()));

TEST(PlayerPicturesTest, EachPlayersFourPicturesShareOneSize) {
    for (int player = 1; player <= 2; ++player) {
        const Picture first(HurtFile(player, 0));
        ASSERT_TRUE(first.IsLoaded()) << IMG_GetError();
        for (int damage = 1; damage < 4; ++damage) {
            const Picture other(HurtFile(player, damage));
            ASSERT_TRUE(other.IsLoaded()) << IMG_GetError();
            EXPECT_EQ(other.W(), first.W()) << HurtFile(player, damage);
            EXPECT_EQ(other.H(), first.H()) << HurtFile(player, damage);
        }
    }
}

// Visible pixels that differ between two pictures of the same size.
int ChangedPixels(const Picture& a, const Picture& b) {
    int changed = 0;
    for (int y = 0; y < a.H(); ++y) {
        for (int x = 0; x < a.W(); ++x) {
            if (!(a.At(x, y) == b.At(x, y))) {
                ++changed;
            }
        }
    }
    return changed;
}

TEST(PlayerPicturesTest, EveryHitVisiblyChangesThePicture) {
    for (int player = 1; player <= 2; ++player) {
        for (int damage = 1; damage < 4; ++damage) {
            const Picture before(HurtFile(player, damage - 1));
            const Picture after(HurtFile(player, damage));
            ASSERT_TRUE(before.IsLoaded() && after.IsLoaded());
            // A tenth of the frame: more than a retouched pixel or two.
            EXPECT_GT(ChangedPixels(before, after), before.W() * before.H() / 10)
                << HurtFile(player, damage);
        }
    }
}

TEST(PlayerPicturesTest, PlayersAreToldApartByColourAtEveryLevel) {
    // Summed over the visible pixels of each picture: player 1 is blue, player
    // 2 orange, hurt or dead.
    for (int player = 1; player <= 2; ++player) {
        for (int damage = 0; damage < 4; ++damage) {
            const Picture picture(HurtFile(player, damage));
            ASSERT_TRUE(picture.IsLoaded());
            long red = 0;
            long blue = 0;
            for (int y = 0; y < picture.H(); ++y) {
                for (int x = 0; x < picture.W(); ++x) {
                    const Pixel p = picture.At(x, y);
                    if (!p.IsKey()) {
                        red += p.r;
                        blue += p.b;
                    }
                }
            }
            if (player == 1) {
                EXPECT_GT(blue, red * 9 / 8) << HurtFile(player, damage);
            } else {
                EXPECT_GT(red, blue * 9 / 8) << HurtFile(player, damage);
            }
        }
    }
}

// Bullets appear level with the player's middle line, touching the side it
// faces: while standing, the gun must reach that edge in the rows where the
// bullet starts, and the back must not.
TEST(PlayerPicturesTest, GunReachesTheEdgeWhereBulletsAppear) {
    auto reaches = [](const Picture& p, int x) {
        for (int y = p.H() / 2; y < p.H() / 2 + 15; ++y) {
            if (!p.At(x, y).IsKey()) {
                return true;
            }
        }
        return false;
    };
    for (int damage = 0; damage < 3; ++damage) {
        const Picture right(HurtFile(1, damage));
        const Picture left(HurtFile(2, damage));
        ASSERT_TRUE(right.IsLoaded() && left.IsLoaded());
        EXPECT_TRUE(reaches(right, right.W() - 1)) << HurtFile(1, damage) << " faces right";
        EXPECT_FALSE(reaches(right, 0)) << HurtFile(1, damage) << " has its back to the left";
        EXPECT_TRUE(reaches(left, 0)) << HurtFile(2, damage) << " faces left";
        EXPECT_FALSE(reaches(left, left.W() - 1))
            << HurtFile(2, damage) << " has its back to the right";
    }
}

TEST(BulletPictureTest, IsAStripOfAtLeastFourDistinctFifteenPixelFrames) {
    const Picture strip("gfx/bullet.bmp");
    ASSERT_TRUE(strip.IsLoaded()) << IMG_GetError();
    EXPECT_EQ(strip.H(), 15);
    ASSERT_EQ(strip.W() % 15, 0);
    const int frames = strip.W() / 15;
    ASSERT_GE(frames, 4);
    for (int f = 0; f < frames; ++f) {
        const int next = (f + 1) % frames;
        int differing = 0;
        int visible = 0;
        for (int y = 0; y < 15; ++y) {
            for (int x = 0; x < 15; ++x) {
                const Pixel p = strip.At(f * 15 + x, y);
                visible += p.IsKey() ? 0 : 1;
                differing += p == strip.At(next * 15 + x, y) ? 0 : 1;
            }
        }
        EXPECT_GT(visible, 15 * 15 / 4) << "frame " << f;
        EXPECT_GT(differing, 0) << "frame " << f << " repeats the next one";
    }
}

TEST(ScreenPicturesTest, AreFullScreenAndFreeOfTheKeyColour) {
    // The loader keys out pure magenta in JPGs too: one such pixel would be a hole.
    for (const char* file : {"gfx/background.jpg", "gfx/splash.jpg"}) {
        const Picture picture(file);
        ASSERT_TRUE(picture.IsLoaded()) << file << ": " << IMG_GetError();
        EXPECT_EQ(picture.W(), 800) << file;
        EXPECT_EQ(picture.H(), 600) << file;
        int keyed = 0;
        for (int y = 0; y < picture.H(); ++y) {
            for (int x = 0; x < picture.W(); ++x) {
                keyed += picture.At(x, y).IsKey() ? 1 : 0;
            }
        }
        EXPECT_EQ(keyed, 0) << file;
    }
}

// The audio device on SDL's dummy driver, opened as the game opens it.
class AudioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 2048), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // The decoded samples of a sound, in the device's format (16-bit, interleaved).
    static std::vector<Sint16> Decode(const std::string& file) {
        Mix_Chunk* chunk = Mix_LoadWAV((DATA_DIR + file).c_str());
        if (chunk == nullptr) {
            ADD_FAILURE() << file << ": " << Mix_GetError();
            return {};
        }
        const Sint16* samples = reinterpret_cast<const Sint16*>(chunk->abuf);
        std::vector<Sint16> out(samples, samples + chunk->alen / 2);
        Mix_FreeChunk(chunk);
        return out;
    }

    static int Peak(const std::vector<Sint16>& samples) {
        int peak = 0;
        for (Sint16 s : samples) {
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        return peak;
    }

    static double Seconds(const std::vector<Sint16>& samples) {
        int frequency = 0;
        Uint16 format = 0;
        int channels = 0;
        Mix_QuerySpec(&frequency, &format, &channels);
        return static_cast<double>(samples.size()) / channels / frequency;
    }
};

TEST_F(AudioTest, EffectsAre44kHz16BitShortAndAudible) {
    for (const char* file : {"sfx/shooting.wav", "sfx/explosion.wav"}) {
        SDL_AudioSpec format;
        Uint8* buffer = nullptr;
        Uint32 length = 0;
        ASSERT_NE(SDL_LoadWAV((DATA_DIR + file).c_str(), &format, &buffer, &length), nullptr)
            << file << ": " << SDL_GetError();
        SDL_FreeWAV(buffer);
        EXPECT_EQ(format.freq, 44100) << file;
        EXPECT_EQ(format.format, AUDIO_S16LSB) << file;

        const std::vector<Sint16> samples = Decode(file);
        // A quarter of full scale: clearly heard, not a near-silent file.
        EXPECT_GT(Peak(samples), 8192) << file;
        EXPECT_GT(Seconds(samples), 0.05) << file;
        EXPECT_LT(Seconds(samples), 2.0) << file;
    }
}

TEST_F(AudioTest, MusicOpensAsAStreamAndLastsAtLeastThirtySeconds) {
    Mix_Music* music = Mix_LoadMUS((DATA_DIR + "music/music.ogg").c_str());
    ASSERT_NE(music, nullptr) << Mix_GetError();
    Mix_FreeMusic(music);

    const std::vector<Sint16> samples = Decode("music/music.ogg");
    EXPECT_GT(Peak(samples), 8192);
    EXPECT_GE(Seconds(samples), 30.0);
}

TEST_F(AudioTest, MusicLoopsWithoutAClick) {
    // Played in a loop, the last frame is followed by the first: that step
    // must be no bigger than nine in ten of the steps inside the tune.
    const std::vector<Sint16> samples = Decode("music/music.ogg");
    ASSERT_GT(samples.size(), 4u);
    for (size_t channel = 0; channel < 2; ++channel) {
        std::vector<int> steps;
        for (size_t i = channel + 2; i < samples.size(); i += 2) {
            steps.push_back(std::abs(samples[i] - samples[i - 2]));
        }
        std::sort(steps.begin(), steps.end());
        const int usual = steps[steps.size() * 9 / 10];
        const int seam = std::abs(samples[channel] - samples[samples.size() - 2 + channel]);
        EXPECT_LE(seam, usual) << "channel " << channel;
    }
}

}  // namespace
