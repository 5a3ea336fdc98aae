// Feeds arbitrary bytes to the replay reader as a replay file. Besides
// crashes, hangs and sanitizer reports it stops on a broken promise of the
// reader and of the format:
// - a refusal names the file and a line that exists (or the one after the
//   last), and is one sentence ending in "!";
// - an accepted file begins with the header of format version 1, hands out
//   exactly its step count of inputs, each within the game's keys;
// - an accepted file cut after any whole line is still accepted, with the
//   steps of its first lines only (what a killed recording leaves);
// - the steps written again by the recorder, with the header's name of
//   player 2 if it has one, read back the same.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Replay.h"
#include "ReplayRecorder.h"

namespace {

const char* const NAME = "fuzz.qrp";
// Bounds on the work per input: files with more steps are not walked step
// by step, or not written again (a write per step).
const Uint64 WALK_LIMIT = 200000;
const Uint64 RECORD_LIMIT = 1000;

void Require(bool promise) {
    if (!promise) {
        std::abort();
    }
}

bool StartsWith(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

size_t LineCount(const std::string& text) {
    size_t lines = 0;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines;
}

void CheckRefusal(const std::string& text, const std::string& error) {
    const std::string head = std::string("Replay ") + NAME + ", line ";
    Require(StartsWith(error, head));
    size_t at = head.size();
    size_t line = 0;
    while (at < error.size() && error[at] >= '0' && error[at] <= '9') {
        line = line * 10 + static_cast<size_t>(error[at] - '0');
        ++at;
    }
    Require(line >= 1 && line <= LineCount(text) + 1);
    Require(error.compare(at, 2, ": ") == 0);
    Require(error.back() == '!' && error.find('\n') == std::string::npos);
}

std::vector<Uint16> Walk(Replay& replay) {
    std::vector<Uint16> steps;
    StepInput input;
    while (replay.NextStep(&input)) {
        Require((input.GetBits() & ~StepInput::ALL_BITS) == 0);
        steps.push_back(input.GetBits());
    }
    Require(steps.size() == replay.GetStepCount());
    return steps;
}

void CheckRecordedAgain(const std::vector<Uint16>& steps, const std::string& secondPlayer) {
    const std::string file = "/tmp/replay-fuzzer-" + std::to_string(getpid()) + ".qrp";
    {
        ReplayRecorder recorder;
        std::string error;
        Require(recorder.Open(file, "fuzz", &error));
        Require(secondPlayer.empty() || recorder.SetSecondPlayer(secondPlayer, &error));
        for (Uint16 bits : steps) {
            Require(recorder.Write(StepInput::FromBits(bits), &error));
        }
    }
    Replay again;
    std::string error;
    Require(again.Load(file, &error));
    std::remove(file.c_str());
    Require(again.GetGameVersion() == "fuzz");
    Require(again.GetSecondPlayer() == secondPlayer);
    Require(Walk(again) == steps);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Replay replay;
    std::string error;
    if (!replay.Parse(text, NAME, &error)) {
        CheckRefusal(text, error);
        return 0;
    }
    Require(StartsWith(text, "quellor-replay 1 game "));
    Require(!text.empty() && text.back() == '\n');

    // The file without its last line.
    const size_t lastLineStart = text.rfind('\n', text.size() - 2);
    if (lastLineStart != std::string::npos) {
        Replay shorter;
        Require(shorter.Parse(text.substr(0, lastLineStart + 1), NAME, &error));
        Require(shorter.GetStepCount() <= replay.GetStepCount());
    }

    if (replay.GetStepCount() <= WALK_LIMIT) {
        const std::vector<Uint16> steps = Walk(replay);
        if (steps.size() <= RECORD_LIMIT) {
            CheckRecordedAgain(steps, replay.GetSecondPlayer());
        }
    }
    return 0;
}
