/*
 * Turns a replay's text into runs of equal steps and hands them out one step at a time. Load reads
 * the file and gives its contents to Parse, which clears the earlier state, sends the first line
 * to ParseHeader and each later one to ParseRun, and stops at the first problem. NextStep then
 * walks the runs with nextRun and usedOfRun. Runs read before a problem stay in place, so step
 * only after Load or Parse has returned true.
 */
#include "Replay.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Five digits reach exactly ReplayFormat::MAX_RUN, 99999, so ParseRun needs no upper check on a
// count.
const size_t MAX_COUNT_DIGITS = 5;
const size_t INPUT_DIGITS = 3;
const size_t MAX_VERSION_LENGTH = 32;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (IsDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads 1 to maxDigits decimal digits at text[*at] into value, moving *at on.
bool ReadNumber(const std::string& text, size_t* at, size_t maxDigits, Uint32* value) {
    size_t digits = 0;
    Uint32 number = 0;
    while (*at < text.size() && IsDigit(text[*at]) && digits < maxDigits) {
        // Cannot overflow for the callers here: they allow at most 9 digits, and 999999999 fits in
        // 32 bits.
        number = number * 10 + static_cast<Uint32>(text[*at] - '0');
        ++*at;
        ++digits;
    }
    *value = number;
    // A digit left over means the number is too long: with 5 allowed, "123456" stops at the '6'
    // and fails instead of passing as 12345. value and at have changed even then.
    return digits > 0 && (*at == text.size() || !IsDigit(text[*at]));
}

bool ReadWord(const std::string& text, size_t* at, const char* word) {
    const size_t length = std::strlen(word);
    // *at may equal the text's size, which simply does not match, but must not exceed it, or
    // compare throws. On a mismatch *at stays where it was.
    if (text.compare(*at, length, word) != 0) {
        return false;
    }
    *at += length;
    return true;
}

// A space is not accepted, which is what ends the version where the player 2 field begins.
bool IsVersionChar(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' ||
           c == '+' || c == '~';
}

}  // namespace

bool ReplayFormat::IsPlayerName(const std::string& name) {
    if (name.empty() || name.size() > ReplayFormat::MAX_PLAYER_LENGTH) {
        return false;
    }
    for (char c : name) {
        if (!IsDigit(c) && !(c >= 'a' && c <= 'z') && c != '-') {
            return false;
        }
    }
    return true;
}

namespace {

std::string LineMessage(const std::string& fileName, size_t line, const std::string& problem) {
    return "Replay " + fileName + ", line " + std::to_string(line) + ": " + problem + "!";
}

}  // namespace

Replay::Replay() : stepCount(0), nextRun(0), usedOfRun(0) {}

bool Replay::Load(const std::string& fileName, std::string* error) {
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (file == nullptr) {
        *error = "Can't read replay " + fileName + ": " + std::strerror(errno) + "!";
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        text.append(buffer, got);
    }
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    const bool failed = std::ferror(file) != 0;
    // Saved before fclose, which may change errno.
    const int readError = errno;
    std::fclose(file);
    if (failed) {
        *error = "Can't read replay " + fileName + ": " + std::strerror(readError) + "!";
        return false;
    }
    return Parse(text, fileName, error);
}

bool Replay::Parse(const std::string& text, const std::string& fileName, std::string* error) {
    this->fileName = fileName;
    gameVersion.clear();
    secondPlayer.clear();
    runs.clear();
    stepCount = 0;
    nextRun = 0;
    usedOfRun = 0;

    size_t lineNumber = 0;
    size_t start = 0;
    std::string problem;
    // The header is required: a file without a first line is no replay.
    while (start < text.size() || lineNumber == 0) {
        ++lineNumber;
        const size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Tested before the missing line feed, so a file of another kind is reported as such and
        // not as cut. Empty text ends here too, as one empty line without the name.
        if (lineNumber == 1 && line.compare(0, std::strlen(ReplayFormat::NAME) + 1,
                                            std::string(ReplayFormat::NAME) + " ") != 0) {
            *error = LineMessage(fileName, lineNumber, "not a Quellor replay");
            return false;
        }
        // The recorder writes every line whole, so a missing line feed means
        // that the file was cut, whatever the rest of the line looks like.
        if (end == std::string::npos) {
            *error = LineMessage(fileName, lineNumber, "the file ends in the middle of this line");
            return false;
        }
        const bool parsed =
            lineNumber == 1 ? ParseHeader(line, &problem) : ParseRun(line, &problem);
        if (!parsed) {
            *error = LineMessage(fileName, lineNumber, problem);
            return false;
        }
        // After the last line feed this equals the text's size and ends the loop, so a header
        // alone is a valid replay of 0 steps.
        start = end + 1;
    }
    return true;
}

bool Replay::ParseHeader(const std::string& line, std::string* problem) {
    // Parse has already matched the name and the space after it, so reading starts at the format
    // version.
    size_t at = std::strlen(ReplayFormat::NAME) + 1;
    const size_t formatStart = at;
    Uint32 format = 0;
    // Written as the recorder writes it: no sign, no leading zero.
    if (!ReadNumber(line, &at, 9, &format) || (line[formatStart] == '0' && at > formatStart + 1)) {
        *problem = "damaged header, bad format version";
        return false;
    }
    // Checked before the rest: another version may well have another header.
    if (format != static_cast<Uint32>(ReplayFormat::VERSION)) {
        *problem = "replay format version " + std::to_string(format) +
                   ", but this game plays only version " + std::to_string(ReplayFormat::VERSION);
        return false;
    }
    if (!ReadWord(line, &at, " game ")) {
        *problem = "damaged header, no game version";
        return false;
    }
    const size_t versionStart = at;
    while (at < line.size() && IsVersionChar(line[at])) {
        ++at;
    }
    const size_t length = at - versionStart;
    // Kept because ReadWord below moves at past the field's name; it also tells whether that field
    // was there at all.
    const size_t versionEnd = at;
    if (length == 0 || length > MAX_VERSION_LENGTH ||
        (at != line.size() && !ReadWord(line, &at, ReplayFormat::SECOND_PLAYER_FIELD))) {
        *problem = "damaged header, bad game version";
        return false;
    }
    gameVersion = line.substr(versionStart, versionEnd - versionStart);
    if (versionEnd == line.size()) {
        return true;
    }
    // Takes the whole rest of the line, so anything after the name fails as well, a space not
    // being allowed in it.
    if (!ReplayFormat::IsPlayerName(line.substr(at))) {
        *problem = "damaged header, bad name of player 2";
        return false;
    }
    secondPlayer = line.substr(at);
    return true;
}

bool Replay::ParseRun(const std::string& line, std::string* problem) {
    size_t at = 0;
    Uint32 count = 0;
    // For "00025 011" the count is 25, at stops at 6 after the space, and 9 - 6 leaves exactly the
    // 3 input digits. Leading zeros are fine here, unlike in the header.
    const bool shaped = ReadNumber(line, &at, MAX_COUNT_DIGITS, &count) &&
                        ReadWord(line, &at, " ") && line.size() - at == INPUT_DIGITS;
    int bits = 0;
    // Runs only for a well-shaped line, so the index stays inside it. "011" gives 0, 1, then 1 *
    // 16 + 1 = 17; a character that is no hex digit leaves -1.
    for (size_t i = 0; shaped && i < INPUT_DIGITS; ++i) {
        const int digit = HexValue(line[at + i]);
        if (digit < 0) {
            bits = -1;
            break;
        }
        bits = bits * 16 + digit;
    }
    if (!shaped || bits < 0) {
        *problem = "damaged step line, expected a step count and an input such as \"00025 011\"";
        return false;
    }
    // NextStep hands out a run's input before it compares the count, so it relies on every run
    // having at least one step.
    if (count < 1) {
        *problem = "a run of 0 steps";
        return false;
    }
    if ((bits & ~StepInput::ALL_BITS) != 0) {
        *problem = "input " + line.substr(at) + " holds keys the game does not have";
        return false;
    }
    runs.push_back(Run{count, StepInput::FromBits(static_cast<Uint16>(bits))});
    stepCount += count;
    return true;
}

const std::string& Replay::GetFileName() const {
    return fileName;
}

const std::string& Replay::GetGameVersion() const {
    return gameVersion;
}

const std::string& Replay::GetSecondPlayer() const {
    return secondPlayer;
}

Uint64 Replay::GetStepCount() const {
    return stepCount;
}

bool Replay::NextStep(StepInput* input) {
    if (nextRun == runs.size()) {
        return false;
    }
    *input = runs[nextRun].input;
    // Moves on as soon as a run is used up, so nextRun is either a run with steps left or the end.
    // Runs of 2 and 1 steps give the first input twice, the second once, then false with input
    // untouched.
    if (++usedOfRun == runs[nextRun].count) {
        ++nextRun;
        usedOfRun = 0;
    }
    return true;
}
