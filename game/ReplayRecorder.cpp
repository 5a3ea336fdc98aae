/*
 * Stores step inputs as run-length encoded text, with one file held open whose last line is the
 * current run. WriteHeader, reached through Open or SetSecondPlayer, leaves runStart just past the
 * header; Write then lengthens the run or begins another, and rewrites the line at runStart. A
 * failed open or write goes through Fail, which sets a flag that makes Write and SetSecondPlayer
 * refuse from then on.
 */
#include "ReplayRecorder.h"

#include <cerrno>
#include <cstring>

#include "Replay.h"

namespace {
// "00025 011\n": the count zero-padded to a fixed width, so that a run's line
// keeps its length while it grows.
const long RUN_LINE_LENGTH = 10;
}  // namespace

ReplayRecorder::ReplayRecorder()
    : file(nullptr), failed(false), runStart(0), runCount(0), stepCount(0) {}

ReplayRecorder::~ReplayRecorder() {
    if (file != nullptr) {
        std::fclose(file);
    }
}

bool ReplayRecorder::Open(const std::string& fileName, const std::string& gameVersion,
                          std::string* error) {
    this->fileName = fileName;
    this->gameVersion = gameVersion;
    return WriteHeader(error);
}

bool ReplayRecorder::SetSecondPlayer(const std::string& name, std::string* error) {
    if (!ReplayFormat::IsPlayerName(name)) {
        *error = "Can't name player 2 \"" + name + "\" in replay " + fileName + "!";
        return false;
    }
    // Naming the player rewrites the header through a truncating open, which would erase steps
    // already stored.
    if (stepCount > 0 || runCount > 0) {
        *error = "Can't name player 2 in replay " + fileName + " after its first step!";
        return false;
    }
    if (failed) {
        *error = failure;
        return false;
    }
    secondPlayer = name;
    return WriteHeader(error);
}

// Creates the file anew (replacing one of that name) with the header alone.
bool ReplayRecorder::WriteHeader(std::string* error) {
    if (file != nullptr) {
        std::fclose(file);
        file = nullptr;
    }
    file = std::fopen(fileName.c_str(), "wb");
    if (file == nullptr) {
        return Fail(error);
    }
    const std::string field =
        secondPlayer.empty() ? "" : ReplayFormat::SECOND_PLAYER_FIELD + secondPlayer;
    if (std::fprintf(file, "%s %d game %s%s\n", ReplayFormat::NAME, ReplayFormat::VERSION,
                     gameVersion.c_str(), field.c_str()) < 0 ||
        std::fflush(file) != 0 || (runStart = std::ftell(file)) < 0) {
        return Fail(error);
    }
    return true;
}

bool ReplayRecorder::Write(const StepInput& input, std::string* error) {
    if (failed || file == nullptr) {
        *error = failure;
        return false;
    }
    // Three equal steps put counts 00001, 00002 and 00003 at the same offset in turn. A different
    // input, or a run that has reached MAX_RUN, starts a new line at count 1.
    if (runCount > 0 && input == runInput && runCount < ReplayFormat::MAX_RUN) {
        ++runCount;
    } else {
        // Before the first step runStart already marks the place of the first line, so only a
        // finished run moves it on.
        if (runCount > 0) {
            runStart += RUN_LINE_LENGTH;
        }
        runCount = 1;
        runInput = input;
    }
    char line[32];
    const int length =
        std::snprintf(line, sizeof(line), "%05u %03x\n", static_cast<unsigned>(runCount),
                      static_cast<unsigned>(input.GetBits()));
    // The length test comes before the write: a line of another length would break the fixed
    // spacing by which runStart finds the next line.
    if (length != RUN_LINE_LENGTH || std::fseek(file, runStart, SEEK_SET) != 0 ||
        std::fwrite(line, 1, RUN_LINE_LENGTH, file) != static_cast<size_t>(RUN_LINE_LENGTH) ||
        std::fflush(file) != 0) {
        return Fail(error);
    }
    ++stepCount;
    return true;
}

// Keeps the first failure's text in failure, so that later calls report the original cause.
bool ReplayRecorder::Fail(std::string* error) {
    failed = true;
    failure = "Can't write replay " + fileName + ": " + std::strerror(errno) + "!";
    *error = failure;
    return false;
}

const std::string& ReplayRecorder::GetFileName() const {
    return fileName;
}

Uint64 ReplayRecorder::GetStepCount() const {
    return stepCount;
}
