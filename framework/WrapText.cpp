/*
 * Splits the text at newlines and wraps each paragraph by itself: FittingEnd finds how far a line
 * can reach, then WrapParagraph moves the cut back to a blank and trims. An empty paragraph gives
 * an empty line, so empty text yields one.
 */
#include "WrapText.h"

namespace {

// Index one past the last character of paragraph[start..] that still fits,
// never less than start + 1.
size_t FittingEnd(const std::string& paragraph, size_t start, int maxWidth,
                  const TextMeasure& measure) {
    // The first character is taken unmeasured, so the wrapping moves on even at width 0.
    size_t end = start + 1;
    while (end < paragraph.size() &&
           measure(paragraph.substr(start, end + 1 - start)) <= maxWidth) {
        ++end;
    }
    return end;
}

void WrapParagraph(const std::string& paragraph, int maxWidth, const TextMeasure& measure,
                   std::vector<std::string>& lines) {
    size_t start = 0;
    do {
        size_t end = FittingEnd(paragraph, start, maxWidth, measure);
        size_t next = end;
        // With one unit per character and width 4, "ab cd" first reaches index 4, inside "cd"; the
        // blank at 2 becomes the cut, giving "ab" and "cd".
        if (end < paragraph.size() && paragraph[end] != ' ') {
            // The cut falls inside a word: go back to the last blank, if any.
            const size_t blank = paragraph.rfind(' ', end - 1);
            if (blank != std::string::npos && blank > start) {
                end = blank;
                next = blank;
            }
        }
        while (end > start && paragraph[end - 1] == ' ') {
            --end;
        }
        lines.push_back(paragraph.substr(start, end - start));
        start = next;
        while (start < paragraph.size() && paragraph[start] == ' ') {
            ++start;
        }
    } while (start < paragraph.size());
}

}  // namespace

std::vector<std::string> WrapText(const std::string& text, int maxWidth,
                                  const TextMeasure& measure) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t newline = text.find('\n', start);
        // Without a further newline the count is still huge, and substr stops at the end of the
        // text.
        const std::string paragraph = text.substr(start, newline - start);
        if (paragraph.empty()) {
            lines.push_back("");
        } else {
            WrapParagraph(paragraph, maxWidth, measure, lines);
        }
        if (newline == std::string::npos) {
            return lines;
        }
        start = newline + 1;
    }
}
