// Construction, shut-down, the log, the window caption, the accessors, the
// gamma record and the fatal-error path of the framework core.
#include "Framework.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "BareState.h"
#include "MediaFiles.h"
#include "SystemCalls.h"
#include "TestSupport.h"

namespace {

// The settings the game starts with.
FrameworkSettings ProgramSettings() {
    // Fields not set here keep the record's defaults, such as 32 bits per pixel and audio switched
    // on.
    FrameworkSettings settings;
    settings.caption = "Quellor";
    settings.version = "1.2";
    settings.scrW = 800;
    settings.scrH = 600;
    settings.fullscreen = false;
    return settings;
}

// Cuts at each newline and adds whatever follows the last one, even when that is empty: "a\nb"
// gives "a" and "b", while "a\n" gives "a" and an empty line. Text to be compared line by line
// must therefore not end in a newline.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// One information block: a title between rules of 19 equals signs, then
// "name = value" lines.
std::string InfoBlock(const std::string& title,
                      const std::vector<std::pair<std::string, std::string>>& values) {
    const std::string rule(19, '=');
    std::string block = rule + "\n" + title + "\n" + rule;
    for (const auto& [name, value] : values) {
        // The newline goes in front of each pair, so the block ends without one and SplitLines
        // yields no empty last line.
        block += "\n" + name + " = " + value;
    }
    return block;
}

// The frame rate is a fixed 25, as it is no field of the settings. The caption comes last, so an
// overlong one loses its own tail and leaves the lines above it whole.
std::string VideoBlock(const FrameworkSettings& s) {
    return InfoBlock("Video informations:", {{"Screen width", std::to_string(s.scrW)},
                                             {"Screen height", std::to_string(s.scrH)},
                                             {"Screen bits per pixel", std::to_string(s.scrBpp)},
                                             {"Double buffering", s.doubleBuf ? "1" : "0"},
                                             {"Fullscreen", s.fullscreen ? "1" : "0"},
                                             {"Max frames per second", "25"},
                                             {"Caption", "\"" + s.caption + "\""}});
}

std::string AudioBlock(const FrameworkSettings& s) {
    return InfoBlock("Audio informations:", {{"Frequency", std::to_string(s.audioFrequency)},
                                             {"Channels", std::to_string(s.audioChannels)},
                                             {"Chunk size", std::to_string(s.audioChunkSize)}});
}

// The two vectors must be different ones, since insert may not take its range from the vector it
// is growing.
void Append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
}

// The whole start-up log. The dummy video driver accepts any size, so its
// display-mode list is the one line saying so.
std::vector<std::string> StartUpLog(const FrameworkSettings& s, int numKeys) {
    std::vector<std::string> lines = {"Initializing framework..."};
    Append(lines, SplitLines(VideoBlock(s)));
    Append(lines, {"All video modes are available!", "Video mode set!"});
    Append(lines, SplitLines(AudioBlock(s)));
    // Only the success line depends on the switch: the audio block is logged even when audio is
    // disabled.
    if (!s.audioDisabled) {
        lines.push_back("Audio initialized!");
    }
    Append(lines, {"Number of keys: " + std::to_string(numKeys), "Framework initialized!"});
    return lines;
}

// Returns a copy, because SDL hands out pointers to its own strings, which a later caption change
// replaces. With no title set the pointer stays null and the result is empty.
std::string WindowCaption() {
    char* title = nullptr;
    char* icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    return title != nullptr ? title : "";
}

// Mix_QuerySpec returns how many times the device has been opened, so 0 means closed. The three
// values it fills in are not needed here.
bool AudioDeviceOpen() {
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    return Mix_QuerySpec(&frequency, &format, &channels) != 0;
}

// The day may begin with a space because __DATE__ pads days below 10 that way, as in "Jan  5
// 2024".
const std::regex BUILD_STAMP_SHAPE(
    "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123][0-9] [0-9]{4} "
    "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]");

}  // namespace

// Runs a whole life twice, with audio on and off. The second pass can only start if the first left
// nothing behind, since a second living instance is a fatal error.
TEST(FrameworkLifecycleTest, StartUpAndShutDownLogEveryLineInOrder) {
    for (bool audioDisabled : {false, true}) {
        SCOPED_TRACE(audioDisabled ? "audio disabled" : "audio on");
        FrameworkSettings settings = ProgramSettings();
        settings.audioDisabled = audioDisabled;
        // The capture has to exist before the framework does, or the first start-up line would be
        // lost.
        test::LogCapture log;
        Framework* instance = new Framework(&settings);
        EXPECT_EQ(framework, instance);
        int numKeys = 0;
        // The key count is asked of SDL, so the expected log holds whatever number this SDL
        // reports.
        SDL_GetKeyState(&numKeys);
        EXPECT_EQ(log.Lines(), StartUpLog(settings, numKeys));
        EXPECT_EQ(AudioDeviceOpen(), !audioDisabled);
        EXPECT_EQ(instance->GetAudioDisabled(), audioDisabled);

        // Drops the start-up lines, so that the comparison below sees the shut-down alone.
        log.Clear();
        delete instance;
        EXPECT_EQ(log.Lines(),
                  (std::vector<std::string>{"Shutting down framework...", "Framework shut down!"}));
        EXPECT_EQ(framework, nullptr);
        // SDL_WasInit returns a mask of the running subsystems; 0 shows that each one has been
        // stopped.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
    }
}

TEST(FrameworkLifecycleTest, NullSettingsMeanAllDefaults) {
    test::LogCapture log;
    Framework* instance = new Framework(nullptr);
    const FrameworkSettings defaults;
    int numKeys = 0;
    SDL_GetKeyState(&numKeys);
    EXPECT_EQ(log.Lines(), StartUpLog(defaults, numKeys));
    EXPECT_EQ(instance->GetScreenW(), 640);
    EXPECT_EQ(instance->GetScreenH(), 480);
    EXPECT_EQ(instance->GetScreen()->format->BitsPerPixel, 32);
    EXPECT_TRUE(instance->GetScreen()->flags & SDL_FULLSCREEN);
    EXPECT_EQ(instance->GetVersion(), "1.0");
    // rfind with position 0 can only match at the very start, so a result of 0 means "begins
    // with". The build stamp after the prefix varies and is left out.
    EXPECT_EQ(WindowCaption().rfind("Framework - Build: ", 0), 0u);

    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    // An assertion that ends the test, because the three values are filled in only when the device
    // is open.
    ASSERT_NE(Mix_QuerySpec(&frequency, &format, &channels), 0);
    EXPECT_EQ(frequency, 44100);
    EXPECT_EQ(format, AUDIO_S16LSB);
    EXPECT_EQ(channels, 2);
    delete instance;
}

TEST(FrameworkLifecycleTest, ScreenSizeIsTheDisplaySurfaces) {
    test::ScopedFramework program(ProgramSettings());
    EXPECT_EQ(program->GetScreenW(), 800);
    EXPECT_EQ(program->GetScreenH(), 600);
    // The same pointer is expected, not just an equal size: the accessor hands out SDL's own
    // display surface.
    EXPECT_EQ(program->GetScreen(), SDL_GetVideoSurface());
    EXPECT_EQ(program->GetMaxFps(), 25);
}

TEST(FrameworkLifecycleTest, WindowCaptionCarriesTheBuildStamp) {
    test::ScopedFramework program(ProgramSettings());
    const std::string caption = WindowCaption();
    const std::string prefix = "Quellor - Build: ";
    ASSERT_EQ(caption.rfind(prefix, 0), 0u) << caption;
    // regex_match has to cover the whole remainder, so text after the stamp would fail as well.
    EXPECT_TRUE(std::regex_match(caption.substr(prefix.size()), BUILD_STAMP_SHAPE)) << caption;
    // The shape is the compiler's own date and time form.
    EXPECT_TRUE(std::regex_match(__DATE__ " " __TIME__, BUILD_STAMP_SHAPE));
    // The log shows the caption as configured, without the stamp.
    EXPECT_NE(program.log().Text().find("Caption = \"Quellor\"\n"), std::string::npos);

    // A caption set later is taken as it stands; the build stamp is added only at start-up.
    program->SetCaption("Another title");
    EXPECT_EQ(WindowCaption(), "Another title");
    EXPECT_EQ(program->GetVersion(), "1.2");
}

TEST(FrameworkLifecycleTest, AWindowIconThatCannotBeReadOnlyWarns) {
    test::ScratchDir scratch;
    test::WriteBmp("icon.bmp", 32, 32, Color::magenta);
    test::WriteFile("text.bmp", "not a picture");
    const struct {
        const char* icon;
        bool warned;
    } cases[] = {{"", false}, {"icon.bmp", false}, {"missing.bmp", true}, {"text.bmp", true}};
    for (const auto& c : cases) {
        FrameworkSettings settings = ProgramSettings();
        settings.icon = c.icon;
        // Lives for one pass of the loop, so each framework is gone before the next one is made.
        test::ScopedFramework program(settings);
        const std::string warning =
            std::string("Warning: Can't load the window icon ") + c.icon + "!\n";
        // Comparing the search result with the flag checks both directions: a file that is absent
        // or is no bitmap must warn, and a good bitmap must not.
        EXPECT_EQ(program.log().Text().find(warning) != std::string::npos, c.warned) << c.icon;
        // The window is made all the same, right after the icon.
        EXPECT_NE(program.log().Text().find("Video mode set!"), std::string::npos);
    }
}

TEST(FrameworkLifecycleTest, KeepsItsOwnCopyOfTheSettings) {
    FrameworkSettings* callers = new FrameworkSettings(test::SmallSettings());
    callers->caption = "Mine";
    callers->version = "7.3";
    test::LogCapture log;
    Framework* instance = new Framework(callers);
    // Changing and then freeing the caller's record shows up any pointer kept into it: the width
    // would read 1 instead of 640, and the strings would come from freed memory.
    callers->caption = "Changed";
    callers->version = "changed";
    callers->scrW = 1;
    delete callers;

    EXPECT_EQ(instance->GetVersion(), "7.3");
    EXPECT_EQ(instance->GetScreenW(), 640);
    EXPECT_EQ(WindowCaption().rfind("Mine - Build: ", 0), 0u);
    delete instance;
}

TEST(FrameworkLifecycleTest, OverlongCaptionIsCutInTheVideoBlockOnly) {
    FrameworkSettings settings = test::SmallSettings();
    settings.caption = std::string(300, 'c');
    test::ScopedFramework instance(settings);

    // The block is formatted in a buffer of _MAX_STR_LENGTH characters.
    const std::string cut = VideoBlock(settings).substr(0, _MAX_STR_LENGTH - 1);
    EXPECT_NE(instance.log().Text().find("Initializing framework...\n" + cut +
                                         "\nAll video modes are available!\n"),
              std::string::npos)
        << instance.log().Text();
    // The window title does not pass through that buffer and keeps all 300 letters before the
    // stamp.
    EXPECT_EQ(WindowCaption().rfind(settings.caption + " - Build: ", 0), 0u);
}

TEST(FrameworkLifecycleTest, KeysOutsideTheKeyStateAreNeverPressed) {
    test::ScopedFramework instance;
    int numKeys = 0;
    SDL_GetKeyState(&numKeys);
    // Starts with no key held, so that only the key set next can read as pressed.
    test::ReleaseAllKeys();
    test::SetKey(static_cast<SDLKey>(numKeys - 1), true);
    // The last valid index must still work, which shows that the range check is not one too tight.
    EXPECT_TRUE(instance->KeyIsPressed(numKeys - 1, false));
    // The two indexes just outside the range come with the extreme ints, which would upset a check
    // that first does arithmetic on the key. Both values of the second argument must give false.
    for (int key : {-1, numKeys, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(instance->KeyIsPressed(key, false));
        EXPECT_FALSE(instance->KeyIsPressed(key, true));
    }
    test::ReleaseAllKeys();
}

// --- Gamma ------------------------------------------------------------------

TEST(GammaValuesTest, StartsNeutral) {
    const Framework::GammaValues gamma;
    EXPECT_EQ(gamma.red, 1.0f);
    EXPECT_EQ(gamma.green, 1.0f);
    EXPECT_EQ(gamma.blue, 1.0f);
}

TEST(GammaValuesTest, LimitsApplyToAllChannelsAtOnce) {
    struct Case {
        const char* name;
        float red, green, blue;  // Set first
        float step;              // positive: Inc, negative: Dec by -step
        float wantRed, wantGreen, wantBlue;
    };
    // When a step takes one channel past a limit, all three are set to that limit. Adding 8.5 to
    // 0.5, 1 and 2 gives 9, 9.5 and 10.5; the last exceeds 10, so all become 10. Landing exactly
    // on a limit is allowed: 9 + 1 is 10, and the others keep 1.2 and 6. The floor rows repeat the
    // subtraction because the comparison is exact and needs the same float rounding.
    const Case cases[] = {
        {"dec below the floor", 1.0f, 1.0f, 1.0f, -1.0f, 0.1f, 0.1f, 0.1f},
        {"inc over the ceiling", 0.5f, 1.0f, 2.0f, 8.5f, 10.0f, 10.0f, 10.0f},
        {"inc to exactly the ceiling", 0.2f, 5.0f, 9.0f, 1.0f, 1.2f, 6.0f, 10.0f},
        {"dec to exactly the floor", 0.2f, 1.0f, 2.0f, -0.1f, 0.2f - 0.1f, 1.0f - 0.1f,
         2.0f - 0.1f},
        {"inside the limits", 1.0f, 2.0f, 3.0f, 0.5f, 1.5f, 2.5f, 3.5f},
        {"set takes any value", -1.0f, 0.0f, 20.0f, 0.0f, -1.0f, 0.0f, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Framework::GammaValues gamma;
        gamma.Set(c.red, c.green, c.blue);
        // A step of 0 calls neither method, leaving what Set stored. Set applies no limits, so -1
        // and 20 must come back unchanged.
        if (c.step > 0.0f) {
            gamma.Inc(c.step);
        } else if (c.step < 0.0f) {
            gamma.Dec(-c.step);
        }
        EXPECT_EQ(gamma.red, c.wantRed);
        EXPECT_EQ(gamma.green, c.wantGreen);
        EXPECT_EQ(gamma.blue, c.wantBlue);
    }
}

// --- Fatal errors -------------------------------------------------------------

namespace {

// What a fatal error adds to the log, as a regular expression: the box text
// (the test harness prints it), the two error lines and the shut-down of the
// framework.
std::string FatalEnd(const std::string& message) {
    // The closing "$" allows nothing after the shut-down lines. There is no "^", so callers can
    // put the expected earlier log in front.
    return test::FatalPattern("", message) +
           test::Literal("Shutting down framework...\nFramework shut down!\n") + "$";
}

// A state that says on standard error when it is destroyed.
class NoisyState : public test::BareState {
public:
    // Writes straight to standard error, where LogToStderr also sends the log, so the line's place
    // among the log lines shows when the state died.
    ~NoisyState() override { std::fprintf(stderr, "state destroyed\n"); }
};

// Raises a fatal error from inside the framework's shut-down.
class FailingOnDestroyState : public NoisyState {
public:
    // Reaches the framework through the global pointer while its deletion is under way, so that
    // pointer must still be set when states are destroyed. Error ends the process here, hence the
    // base destructor's line is not printed.
    ~FailingOnDestroyState() override { framework->Error("late failure"); }
};

// The log is redirected first so that the start-up lines are seen too. The new instance is not
// kept, since the constructor stores it in the global pointer, through which callers reach it.
void StartFramework(FrameworkSettings settings) {
    test::LogToStderr();
    new Framework(&settings);
}

}  // namespace

TEST(FrameworkErrorDeathTest, FailingStartUpStepsEndThroughError) {
    struct Case {
        const char* step;
        const char* videoDriver;
        const char* audioDriver;
        bool badVideoMode;
        bool audioDisabled;
        const char* loggedBefore;
        const char* message;
    };
    // Each row breaks one start-up step and leaves the earlier ones working. loggedBefore is the
    // last line written ahead of the failing step, which proves how far the start-up got; "Chunk
    // size = 2048", for one, ends the audio block.
    const Case cases[] = {
        {"SDL_Init", "no-such-driver", "dummy", false, true, "Initializing framework...\n",
         "Can't init SDL!"},
        {"SDL_SetVideoMode", "dummy", "dummy", true, true, "All video modes are available!\n",
         "Can't set video mode!"},
        {"Mix_OpenAudio", "dummy", "no-such-driver", false, false, "Chunk size = 2048\n",
         "Can't init audio!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        FrameworkSettings settings = test::SmallSettings(c.audioDisabled);
        if (c.badVideoMode) {
            settings.scrW = -1;
            settings.scrH = -1;
        }
        test::ExpectExit(
            [&] {
                // SDL reads the driver names when its subsystems start, so they must be set before
                // the framework is made.
                test::SetEnv("SDL_VIDEODRIVER", c.videoDriver);
                test::SetEnv("SDL_AUDIODRIVER", c.audioDriver);
                StartFramework(settings);
            },
            1, test::Literal(c.loggedBefore) + FatalEnd(c.message));
    }
}

// The second constructor logs its first line before it finds the first instance and raises the
// error. The shut-down that follows is the first instance's, shown by its state being destroyed
// between the two shut-down lines.
TEST(FrameworkErrorDeathTest, SecondInstanceShutsTheFirstDown) {
    test::ExpectExit(
        [&] {
            test::LogToStderr();
            FrameworkSettings settings = test::SmallSettings();
            Framework* first = new Framework(&settings);
            // The framework takes ownership of the state: nothing here deletes it, yet its
            // destructor line is expected.
            first->AddState(new NoisyState);
            new Framework(&settings);
        },
        1,
        test::FatalPattern("Framework initialized!\nState added!\nInitializing framework...\n",
                           "Two instances of the framework aren't allowed!") +
            test::Literal("Shutting down framework...\nstate destroyed\nFramework shut down!\n") +
            "$");
}

TEST(FrameworkErrorDeathTest, LongMessageIsCutForTheBoxAndLoggedWhole) {
    std::string message;
    // Each word carries the length reached so far, as in "word0 word6 word12 word19", so no two
    // are alike and a lost or repeated stretch would break the match.
    while (message.size() < 300) {
        message += "word" + std::to_string(message.size()) + " ";
    }
    ASSERT_GT(message.size(), 259u);
    test::ExpectExit(
        [&] {
            StartFramework(test::SmallSettings());
            framework->Error(message);
        },
        1, "Framework initialized!\n" + FatalEnd(message));
}

// FatalError needs no instance. The pattern is anchored at both ends, so a shut-down line would
// fail the test.
TEST(FrameworkErrorDeathTest, FatalErrorWithoutFrameworkOnlyShowsAndLogs) {
    test::ExpectExit(
        [&] {
            test::LogToStderr();
            Framework::FatalError("nothing to shut down");
        },
        1, "^" + test::FatalPattern("", "nothing to shut down") + "$");
}

TEST(FrameworkErrorDeathTest, ErrorDuringShutDownDoesNotShutDownTwice) {
    test::ExpectExit(
        [&] {
            StartFramework(test::SmallSettings());
            framework->AddState(new FailingOnDestroyState);
            // The deletion destroys the state, whose destructor raises the error in mid shut-down.
            // The pattern ends right after the message: neither a second "Shutting down
            // framework..." nor "Framework shut down!" may follow.
            delete framework;
        },
        1, test::FatalPattern("State added!\nShutting down framework...\n", "late failure") + "$");
}
