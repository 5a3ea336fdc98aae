/*
 * Checks how a command line becomes settings: argument lists go through ParseArgs into
 * Options::Parse, and the tests compare either the fields it filled or the exact sentence it left
 * in the error string. Most tests run over a table, with a fresh Options for each row so that one
 * row's options cannot count as repeats in the next. Two later steps are covered too: ApplyTo,
 * whose result starts a real framework, and ResolveFilesFrom, which puts the starting folder
 * before relative file names. The last test pins the usage and help texts.
 */
#include "Options.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetworkPort.h"
#include "TestSupport.h"

namespace {

// Parses the arguments after the program's name.
bool ParseArgs(std::vector<const char*> args, Options* options, std::string* error) {
    // Parse gets the list as main would, with the program's name at index 0 and the first real
    // argument at index 1. Unlike main's argv, it has no null pointer after the last entry, so
    // only the count marks the end. args is a copy, which leaves the caller's table row unchanged.
    args.insert(args.begin(), "quellor");
    return options->Parse(static_cast<int>(args.size()), args.data(), error);
}

// A value follows as the next argument or after an equals sign. Only the first equals sign splits:
// --replay=a=b.qrp gives the file a=b.qrp. A word with a single dash still counts as a value, so
// --record -x records to -x. --version does not end the parsing, so a --help behind it is set as
// well.
TEST(OptionsTest, ReadsEveryOptionInEitherForm) {
    const struct {
        std::vector<const char*> args;
        bool help;
        bool version;
        const char* record;
        const char* replay;
    } cases[] = {
        {{}, false, false, "", ""},
        {{"--help"}, true, false, "", ""},
        {{"--version"}, false, true, "", ""},
        {{"--record", "match.qrp"}, false, false, "match.qrp", ""},
        {{"--record=match.qrp"}, false, false, "match.qrp", ""},
        {{"--replay", "a=b.qrp"}, false, false, "", "a=b.qrp"},
        {{"--replay=a=b.qrp", "--record", "-x"}, false, false, "-x", "a=b.qrp"},
        {{"--version", "--help"}, true, true, "", ""},
    };
    for (const auto& c : cases) {
        Options options;
        std::string error;
        // ASSERT leaves the whole test at the first row that fails to parse, since the fields
        // compared below would mean nothing then; the parser's own message is printed as the
        // reason.
        ASSERT_TRUE(ParseArgs(c.args, &options, &error)) << error;
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.version, c.version);
        EXPECT_EQ(options.recordFile, c.record);
        EXPECT_EQ(options.replayFile, c.replay);
    }
}

// Parsing goes on past --help, so an unknown option behind it still fails the line. An unknown
// option is quoted whole, value included. An empty value counts as a missing one, and another
// option's name is not taken as a value: in --record --replay x it is --record that lacks its
// file. Ports 0 and 65536 lie just outside the two ends of the range.
TEST(OptionsTest, AWrongCommandLineIsNamedInOneLine) {
    const struct {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"-h"}, "unknown option \"-h\""},
        {{"match.qrp"}, "unknown option \"match.qrp\""},
        {{"--help=yes"}, "option --help takes no value"},
        {{"--record"}, "option --record needs a FILE"},
        {{"--record="}, "option --record needs a FILE"},
        {{"--record", "--replay", "x"}, "option --record needs a FILE"},
        {{"--replay", "a", "--replay=b"}, "option --replay given twice"},
        {{"--help", "--bogus=1"}, "unknown option \"--bogus=1\""},
        {{"--host", "0"}, "option --host needs a PORT from 1 to 65535, not \"0\""},
        {{"--host=65536"}, "option --host needs a PORT from 1 to 65535, not \"65536\""},
        {{"--host", "7x"}, "option --host needs a PORT from 1 to 65535, not \"7x\""},
        {{"--join", "box:"},
         "option --join needs HOST or HOST:PORT with a PORT from 1 to 65535, not \"box:\""},
        {{"--join", ":4000"}, "option --join needs a HOST"},
        {{"--join", "[::1]:0"},
         "option --join needs HOST or HOST:PORT with a PORT from 1 to 65535, not \"[::1]:0\""},
        {{"--join", "[::1"},
         "option --join needs [ADDRESS] or [ADDRESS]:PORT for an IPv6 address, not \"[::1\""},
        {{"--join", "[::1]4000"},
         "option --join needs [ADDRESS] or [ADDRESS]:PORT for an IPv6 address, not "
         "\"[::1]4000\""},
        {{"--join", "[]:4000"},
         "option --join needs [ADDRESS] or [ADDRESS]:PORT for an IPv6 address, not \"[]:4000\""},
        {{"--host", "--join"}, "options --host and --join exclude each other"},
        {{"--host", "--join", "box"}, "options --host and --join exclude each other"},
        {{"--join=box", "--replay", "m.qrp"}, "a network game cannot be a --replay"},
    };
    for (const auto& c : cases) {
        Options options;
        std::string error;
        // EXPECT instead of ASSERT lets the remaining rows run after a failure. The expected
        // message is printed because it is what tells the rows apart.
        EXPECT_FALSE(ParseArgs(c.args, &options, &error)) << c.error;
        // error is a std::string, so this compares the text and not two pointers; a single changed
        // word or quote in a message fails here.
        EXPECT_EQ(error, c.error);
    }
}

// No --redraw-limit and --redraw-limit=0 both give 0, so the field cannot tell whether the option
// was there. 1000 is the highest value accepted, and leading zeros do no harm: 007 is read as 7.
TEST(OptionsTest, ReadsTheStartUpSwitchesAndTheRedrawLimit) {
    const struct {
        std::vector<const char*> args;
        bool fullscreen;
        bool window;
        bool noSound;
        int redrawLimit;
    } cases[] = {
        {{}, false, false, false, 0},
        {{"--fullscreen"}, true, false, false, 0},
        {{"--window", "--no-sound"}, false, true, true, 0},
        {{"--redraw-limit", "60"}, false, false, false, 60},
        {{"--redraw-limit=0", "--fullscreen"}, true, false, false, 0},
        {{"--redraw-limit", "1000"}, false, false, false, 1000},
        {{"--redraw-limit=007"}, false, false, false, 7},
    };
    for (const auto& c : cases) {
        Options options;
        std::string error;
        ASSERT_TRUE(ParseArgs(c.args, &options, &error)) << error;
        EXPECT_EQ(options.fullscreen, c.fullscreen);
        EXPECT_EQ(options.window, c.window);
        EXPECT_EQ(options.noSound, c.noSound);
        EXPECT_EQ(options.redrawLimit, c.redrawLimit);
    }
}

// Every bad limit gives the same sentence, without quoting the value as --host does. -1 is read as
// the value and fails the range, not as an unknown option. The blank in " 60" is refused, though
// strtol would skip it, and so are trailing letters. The number of twenty nines does not fit in 64
// bits, so it must be caught as too large and not wrap round into the range.
TEST(OptionsTest, AWrongRedrawLimitOrBothScreenModesAreRefused) {
    const char* const range = "option --redraw-limit needs a number from 0 to 1000";
    const struct {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"--redraw-limit"}, range},
        {{"--redraw-limit", "--no-sound"}, range},
        {{"--redraw-limit", "-1"}, range},
        {{"--redraw-limit", "1001"}, range},
        {{"--redraw-limit=60fps"}, range},
        {{"--redraw-limit= 60"}, range},
        {{"--redraw-limit", "99999999999999999999"}, range},
        {{"--no-sound=1"}, "option --no-sound takes no value"},
        {{"--fullscreen", "--window"}, "options --fullscreen and --window exclude each other"},
        {{"--window", "--window"}, "option --window given twice"},
    };
    for (const auto& c : cases) {
        Options options;
        std::string error;
        EXPECT_FALSE(ParseArgs(c.args, &options, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

// Whether the mixer has an audio device open.
bool AudioDeviceOpen() {
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    // Mix_QuerySpec returns how many times the device has been opened, 0 when it is closed. The
    // three variables are there only because the call fills them; their values are not used.
    return Mix_QuerySpec(&frequency, &format, &channels) != 0;
}

// The mixer is shared by the whole process, so the order of the rows matters: --no-sound comes
// last, after three rows that opened the device, and passes only if each earlier framework closed
// it again.
TEST(OptionsTest, TheStartUpSwitchesChooseTheScreenAndLeaveTheSoundDeviceClosed) {
    const struct {
        std::vector<const char*> args;
        bool fullscreen;
        bool audioOpen;
        int redrawLimit;
    } cases[] = {
        {{}, false, true, 0},
        {{"--window"}, false, true, 0},
        {{"--fullscreen", "--redraw-limit=60"}, true, true, 60},
        {{"--no-sound"}, false, false, 0},
    };
    for (const auto& c : cases) {
        Options options;
        std::string error;
        ASSERT_TRUE(ParseArgs(c.args, &options, &error)) << error;
        // The engine's defaults are full screen with sound: every switch
        // must say what it means, not lean on them.
        FrameworkSettings settings;
        // Must come before the framework is built, because the settings are handed to its
        // constructor and decide there about the screen and the sound.
        options.ApplyTo(&settings);
        EXPECT_EQ(settings.redrawLimit, c.redrawLimit);
        // Lives for one turn of the loop, so it is gone before the next row builds its own.
        test::ScopedFramework framework(settings);
        EXPECT_EQ(framework->IsFullscreen(), c.fullscreen);
        EXPECT_EQ(framework->GetAudioDisabled(), !c.audioOpen);
        EXPECT_EQ(AudioDeviceOpen(), c.audioOpen);
        // The log is searched as well as the mixer, since a closed device alone could also mean
        // one that was opened and closed again. The same text must appear after the toggle, which
        // shows that the search looks for the right words.
        if (!c.audioOpen) {
            // F5 opens the device later.
            EXPECT_EQ(framework.log().Text().find("Audio initialized!"), std::string::npos);
            framework->ToggleAudioDisabled();
            EXPECT_TRUE(AudioDeviceOpen());
            EXPECT_NE(framework.log().Text().find("Audio initialized!"), std::string::npos);
        }
    }
}

// A slash is put between folder and file only where the folder does not end in one. A file that
// starts with a slash is kept, and so is every name when the starting folder is empty or itself
// relative, as no full path could be made from it.
TEST(OptionsTest, RelativeFilesAreTakenFromTheFolderTheGameWasStartedFrom) {
    const struct {
        const char* startDir;
        const char* given;
        const char* resolved;
    } cases[] = {
        {"/home/ann", "match.qrp", "/home/ann/match.qrp"},
        {"/home/ann/", "old/match.qrp", "/home/ann/old/match.qrp"},
        {"/home/ann", "/tmp/match.qrp", "/tmp/match.qrp"},
        {"", "match.qrp", "match.qrp"},
        {"relative", "match.qrp", "match.qrp"},
    };
    for (const auto& c : cases) {
        Options options;
        // The fields are set directly, without Parse, and both get the same name, so one row
        // checks that the two are resolved alike.
        options.recordFile = c.given;
        options.replayFile = c.given;
        options.ResolveFilesFrom(c.startDir);
        EXPECT_EQ(options.recordFile, c.resolved) << c.startDir;
        EXPECT_EQ(options.replayFile, c.resolved) << c.startDir;
    }
}

// The port is DEFAULT_PORT whenever none is given, even without a network option, so hosting and
// joining are what tell the cases apart. An option after --host or --join is not taken as its
// value. Brackets are stripped from the host, but a zone such as %eth0 stays. In 2001:db8::7:4000
// the final 4000 belongs to the address.
TEST(OptionsTest, TheNetworkOptionsGiveTheHostOrTheJoinedMachineAndThePort) {
    const struct {
        std::vector<const char*> args;
        bool hosting;
        bool joining;
        const char* joinHost;
        unsigned port;
    } cases[] = {
        {{}, false, false, "", DEFAULT_PORT},
        {{"--host"}, true, false, "", DEFAULT_PORT},
        {{"--host", "4000"}, true, false, "", 4000},
        {{"--host=65535", "--record", "m.qrp"}, true, false, "", 65535},
        {{"--host", "--record", "m.qrp"}, true, false, "", DEFAULT_PORT},
        {{"--join", "box.lan"}, false, true, "box.lan", DEFAULT_PORT},
        {{"--join=10.0.0.2:1"}, false, true, "10.0.0.2", 1},
        // No address: the game is picked from those on the local network.
        {{"--join"}, false, true, "", DEFAULT_PORT},
        {{"--join", "--record", "m.qrp"}, false, true, "", DEFAULT_PORT},
        // IPv6: the port only after brackets; a bare address has none.
        {{"--join", "[::1]:4000"}, false, true, "::1", 4000},
        {{"--join=[fe80::1%eth0]"}, false, true, "fe80::1%eth0", DEFAULT_PORT},
        {{"--join", "::1"}, false, true, "::1", DEFAULT_PORT},
        {{"--join", "2001:db8::7:4000"}, false, true, "2001:db8::7:4000", DEFAULT_PORT},
    };
    for (const auto& c : cases) {
        Options options;
        std::string error;
        ASSERT_TRUE(ParseArgs(c.args, &options, &error)) << error;
        EXPECT_EQ(options.hosting, c.hosting);
        EXPECT_EQ(options.joining, c.joining);
        EXPECT_EQ(options.joinHost, c.joinHost);
        EXPECT_EQ(options.port, c.port);
    }
}

// The level is NORMAL even when no computer plays, so the computer flag has to be read first. An
// option after a bare --computer is not mistaken for a level.
TEST(OptionsTest, TheComputerOptionGivesItsLevelNormalUnlessNamed) {
    const struct {
        std::vector<const char*> args;
        bool computer;
        ComputerPlayer::Level level;
        const char* record;
    } cases[] = {
        {{}, false, ComputerPlayer::NORMAL, ""},
        {{"--computer"}, true, ComputerPlayer::NORMAL, ""},
        {{"--computer", "easy"}, true, ComputerPlayer::EASY, ""},
        {{"--computer=hard", "--record", "m.qrp"}, true, ComputerPlayer::HARD, "m.qrp"},
        {{"--computer", "--record", "m.qrp"}, true, ComputerPlayer::NORMAL, "m.qrp"},
    };
    for (const auto& c : cases) {
        Options options;
        std::string error;
        ASSERT_TRUE(ParseArgs(c.args, &options, &error)) << error;
        EXPECT_EQ(options.computer, c.computer);
        EXPECT_EQ(options.computerLevel, c.level);
        EXPECT_EQ(options.recordFile, c.record);
    }
    // Level names are matched by case, so Hard is refused although hard is accepted. The clash
    // with a network game is found in either order of the options, and a repeat is refused even
    // when only the first one names a level.
    const struct {
        std::vector<const char*> args;
        const char* error;
    } wrong[] = {
        {{"--computer", "expert"},
         "option --computer needs a LEVEL of easy, normal or hard, not \"expert\""},
        {{"--computer", "Hard"},
         "option --computer needs a LEVEL of easy, normal or hard, not \"Hard\""},
        {{"--computer", "--host"}, "a network game cannot be against the --computer"},
        {{"--join", "box", "--computer", "hard"},
         "a network game cannot be against the --computer"},
        {{"--computer", "--replay", "m.qrp"},
         "a --replay needs no --computer: it holds player 2's keys"},
        {{"--computer", "easy", "--computer"}, "option --computer given twice"},
    };
    for (const auto& c : wrong) {
        Options options;
        std::string error;
        EXPECT_FALSE(ParseArgs(c.args, &options, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

// An empty roomCode asks for a new room, a filled one joins that room. Codes are turned into
// capitals, so abc234 is stored as ABC234. --server may stand before or after --online, and its
// address is split like that of --join, brackets included.
TEST(OptionsTest, OnlineCreatesOrJoinsARoomOnTheServerGiven) {
    const struct {
        std::vector<const char*> args;
        const char* code;
        const char* server;
        unsigned serverPort;
    } cases[] = {
        {{"--online", "--server", "rooms.example"}, "", "rooms.example", DEFAULT_SERVER_PORT},
        {{"--online", "abc234", "--server", "10.0.0.2:5000"}, "ABC234", "10.0.0.2", 5000},
        {{"--server=127.0.0.1:1", "--online=XYZ789", "--record", "m.qrp"},
         "XYZ789",
         "127.0.0.1",
         1},
        {{"--online", "--server", "[::1]:24"}, "", "::1", 24},
        {{"--online", "--server", "::1"}, "", "::1", DEFAULT_SERVER_PORT},
    };
    for (const auto& c : cases) {
        Options options;
        std::string error;
        ASSERT_TRUE(ParseArgs(c.args, &options, &error)) << error;
        EXPECT_TRUE(options.online);
        EXPECT_EQ(options.roomCode, c.code);
        EXPECT_EQ(options.serverHost, c.server);
        EXPECT_EQ(options.serverPort, c.serverPort);
    }
    // Alone, --server names the server of the title's online screen.
    Options titleServer;
    std::string error;
    ASSERT_TRUE(ParseArgs({"--server", "rooms.example:7"}, &titleServer, &error)) << error;
    EXPECT_FALSE(titleServer.online);
    EXPECT_EQ(titleServer.serverHost, "rooms.example");
    EXPECT_EQ(titleServer.serverPort, 7u);
    const std::string excludes = "option --online excludes --host, --join, --computer and --replay";
    const std::string needsCode =
        "option --online needs a CODE of 6 letters and digits (no 0, O, 1 or I), not ";
    // The messages here are std::string because some are joined from needsCode and the quoted
    // code; a plain pointer to such a temporary would dangle once the table is built. ABC10O has
    // the right length but forbidden characters, while ABCDE and ABCDEFG miss the length by one
    // each way. A missing host, as in :24, gets the general HOST or HOST:PORT message, where
    // --join has a shorter one of its own.
    const struct {
        std::vector<const char*> args;
        std::string error;
    } wrong[] = {
        {{"--online", "--host", "--server", "s"}, excludes},
        {{"--join", "box", "--online", "--server", "s"}, excludes},
        {{"--online", "--computer", "--server", "s"}, excludes},
        {{"--online", "--replay", "m.qrp", "--server", "s"}, excludes},
        {{"--online", "ABC10O", "--server", "s"}, needsCode + "\"ABC10O\""},
        {{"--online", "ABCDE", "--server", "s"}, needsCode + "\"ABCDE\""},
        {{"--online", "ABCDEFG", "--server", "s"}, needsCode + "\"ABCDEFG\""},
        {{"--server", "s", "--host"}, "option --server goes with --online or --watch"},
        {{"--join", "box", "--server", "s"}, "option --server goes with --online or --watch"},
        {{"--online", "--server", "s:0"},
         "option --server needs HOST or HOST:PORT with a PORT from 1 to 65535, not \"s:0\""},
        {{"--online", "--server", ":24"},
         "option --server needs HOST or HOST:PORT with a PORT from 1 to 65535, not \":24\""},
        {{"--online", "--server", "[::1]x"},
         "option --server needs HOST or HOST:PORT with a PORT from 1 to 65535, not \"[::1]x\""},
    };
    for (const auto& c : wrong) {
        Options options;
        std::string error;
        EXPECT_FALSE(ParseArgs(c.args, &options, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
    // No server is built in: --online alone says how to get one.
    if (std::string(DEFAULT_SERVER).empty()) {
        Options options;
        std::string error;
        EXPECT_FALSE(ParseArgs({"--online"}, &options, &error));
        EXPECT_EQ(error,
                  "option --online needs a match server: start one with quellor-server and give "
                  "its address with --server HOST[:PORT]");
    }
}

// Watching leaves online false, so code that starts a match must look at watchCode separately. The
// code is turned into capitals as for --online, but here it is required: in --watch --server s the
// second option is not taken as the code, and the code is reported missing.
TEST(OptionsTest, WatchFollowsARoomOnTheServerGivenAndNothingElse) {
    Options options;
    std::string error;
    ASSERT_TRUE(ParseArgs({"--watch", "abc234", "--server", "10.0.0.2:5000"}, &options, &error))
        << error;
    EXPECT_EQ(options.watchCode, "ABC234");
    EXPECT_FALSE(options.online);
    EXPECT_EQ(options.serverHost, "10.0.0.2");
    EXPECT_EQ(options.serverPort, 5000u);
    const std::string excludes =
        "option --watch excludes --online, --host, --join, --computer and --replay";
    // Two of the excluded pairs name no server and still get the exclusion message, so that check
    // must come before any complaint about the server.
    const struct {
        std::vector<const char*> args;
        std::string error;
    } wrong[] = {
        {{"--watch", "ABC234", "--online", "--server", "s"}, excludes},
        {{"--watch", "ABC234", "--host"}, excludes},
        {{"--watch", "ABC234", "--computer", "--server", "s"}, excludes},
        {{"--watch", "ABC234", "--replay", "m.qrp"}, excludes},
        {{"--watch", "ABC10O", "--server", "s"},
         "option --watch needs a CODE of 6 letters and digits (no 0, O, 1 or I), not \"ABC10O\""},
        {{"--watch", "--server", "s"}, "option --watch needs a CODE"},
    };
    for (const auto& c : wrong) {
        Options wrongOptions;
        // error is shared by all rows and still holds the previous message, so Parse has to
        // replace the text, not add to it. The Options object is new each time, because the one
        // above already holds a watch code.
        EXPECT_FALSE(ParseArgs(c.args, &wrongOptions, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

// The usage text must match to the letter, so any option added to it has to be added here. The
// help is searched only for the pieces listed, so a new entry there passes unnoticed until its
// line joins the list.
TEST(OptionsTest, UsageAndHelpListEveryOption) {
    EXPECT_EQ(Options::Usage(),
              "Usage: quellor [--help] [--version] [--record FILE] [--replay FILE]\n"
              "               [--fullscreen] [--window] [--no-sound] [--redraw-limit N]\n"
              "               [--host [PORT]] [--join [HOST[:PORT]]] [--online [CODE]]\n"
              "               [--watch CODE] [--server HOST[:PORT]] [--computer [LEVEL]]\n"
              "Try \"quellor --help\" for more.\n");
    const std::string help = Options::Help();
    // The leading line break and blanks tie each piece to the start of a line, so an option merely
    // mentioned in another one's description does not count. They also fix the column where
    // descriptions begin; the pieces with the deep indent are continuation lines in that same
    // column.
    for (const char* line :
         {"\n  --help             print", "\n  --version          print",
          "\n  --record FILE      play", "\n  --replay FILE      play",
          "\n                     after its last step the picture stays until Escape\n",
          "\n  --fullscreen       start", "\n  --window           start",
          "\n  --no-sound         start", "\n  --redraw-limit N   after",
          "\n  --host [PORT]      wait", "\n  --join [HOST[:PORT]] join",
          "\n                     network\n", "\n  --online [CODE]    play over the internet",
          "\n  --watch CODE       watch the match in the room CODE",
          "\n  --server HOST[:PORT] the match server of --online and --watch",
          "\n  --computer [LEVEL] play alone",
          "\n                     default) or hard. C on the title screen starts it at normal\n"}) {
        EXPECT_NE(help.find(line), std::string::npos) << line;
    }
}

}  // namespace
