// The two resource lists of data/: every entry is a file that exists, of a
// kind the loader knows, under a short name of its own, and every name the
// splash and game screens ask for is there. Then both lists through the real
// resource manager, from data/ as the working directory, as the game runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ResourceManager.h"
#include "TestSupport.h"

namespace {

const std::string DATA_DIR = std::string(QUELLOR_SOURCE_DIR) + "/data";

struct Entry {
    std::string path;
    std::string kind;
    std::string sizeWord;  // fonts only
};

// Reads a list by the rules of the format: entries begin with a letter, the
// extension is everything after the first dot, a font entry takes the next
// line as its size.
std::map<std::string, Entry> ReadList(const std::string& listName) {
    std::map<std::string, Entry> entries;
    std::ifstream list(DATA_DIR + "/" + listName);
    EXPECT_TRUE(list.is_open()) << listName;
    const std::map<std::string, std::string> kinds = {
        {"bmp", "image"}, {"jpg", "image"}, {"wav", "sound"}, {"ogg", "music"}, {"ttf", "font"}};
    std::string line;
    while (std::getline(list, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || !std::isalpha(static_cast<unsigned char>(line[0]))) {
            continue;
        }
        const size_t dot = line.find('.');
        const auto kind = kinds.find(dot == std::string::npos ? "" : line.substr(dot + 1));
        if (kind == kinds.end()) {
            ADD_FAILURE() << listName << ": unknown resource " << line;
            continue;
        }
        Entry entry = {line, kind->second, ""};
        if (entry.kind == "font") {
            std::getline(list, entry.sizeWord);
        }
        const std::string stem = line.substr(0, line.rfind('.'));
        const std::string name = stem.substr(stem.rfind('/') + 1);
        EXPECT_TRUE(entries.emplace(name, entry).second) << listName << ": two " << name;
    }
    return entries;
}

void ExpectListHolds(const std::string& listName,
                     const std::map<std::string, std::string>& wanted) {
    const std::map<std::string, Entry> entries = ReadList(listName);
    const std::set<std::string> sizes = {"Tiny", "Small", "Medium", "Big", "Huge"};
    for (const auto& [name, entry] : entries) {
        EXPECT_TRUE(std::ifstream(DATA_DIR + "/" + entry.path).good())
            << listName << ": missing file " << entry.path;
        if (entry.kind == "font") {
            EXPECT_EQ(sizes.count(entry.sizeWord), 1u)
                << listName << ": size line '" << entry.sizeWord << "'";
        }
    }
    for (const auto& [name, kind] : wanted) {
        const auto found = entries.find(name);
        ASSERT_NE(found, entries.end()) << listName << " lacks " << name;
        EXPECT_EQ(found->second.kind, kind) << listName << ": " << name;
    }
}

std::map<std::string, std::string> GameNames() {
    std::map<std::string, std::string> names = {{"background", "image"}, {"bullet", "image"},
                                                {"shooting", "sound"},   {"explosion", "sound"},
                                                {"music", "music"},      {"font", "font"}};
    for (const char* player : {"1", "2"}) {
        for (const char* damage : {"0", "1", "2", "3"}) {
            names[std::string("p") + player + "hurt" + damage] = "image";
        }
    }
    return names;
}

TEST(ResourceListsTest, SplashListNamesItsPictureAndFont) {
    ExpectListHolds("splashFilenames.txt", {{"splash", "image"}, {"font", "font"}});
}

TEST(ResourceListsTest, GameListNamesEverythingTheGameAsksFor) {
    ExpectListHolds("gameFilenames.txt", GameNames());
}

// Runs the test body from data/, the game's working directory, and goes back after.
class FromDataDir : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
        ASSERT_EQ(chdir(DATA_DIR.c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(previous), 0); }

private:
    char previous[4096] = {};
};

TEST_F(FromDataDir, BothListsLoadThroughTheResourceManager) {
    test::ScopedFramework fw(test::SmallSettings(false));
    {
        ResourceManager splash("splashFilenames.txt");
        EXPECT_NE(splash.GetImage("splash"), nullptr);
        EXPECT_NE(splash.GetFont("font"), nullptr);
    }
    ResourceManager game("gameFilenames.txt");
    for (const auto& [name, kind] : GameNames()) {
        if (kind == "image") {
            EXPECT_NE(game.GetImage(name), nullptr) << name;
        } else if (kind == "sound") {
            EXPECT_NE(game.GetSound(name), nullptr) << name;
        } else if (kind == "music") {
            EXPECT_NE(game.GetMusic(name), nullptr) << name;
        } else {
            EXPECT_NE(game.GetFont(name), nullptr) << name;
        }
    }
    EXPECT_EQ(fw.log().Text().find("Warning: "), std::string::npos) << fw.log().Text();
}

}  // namespace
