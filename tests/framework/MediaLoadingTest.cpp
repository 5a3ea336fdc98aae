/*
 * Runs the framework's image, sound, music and font loaders on files written for each test, and
 * checks the log, the returned objects and, for broken files, the end of the process. Each test
 * builds its files in a scratch directory and then starts a framework, whose settings decide
 * whether audio is on. The playback tests ask SDL_mixer what is playing, or examine what a
 * disk-backed audio output has received. Media loaded with success is freed by the test itself
 * while its framework is still alive.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AudioOutput.h"
#include "Framework.h"
#include "MediaFiles.h"
#include "ScreenPixels.h"
#include "TestSupport.h"

namespace {

// One step of red below pure magenta, so a colour key that matched with a tolerance would wrongly
// make it transparent.
const SDL_Color NEAR_MAGENTA = {254, 0, 255, 0};
const SDL_Color GREENISH = {10, 200, 30, 0};

// One beep: a tenth of a second at 44100 frames per second.
const int BEEP_FRAMES = 4410;

// The lambda has to end the process with exit code 1. The second list given to LogHas holds text
// that must be absent, so a failing load may not first report success.
TEST(MediaLoadingTest, MissingImageIsFatalWithoutALoadLine) {
    test::ScopedFramework fw;
    test::ExpectExit(
        [&] {
            // Comes before the load, so that the fatal message reaches the stream the check reads.
            test::LogToStderr();
            fw->LoadImageA("missing.bmp", true);
        },
        1, test::LogHas({test::FatalLines("Can't load image: missing.bmp!")}, {"Loaded image: "}));
}

TEST(MediaLoadingTest, ImageLoadLogsOneLineWithTheNameAsPassed) {
    test::ScratchDir dir;
    test::WriteBmpRow(dir.File("pic.bmp"), {Color::red});
    test::ScopedFramework fw;
    // Drops what start-up logged, because the comparison below is with the whole list of lines.
    fw.log().Clear();
    // The "/./" is a detour to the same file. A loader that tidied the path before logging it
    // would fail the comparison.
    const std::string name = dir.Path() + "/./pic.bmp";
    SDL_Surface* image = fw->LoadImageA(name, true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(fw.log().Lines(), std::vector<std::string>{"Loaded image: " + name + "!"});
    fw->FreeImage(image);
}

// Draws a row of three pixels over a blue screen, once with the key and once without. With the
// key, pixel 0 lets the blue through; without it, pixel 0 is magenta. Pixels 1 and 2 must come out
// the same both times.
TEST(MediaLoadingTest, ColourKeyMakesOnlyPureMagentaTransparent) {
    test::ScratchDir dir;
    const std::string file = dir.File("keyed.bmp");
    test::WriteBmpRow(file, {Color::magenta, NEAR_MAGENTA, GREENISH});
    test::ScopedFramework fw;
    for (bool colorKey : {true, false}) {
        SCOPED_TRACE(colorKey ? "colour key on" : "colour key off");
        SDL_Surface* image = fw->LoadImageA(file, colorKey);
        // Repaints the whole screen each round, or the second round could pass on pixels left by
        // the first.
        fw->FillRect(nullptr, Color::blue);
        fw->Draw(image, 0, 0);
        SDL_Surface* screen = fw->GetScreen();
        EXPECT_EQ(test::RgbAt(screen, 0, 0), test::RgbOf(colorKey ? Color::blue : Color::magenta));
        EXPECT_EQ(test::RgbAt(screen, 1, 0), test::RgbOf(NEAR_MAGENTA));
        EXPECT_EQ(test::RgbAt(screen, 2, 0), test::RgbOf(GREENISH));
        // Column 3 lies just right of the three-pixel image and must keep the background.
        EXPECT_EQ(test::RgbAt(screen, 3, 0), test::RgbOf(Color::blue));
        fw->FreeImage(image);
    }
}

// --- Broken files end the program with the loader's message ----------------

enum class Loader { Image, Sound, Music, Font };

// One row of the table below. The write member is a plain function pointer, so the lambdas in the
// table cannot capture anything and get the full path as their argument. They run only when the
// test does, once its scratch directory exists.
struct BrokenFile {
    const char* name;
    Loader loader;
    void (*write)(const std::string& file);
    const char* message;  // followed by the file name and "!"
};

// substr stops at the end of the string, so a length at or beyond the size would write the file
// whole; callers must pass a length shorter than the bytes.
void WriteCut(const std::string& file, const std::string& bytes, size_t length) {
    test::WriteFile(file, bytes.substr(0, length));
}

// The rows range from files with nothing recognisable in them to files that begin properly and
// then break off, since a loader can fail at its first look or only later. The file name also
// becomes the test's name, so names must stay distinct after punctuation is replaced.
const BrokenFile BROKEN_FILES[] = {
    {"empty.bmp", Loader::Image, [](const std::string& f) { test::WriteFile(f, ""); },
     "Can't load image: "},
    {"text.bmp", Loader::Image, [](const std::string& f) { test::WriteFile(f, "not a picture"); },
     "Can't load image: "},
    {"header-only.bmp", Loader::Image,
     [](const std::string& f) {
         // A row of 64 pixels makes the file longer than 80 bytes, so resize_file really cuts it.
         // On a shorter file the same call would pad with zeros.
         test::WriteBmpRow(f, std::vector<SDL_Color>(64, Color::green));
         std::filesystem::resize_file(f, 80);
     },
     "Can't load image: "},
    {"cut.jpg", Loader::Image,
     [](const std::string& f) {
         // The explicit length is needed because the literal contains a zero byte, at which a
         // string built from the pointer alone would end after four bytes.
         test::WriteFile(f, std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10));
     },
     "Can't load image: "},
    {"text.wav", Loader::Sound, [](const std::string& f) { test::WriteFile(f, "not a sound"); },
     "Can't load sound: "},
    {"cut-header.wav", Loader::Sound,
     [](const std::string& f) { WriteCut(f, test::WavBytes(100, 1000), 20); },
     "Can't load sound: "},
    {"cut-data.wav", Loader::Sound,
     [](const std::string& f) { WriteCut(f, test::WavBytes(44100, 1000), 100); },
     "Can't load sound: "},
    {"cut-page.ogg", Loader::Music,
     [](const std::string& f) { test::WriteFile(f, std::string("OggS\0\x02", 6)); },
     "Can't load music: "},
    {"garbage.ogg", Loader::Music,
     [](const std::string& f) { test::WriteFile(f, "OggS" + std::string(200, '\x5A')); },
     "Can't load music: "},
    {"text.ttf", Loader::Font,
     [](const std::string& f) { test::WriteFile(f, std::string(200, 'x')); }, "Can't load font: "},
    {"cut.ttf", Loader::Font,
     [](const std::string& f) { WriteCut(f, test::ReadFile(test::FONT_FILE), 4096); },
     "Can't load font: "},
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const BrokenFile& broken, std::ostream* os) {
    *os << broken.name;
}

// Needs no set-up of its own; it only carries the parameter type for TEST_P.
class BrokenFileTest : public ::testing::TestWithParam<BrokenFile> {};

// Drops the loaded object, because each caller expects the load to end the process. The colour key
// and the font size of 12 are just valid arguments with no bearing on the failure.
void Load(Framework* fw, Loader loader, const std::string& file) {
    switch (loader) {
        case Loader::Image:
            fw->LoadImageA(file, true);
            break;
        case Loader::Sound:
            fw->LoadSound(file);
            break;
        case Loader::Music:
            fw->LoadMusic(file);
            break;
        case Loader::Font:
            fw->LoadFont(file, 12);
            break;
    }
}

// Writes the broken file first, then starts a framework with the audio setting its loader needs,
// and loads the file inside the exit check. If the load returned, the expected exit code would not
// appear and the case would fail.
TEST_P(BrokenFileTest, EndsTheProgramWithTheLoadersMessage) {
    const BrokenFile& broken = GetParam();
    test::ScratchDir dir;
    const std::string file = dir.File(broken.name);
    broken.write(file);
    const bool audioNeeded = broken.loader == Loader::Sound || broken.loader == Loader::Music;
    // The argument turns audio off. Sound and music need it on, because with audio off their
    // loaders return null without ending the program, and these cases would test nothing.
    test::ScopedFramework fw(test::SmallSettings(!audioNeeded));
    test::ExpectExit(
        [&] {
            test::LogToStderr();
            Load(fw.get(), broken.loader, file);
        },
        1, test::LogHas({test::FatalLines(broken.message + file + "!")}, {"Loaded "}));
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name, so "cut-page.ogg"
// becomes "cut_page_ogg".
INSTANTIATE_TEST_SUITE_P(Fixtures, BrokenFileTest, ::testing::ValuesIn(BROKEN_FILES),
                         [](const ::testing::TestParamInfo<BrokenFile>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 // A plain char may be negative, and isalnum is undefined for
                                 // negative values other than EOF, hence the cast.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

// Only the samples decide: a WAV file whose RIFF size field is wrong but whose
// samples are all there loads whole.
TEST(MediaLoadingTest, WavLoadsWhateverItsRiffSizeSays) {
    test::ScratchDir dir;
    test::ScopedFramework fw(test::SmallSettings(false));
    const std::string bytes = test::WavBytes(BEEP_FRAMES, 1000);
    test::WriteFile(dir.File("intact.wav"), bytes);
    // The reference: its length is what both altered copies must reach.
    Mix_Chunk* intact = fw->LoadSound(dir.File("intact.wav"));
    // 4 is too small for any WAV file, as the "WAVE" tag alone takes that much; 1000000 is far
    // more than these 4410 frames need.
    for (Uint32 riffSize : {4u, 1000000u}) {
        std::string wrong = bytes;
        for (int i = 0; i < 4; ++i) {
            // The RIFF size sits at bytes 4 to 7, lowest byte first: 1000000 is 0x0F4240 and is
            // written as 40 42 0F 00.
            wrong[4 + i] = static_cast<char>((riffSize >> (8 * i)) & 0xFF);
        }
        const std::string file = dir.File("riff" + std::to_string(riffSize) + ".wav");
        test::WriteFile(file, wrong);
        Mix_Chunk* sound = fw->LoadSound(file);
        // alen is the chunk's length in bytes, so equal values mean that no samples were dropped
        // or added.
        EXPECT_EQ(sound->alen, intact->alen) << riffSize;
        Mix_FreeChunk(sound);
    }
    Mix_FreeChunk(intact);
}

// --- Sound and music ----------------------------------------------------------

TEST(MediaLoadingTest, AudioOffLoadsNoSoundOrMusicButStillLoadsFonts) {
    // The default settings have audio off. Neither audio file exists, so null with an empty log
    // shows that the loaders gave up quietly instead of treating the missing file as fatal.
    test::ScopedFramework fw;
    fw.log().Clear();
    EXPECT_EQ(fw->LoadSound("missing.wav"), nullptr);
    EXPECT_EQ(fw->LoadMusic("missing.ogg"), nullptr);
    EXPECT_TRUE(fw.log().Lines().empty());
    TTF_Font* font = fw->LoadFont(test::FONT_FILE, 12);
    EXPECT_NE(font, nullptr);
    EXPECT_EQ(fw.log().Lines(),
              std::vector<std::string>{std::string("Loaded font: ") + test::FONT_FILE + "!"});
    TTF_CloseFont(font);
}

// The same WAV file serves as sound and as music, and the log must hold exactly one line for each,
// in the order of the calls.
TEST(MediaLoadingTest, AudioOnLoadsAndLogsSoundAndMusic) {
    test::ScratchDir dir;
    const std::string file = dir.File("tone.wav");
    test::WriteWav(file, BEEP_FRAMES);
    test::ScopedFramework fw(test::SmallSettings(false));
    fw.log().Clear();
    Mix_Chunk* sound = fw->LoadSound(file);
    Mix_Music* music = fw->LoadMusic(file);
    EXPECT_NE(sound, nullptr);
    EXPECT_NE(music, nullptr);
    EXPECT_EQ(fw.log().Lines(), (std::vector<std::string>{"Loaded sound: " + file + "!",
                                                          "Loaded music: " + file + "!"}));
    Mix_FreeMusic(music);
    Mix_FreeChunk(sound);
}

// Goes through three states with one sound and one piece of music: null arguments, audio switched
// off, and audio on again. Both are loaded while audio is on, so in the middle state only the
// switch can keep them silent.
TEST(MediaLoadingTest, PlaybackFollowsTheAudioSwitchAndIgnoresNull) {
    test::ScratchDir dir;
    const std::string file = dir.File("long.wav");
    // Five seconds: still playing when checked right after it starts.
    test::WriteWav(file, 5 * 44100);
    test::ScopedFramework fw(test::SmallSettings(false));
    Mix_Chunk* sound = fw->LoadSound(file);
    Mix_Music* music = fw->LoadMusic(file);

    fw->PlaySoundA(nullptr);
    fw->PlayMusic(nullptr, true);
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_EQ(Mix_PlayingMusic(), 0);

    fw->SetAudioDisabled(true);
    EXPECT_EQ(fw->LoadSound(file), nullptr);
    fw->PlaySoundA(sound);
    fw->PlayMusic(music, true);
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_EQ(Mix_PlayingMusic(), 0);

    fw->SetAudioDisabled(false);
    fw->PlaySoundA(sound);
    fw->PlayMusic(music, true);
    // With -1, Mix_Playing counts the busy channels. Exactly 1 also shows that the request made
    // while audio was off was not kept and started late.
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_EQ(Mix_PlayingMusic(), 1);

    // The five-second file is still playing here, so everything is stopped before its data is
    // freed.
    Mix_HaltChannel(-1);
    fw->HaltMusic();
    Mix_FreeMusic(music);
    Mix_FreeChunk(sound);
}

TEST(MediaLoadingTest, PlayedSoundReachesTheAudioOutput) {
    test::ScratchDir dir;
    test::WriteWav(dir.File("beep.wav"), BEEP_FRAMES);
    // Set up before the framework opens its audio. The inner block then ends the framework before
    // the output is examined.
    test::DiskAudio disk(dir.File("out.raw"));
    {
        test::ScopedFramework fw(test::SmallSettings(false));
        Mix_Chunk* beep = fw->LoadSound(dir.File("beep.wav"));
        ASSERT_NE(beep, nullptr);
        fw->PlaySoundA(beep);
        // Waits until no channel is busy, because Mix_FreeChunk stops a channel that is still
        // playing the chunk and would cut the beep short.
        EXPECT_TRUE(test::WaitFor([] { return Mix_Playing(-1) == 0; }));
        Mix_FreeChunk(beep);
    }
    EXPECT_TRUE(disk.OutputHasSound());
}

TEST(MediaLoadingTest, SoundPlayedWhileAudioIsOffNeverReachesTheOutput) {
    test::ScratchDir dir;
    test::WriteWav(dir.File("beep.wav"), BEEP_FRAMES);
    test::DiskAudio disk(dir.File("out.raw"));
    // At four bytes per output frame, the beep takes 4410 * 4 = 17640 bytes.
    const long beepBytes = BEEP_FRAMES * 4;
    {
        test::ScopedFramework fw(test::SmallSettings(false));
        disk.Count();
        Mix_Chunk* beep = fw->LoadSound(dir.File("beep.wav"));
        ASSERT_NE(beep, nullptr);
        // Switched off only after the load, so that PlaySoundA gets a real chunk and its silence
        // cannot be put down to a null.
        fw->SetAudioDisabled(true);
        fw->PlaySoundA(beep);
        // Long enough for the whole beep to have been mixed had it started.
        EXPECT_TRUE(disk.WaitForMore(4 * beepBytes));
        Mix_FreeChunk(beep);
    }
    // Without this, an output that never ran would pass for a silent one. It must hold at least 4
    // * 17640 = 70560 bytes.
    EXPECT_GE(disk.OutputSize(), static_cast<size_t>(4 * beepBytes));
    EXPECT_FALSE(disk.OutputHasSound());
}

TEST(MediaLoadingTest, LoopingMusicRepeatsUntilHaltedAndSingleMusicEnds) {
    test::ScratchDir dir;
    // 441 frames last a hundredth of a second, or 1764 bytes of output, so twenty lengths go by in
    // about 0.2 seconds.
    const int tuneFrames = 441;
    const long tuneBytes = tuneFrames * 4;
    test::WriteWav(dir.File("tune.wav"), tuneFrames);
    test::DiskAudio disk(dir.File("out.raw"));
    test::ScopedFramework fw(test::SmallSettings(false));
    disk.Count();
    Mix_Music* tune = fw->LoadMusic(dir.File("tune.wav"));
    ASSERT_NE(tune, nullptr);

    fw->PlayMusic(tune, true);
    // Time is measured by output produced and not by a clock. After twenty lengths a tune played
    // once would be long over, so music still playing must have been repeated.
    ASSERT_TRUE(disk.WaitForMore(20 * tuneBytes));
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    fw->HaltMusic();
    EXPECT_EQ(Mix_PlayingMusic(), 0);

    // The same wait with looping off must find the music ended by itself, since nothing halts it
    // this time.
    fw->PlayMusic(tune, false);
    ASSERT_TRUE(disk.WaitForMore(20 * tuneBytes));
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    Mix_FreeMusic(tune);
}

}  // namespace
