/*
 * Runs byte strings through ResourceList and checks which lines come back as entries, and with
 * what kind, extension, short name and font size. ReadAll drains a list built on an in-memory
 * stream, and PathsOf reduces the result to paths where only the choice and order of lines matter.
 * ShortNameOf and SizeOf are also called directly, without a stream. ResourceNames is tested apart
 * from the list, with hand-made entries.
 */
#include "ResourceList.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The stream and the list live only inside this call; the entries are returned as copies. Next
// refills the same entry until it returns false, so input without entries gives an empty vector.
std::vector<ResourceEntry> ReadAll(const std::string& bytes) {
    std::istringstream in(bytes);
    ResourceList list(in);
    std::vector<ResourceEntry> entries;
    ResourceEntry entry;
    while (list.Next(&entry)) {
        entries.push_back(entry);
    }
    return entries;
}

std::vector<std::string> PathsOf(const std::vector<ResourceEntry>& entries) {
    std::vector<std::string> paths;
    for (const ResourceEntry& entry : entries) {
        paths.push_back(entry.path);
    }
    return paths;
}

// The extension starts after the first dot of the whole line, while the short name is cut at the
// last dot and then stripped of its directory. So gfx/a.b.bmp has extension b.bmp but name a.b.
// The order shows in x.bmp/y: cutting first gives x, whereas stripping the directory first would
// give y.
TEST(ResourceListTest, EntryLinesAreClassifiedAndNamed) {
    const struct {
        const char* line;
        int kind;
        const char* extension;
        const char* shortName;
    } cases[] = {
        {"gfx/p1hurt0.bmp", ResourceKind::IMAGE, "bmp", "p1hurt0"},
        {"menu.jpg", ResourceKind::IMAGE, "jpg", "menu"},
        {"sfx/shot.wav", ResourceKind::SOUND, "wav", "shot"},
        {"music/a/theme.ogg", ResourceKind::MUSIC, "ogg", "theme"},
        {"fonts/font.ttf", ResourceKind::FONT, "ttf", "font"},
        {"gfx/a.b.bmp", ResourceKind::UNKNOWN, "b.bmp", "a.b"},
        {"gfx.old/x.bmp", ResourceKind::UNKNOWN, "old/x.bmp", "x"},
        {"logo.BMP", ResourceKind::UNKNOWN, "BMP", "logo"},
        {"readme", ResourceKind::UNKNOWN, "", "readme"},
        {"a.bmp ", ResourceKind::UNKNOWN, "bmp ", "a"},
        {"win\\dir\\x.wav", ResourceKind::SOUND, "wav", "win\\dir\\x"},
        {"gfx/.bmp", ResourceKind::IMAGE, "bmp", ""},
        {"x.bmp/y", ResourceKind::UNKNOWN, "bmp/y", "x"},
    };
    for (const auto& c : cases) {
        const std::vector<ResourceEntry> entries = ReadAll(c.line);
        ASSERT_EQ(entries.size(), 1u) << c.line;
        EXPECT_EQ(entries[0].path, c.line);
        EXPECT_EQ(entries[0].kind, c.kind) << c.line;
        EXPECT_EQ(entries[0].extension, c.extension) << c.line;
        EXPECT_EQ(entries[0].shortName, c.shortName) << c.line;
    }
    // A leading dot is not where the name is cut (such a line is no entry,
    // but the rule stands on its own).
    EXPECT_EQ(ResourceList::ShortNameOf(".hidden"), ".hidden");
    EXPECT_EQ(ResourceList::ShortNameOf("a.b.c"), "a.b");
}

TEST(ResourceListTest, OnlyLinesBeginningWithAnAsciiLetterAreEntries) {
    // The piece with the NUL needs its explicit length of 7: a plain C string would end before its
    // first character.
    const std::string bytes =
        std::string("# comment\n\n 1.bmp\n\tt.bmp\n9.bmp\n/abs.bmp\n.x.bmp\n") +
        "\xC3\xA9t\xC3\xA9.bmp\n\xFFz.bmp\n" + std::string("\0n.bmp\n", 7) +
        "\r\nZ.bmp\na.wav\n-\n";
    EXPECT_EQ(PathsOf(ReadAll(bytes)), (std::vector<std::string>{"Z.bmp", "a.wav"}));
}

TEST(ResourceListTest, LineEnds) {
    // CRLF and a CR at the very end are line ends; a lone CR inside a line is
    // an ordinary character; the last line needs no line feed.
    EXPECT_EQ(PathsOf(ReadAll("a.bmp\r\nb.wav\rc.ogg\nd.jpg\r")),
              (std::vector<std::string>{"a.bmp", "b.wav\rc.ogg", "d.jpg"}));
    EXPECT_EQ(PathsOf(ReadAll("a.bmp\r\r\n")), (std::vector<std::string>{"a.bmp\r"}));
    EXPECT_EQ(PathsOf(ReadAll("last.bmp")), (std::vector<std::string>{"last.bmp"}));
    EXPECT_TRUE(ReadAll("").empty());
    EXPECT_TRUE(ReadAll(std::string(100000, '\n')).empty());
    // Without a line feed this is one line, which still begins with a CR once its last one is
    // dropped, so it is no entry.
    EXPECT_TRUE(ReadAll(std::string(5000, '\r')).empty());
}

TEST(ResourceListTest, LongLinesAreReadWholeAndTheNextLineIsIntact) {
    const std::string longEntry = "d/" + std::string(9991, 'x') + ".bmp";
    ASSERT_EQ(longEntry.size(), 9997u);
    const std::string longNoise = "#" + std::string(10000, 'y');
    const std::vector<ResourceEntry> entries =
        ReadAll(longNoise + "\n" + longEntry + "\r\nnext.wav\n" + std::string(10000, 'z'));
    // If the rest of the skipped noise line came back as a line of its own, its y characters would
    // make a fourth entry.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].path, longEntry);
    EXPECT_EQ(entries[0].shortName, std::string(9991, 'x'));
    EXPECT_EQ(entries[1].path, "next.wav");
    EXPECT_EQ(entries[2].path.size(), 10000u);
}

TEST(ResourceListTest, NulBytesStayInTheLine) {
    const std::string line("a\0b.bmp", 7);
    const std::vector<ResourceEntry> entries = ReadAll(line + "\nc.bmp");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].path, line);
    EXPECT_EQ(entries[0].shortName, std::string("a\0b", 3));
    EXPECT_EQ(entries[1].path, "c.bmp");
}

TEST(ResourceListTest, SizeWordsSelectPointSizesExactly) {
    const struct {
        const char* word;
        int points;
    } cases[] = {
        {"Tiny", 5}, {"Small", 9}, {"Medium", 14}, {"Big", 20},    {"Huge", 40},
        {"big", 33}, {"Big ", 33}, {"", 33},       {"Huge\r", 33},
    };
    for (const auto& c : cases) {
        // 33 is none of the five sizes, so getting it back shows that the word was not matched.
        // Huge with a CR is such a word, so the line end must be gone before SizeOf is called.
        EXPECT_EQ(ResourceList::SizeOf(c.word, 33), c.points) << c.word;
    }
}

TEST(ResourceListTest, FontEntryConsumesItsSizeLine) {
    // The size line is read whatever it begins with: an entry-like size line
    // is no entry, and an empty one is still the size line.
    const std::vector<ResourceEntry> entries =
        ReadAll("f1.ttf\nOdd\nf2.ttf\nBig\r\nf3.ttf\nhuge.bmp\nf4.ttf\n\nafter.bmp\nf5.ttf");
    EXPECT_EQ(PathsOf(entries), (std::vector<std::string>{"f1.ttf", "f2.ttf", "f3.ttf", "f4.ttf",
                                                          "after.bmp", "f5.ttf"}));
    // Odd gives 14 and Big gives 20; huge.bmp, the empty line and the missing line after f5.ttf
    // each leave the size at 20.
    std::vector<int> sizes;
    for (const ResourceEntry& entry : entries) {
        if (entry.kind == ResourceKind::FONT) {
            sizes.push_back(entry.fontSize);
        }
    }
    // First unknown size: Medium; afterwards the size in force stays.
    EXPECT_EQ(sizes, (std::vector<int>{14, 20, 20, 20, 20}));
}

TEST(ResourceListTest, NamesHoldingObjectsAreTakenAcrossKinds) {
    ResourceNames names;
    const ResourceEntry image = {"gfx/x.bmp", ResourceKind::IMAGE, "bmp", "x", 0};
    const ResourceEntry sound = {"sfx/x.wav", ResourceKind::SOUND, "wav", "x", 0};
    const ResourceEntry upper = {"gfx/X.bmp", ResourceKind::IMAGE, "bmp", "X", 0};
    const ResourceEntry unknown = {"gfx/x.png", ResourceKind::UNKNOWN, "png", "x", 0};

    // Check only asks and records nothing; Add is what takes the name.
    EXPECT_EQ(names.Check(sound), ResourceNames::LOAD);
    // A sound that loaded as null claims nothing: the same name loads again.
    EXPECT_EQ(names.Check(sound), ResourceNames::LOAD);
    names.Add(image.shortName);
    EXPECT_EQ(names.Check(sound), ResourceNames::DUPLICATE_NAME);
    EXPECT_EQ(names.Check(image), ResourceNames::DUPLICATE_NAME);
    // Names are compared with case, so X is free while x is taken.
    EXPECT_EQ(names.Check(upper), ResourceNames::LOAD);
    // The extension is judged before the name.
    EXPECT_EQ(names.Check(unknown), ResourceNames::UNKNOWN_RESOURCE);
}

}  // namespace
