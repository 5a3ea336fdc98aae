// Word wrapping of messages (the error box, the network match's notices).
#include "WrapText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Every character 10 units wide.
int Monospace(const std::string& text) {
    return static_cast<int>(text.size()) * 10;
}

TEST(WrapTextTest, BreaksAtBlanksWordsAndLineBreaks) {
    struct Case {
        const char* name;
        const char* text;
        int width;
        Lines want;
    };
    // Widths are in Monospace's units, so 35 holds three characters: "abc" takes 30 and "abcd"
    // would take 40. In "ab cdefghij" at 40 the piece "ab c" would fit, yet the long word starts
    // on its own line and is only then cut into "cdef" and "ghij".
    const Case cases[] = {
        {"fits", "short text", 100, {"short text"}},
        {"exact fit", "abcde", 50, {"abcde"}},
        {"empty", "", 100, {""}},
        {"at blanks", "aaa bbb ccc", 70, {"aaa bbb", "ccc"}},
        {"cut right at a blank", "aaa bbb", 30, {"aaa", "bbb"}},
        {"blank runs dropped at breaks", "aaa    bbb", 50, {"aaa", "bbb"}},
        {"word too long alone", "abcdefghij", 35, {"abc", "def", "ghi", "j"}},
        {"long word after a short one", "ab cdefghij", 40, {"ab", "cdef", "ghij"}},
        {"narrower than a character", "abc", 5, {"a", "b", "c"}},
        {"line breaks kept", "a\n\nb c", 100, {"a", "", "b c"}},
        {"trailing line break", "a\n", 100, {"a", ""}},
        {"indent kept", "  a", 100, {"  a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WrapText(c.text, c.width, Monospace), c.want);
    }
}

TEST(WrapTextTest, LongMessageKeepsEveryWordWithinTheWidth) {
    std::string text;
    std::vector<std::string> words;
    for (int i = 0; text.size() < 259; ++i) {
        words.push_back("word" + std::to_string(i * 37));
        text += words.back() + " ";
    }
    const Lines lines = WrapText(text, 200, Monospace);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LE(Monospace(line), 200) << line;
        joined += line + " ";
    }
    // Each line gets back the one blank dropped at its break, so equality shows that no word was
    // lost, split or reordered, and that the text's trailing blank adds no line.
    EXPECT_EQ(joined, text);
    // At most 20 characters fit a line, so 259 or more need at least 13 lines.
    EXPECT_GT(lines.size(), 10u);
}

}  // namespace
