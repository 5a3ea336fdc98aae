#include "Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parses the arguments after the program's name.
bool ParseArgs(std::vector<const char*> args, Options* options, std::string* error) {
    args.insert(args.begin(), "quellor");
    return options->Parse(static_cast<int>(args.size()), args.data(), error);
}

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
        ASSERT_TRUE(ParseArgs(c.args, &options, &error)) << error;
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.version, c.version);
        EXPECT_EQ(options.recordFile, c.record);
        EXPECT_EQ(options.replayFile, c.replay);
    }
}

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
    };
    for (const auto& c : cases) {
        Options options;
        std::string error;
        EXPECT_FALSE(ParseArgs(c.args, &options, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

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
        options.recordFile = c.given;
        options.replayFile = c.given;
        options.ResolveFilesFrom(c.startDir);
        EXPECT_EQ(options.recordFile, c.resolved) << c.startDir;
        EXPECT_EQ(options.replayFile, c.resolved) << c.startDir;
    }
}

TEST(OptionsTest, UsageAndHelpListEveryOption) {
    EXPECT_EQ(Options::Usage(),
              "Usage: quellor [--help] [--version] [--record FILE] [--replay FILE]\n"
              "Try \"quellor --help\" for more.\n");
    const std::string help = Options::Help();
    for (const char* line : {"\n  --help          print", "\n  --version       print",
                             "\n  --record FILE   play", "\n  --replay FILE   play",
                             "\n                  after its last step the picture stays until "
                             "Escape\n"}) {
        EXPECT_NE(help.find(line), std::string::npos) << line;
    }
}

}  // namespace
