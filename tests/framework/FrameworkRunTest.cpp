// The main loop: the order of a state's calls, the end of a state by done,
// by a quit event or by a quit signal, new key presses, the frame timing, the frame-rate count
// and the noRedraw switch. Time comes from a FakeClock that only the states'
// Draw moves, so every frame of the draw loop is accounted for.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Framework.h"
#include "State.h"
#include "SystemCalls.h"
#include "TestSupport.h"
#include "platform/QuitSignal.h"

namespace {

using Journal = std::vector<std::string>;

// A state that writes each call into a journal and does what the test asks.
class ScriptedState : public State {
public:
    ScriptedState(std::string name, Journal* journal, test::FakeClock* clock)
        : name(std::move(name)), journal(journal), clock(clock) {}
    ~ScriptedState() override { Note("destroyed"); }

    void Init() override {
        Note("Init");
        Call(onInit);
    }
    void Quit() override {
        Note("Quit");
        Call(onQuit);
    }
    void Input() override {
        ++inputs;
        Note("Input");
        Call(onInput);
        if (inputs >= frames) {
            SetDone(true);
        }
    }
    void Update() override {
        Note("Update");
        Call(onUpdate);
    }
    void Draw() override {
        ++draws;
        Note("Draw");
        Call(onDraw);
        clock->Advance(drawMs);
    }

    // The state sets done in the Input of this frame.
    int frames = 1;
    // How long one Draw takes on the fake clock.
    Uint32 drawMs = 10;
    int inputs = 0;
    int draws = 0;
    std::function<void()> onInit, onQuit, onInput, onUpdate, onDraw;

private:
    void Note(const std::string& call) { journal->push_back(name + ":" + call); }
    static void Call(const std::function<void()>& hook) {
        if (hook) {
            hook();
        }
    }

    std::string name;
    Journal* journal;
    test::FakeClock* clock;
};

// The journal with each run of consecutive Draws folded into one "Draw*".
Journal Folded(const Journal& journal) {
    Journal folded;
    for (const std::string& entry : journal) {
        const bool draw = entry.size() > 5 && entry.compare(entry.size() - 5, 5, ":Draw") == 0;
        if (draw && !folded.empty() && folded.back() == entry + "*") {
            continue;
        }
        folded.push_back(draw ? entry + "*" : entry);
    }
    return folded;
}

class FrameworkRunTest : public ::testing::Test {
protected:
    void SetUp() override { test::ReleaseAllKeys(); }
    void TearDown() override { test::ReleaseAllKeys(); }

    Framework* Fw() const { return instance->get(); }

    ScriptedState* Add(const std::string& name, int frames = 1) {
        ScriptedState* state = new ScriptedState(name, &journal, &clock);
        state->frames = frames;
        Fw()->AddState(state);
        return state;
    }

    // The states write to the journal until the framework destroys them.
    Journal journal;
    test::FakeClock clock;
    std::unique_ptr<test::ScopedFramework> instance = std::make_unique<test::ScopedFramework>();
};

TEST_F(FrameworkRunTest, WithoutStatesReturnsAtOnce) {
    Fw()->Run();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(Fw()->GetFps(), 0);
}

TEST_F(FrameworkRunTest, RunsEachStateInOrderUntilItIsDone) {
    Add("a", 1);
    Add("b", 2);
    Fw()->Run();
    // Done set in Input still gets that frame's Update and Draw, then Quit
    // without another Input.
    EXPECT_EQ(Folded(journal),
              (Journal{"a:Init", "a:Input", "a:Update", "a:Draw*", "a:Quit", "b:Init", "b:Input",
                       "b:Update", "b:Draw*", "b:Input", "b:Update", "b:Draw*", "b:Quit"}));

    // The framework keeps finished states and destroys them, in order, with itself.
    journal.clear();
    instance.reset();
    EXPECT_EQ(journal, (Journal{"a:destroyed", "b:destroyed"}));
}

TEST_F(FrameworkRunTest, DoneSetInInitIsCleared) {
    ScriptedState* state = Add("a", 1);
    state->onInit = [state] { state->SetDone(true); };
    Fw()->Run();
    EXPECT_EQ(Folded(journal), (Journal{"a:Init", "a:Input", "a:Update", "a:Draw*", "a:Quit"}));
}

TEST_F(FrameworkRunTest, QuitEventEndsOnlyTheRunningState) {
    ScriptedState* first = Add("a", 5);
    Add("b", 5);
    Add("c", 1);
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_Event other = {};
    other.type = SDL_USEREVENT;
    ASSERT_EQ(SDL_PushEvent(&quit), 0);
    ASSERT_EQ(SDL_PushEvent(&other), 0);
    ASSERT_EQ(SDL_PushEvent(&quit), 0);
    int queuedAfterFirstQuit = -1;
    first->onQuit = [&queuedAfterFirstQuit] {
        SDL_Event peeked[4];
        queuedAfterFirstQuit = SDL_PeepEvents(peeked, 4, SDL_PEEKEVENT, SDL_ALLEVENTS);
    };

    Fw()->Run();
    // A frame that reads the quit event gets no Input, Update or Draw.
    EXPECT_EQ(Folded(journal), (Journal{"a:Init", "a:Quit", "b:Init", "b:Quit", "c:Init", "c:Input",
                                        "c:Update", "c:Draw*", "c:Quit"}));
    EXPECT_EQ(queuedAfterFirstQuit, 2);
}

// Unlike a window close, a quit signal ends the whole run: the running state
// finishes its frame and gets its Quit, and no later state starts.
class QuitSignalRunTest : public FrameworkRunTest,
                          public ::testing::WithParamInterface<test::QuitSignal> {
protected:
    void SetUp() override {
        if (!test::HasQuitSignals()) {
            // Windows' console events reach every program on the console.
            GTEST_SKIP() << "this system has no POSIX quit signals to raise";
        }
        FrameworkRunTest::SetUp();
    }
    void TearDown() override {
        Platform::ClearQuitRequest();
        FrameworkRunTest::TearDown();
    }
};

TEST_P(QuitSignalRunTest, EndsTheRunningStateAndTheRun) {
    ScriptedState* first = Add("a", 5);
    Add("b", 1);
    first->onInput = [first] {
        if (first->inputs == 2) {
            test::RaiseQuitSignal(GetParam());
        }
    };
    Fw()->Run();
    EXPECT_EQ(Folded(journal), (Journal{"a:Init", "a:Input", "a:Update", "a:Draw*", "a:Input",
                                        "a:Update", "a:Draw*", "a:Quit"}));
    // Not turned into a window close either.
    SDL_Event event;
    EXPECT_EQ(SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_QUITMASK), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalRunTest,
                         ::testing::Values(test::QuitSignal::INTERRUPT, test::QuitSignal::TERMINATE,
                                           test::QuitSignal::HANG_UP),
                         [](const ::testing::TestParamInfo<test::QuitSignal>& info) {
                             return std::string(test::QuitSignalName(info.param));
                         });

TEST_F(QuitSignalRunTest, ArrivingDuringInitLetsTheStateRunNoFrame) {
    ScriptedState* first = Add("a", 5);
    Add("b", 1);
    first->onInit = [] { test::RaiseQuitSignal(test::QuitSignal::TERMINATE); };
    Fw()->Run();
    EXPECT_EQ(journal, (Journal{"a:Init", "a:Quit"}));
}

TEST_F(FrameworkRunTest, NewPressCountsInOneFrameOnly) {
    // Per frame: whether the key goes down (true) or up (false) during the
    // frame's events, or stays as it is.
    enum Change { NONE, PRESS, RELEASE };
    const Change changes[] = {NONE, PRESS, NONE, NONE, RELEASE, PRESS};
    ScriptedState* state = Add("a", 6);
    std::string once;
    std::string held;
    state->onInput = [&] {
        // Run copies the keys at the start of the frame, before the events;
        // the key state changes while the events are read, just before Input.
        const Change change = changes[state->inputs - 1];
        if (change != NONE) {
            test::SetKey(SDLK_SPACE, change == PRESS);
        }
        once += Fw()->KeyIsPressed(SDLK_SPACE, true) ? 'T' : 'f';
        held += Fw()->KeyIsPressed(SDLK_SPACE, false) ? 'T' : 'f';
    };
    Fw()->Run();
    EXPECT_EQ(once, "fTfffT");
    EXPECT_EQ(held, "fTTTfT");
}

// Frame timing must hold also when the tick counter wraps around.
class FrameTimingTest : public FrameworkRunTest, public ::testing::WithParamInterface<Uint32> {};

TEST_P(FrameTimingTest, UpdatesAtMost25TimesASecondAndRedrawsTheRest) {
    clock.Set(GetParam());
    ScriptedState* state = Add("a", 12);
    state->drawMs = 1;
    std::vector<Uint32> updateTimes;
    state->onUpdate = [&] { updateTimes.push_back(clock.Now()); };
    Fw()->Run();

    ASSERT_EQ(updateTimes.size(), 12u);
    for (size_t i = 1; i < updateTimes.size(); ++i) {
        EXPECT_EQ(static_cast<Uint32>(updateTimes[i] - updateTimes[i - 1]), 40u) << i;
    }
    // The loop never waits: a frame's 40 ms are all spent in 1 ms Draws.
    EXPECT_EQ(state->draws, 12 * 40);
}

INSTANTIATE_TEST_SUITE_P(StartTicks, FrameTimingTest, ::testing::Values(1000u, 0xFFFFFF00u));

// The redraw limit's sleeps go through the sleeper seam, which moves the
// fake clock on by exactly the time asked for.
test::FakeClock* sleepingClock = nullptr;
std::vector<Uint32>* sleeps = nullptr;
void SleepOnFakeClock(Uint32 ms) {
    sleeps->push_back(ms);
    sleepingClock->Advance(ms);
}

class RedrawLimitTest : public FrameworkRunTest {
protected:
    void SetUp() override {
        FrameworkRunTest::SetUp();
        sleepingClock = &clock;
        sleeps = &slept;
        Framework::SetSleeper(SleepOnFakeClock);
    }
    void TearDown() override {
        Framework::SetSleeper(nullptr);
        FrameworkRunTest::TearDown();
    }

    void Restart(int redrawLimit) {
        instance.reset();
        FrameworkSettings settings = test::SmallSettings();
        settings.redrawLimit = redrawLimit;
        instance = std::make_unique<test::ScopedFramework>(settings);
    }

    std::vector<Uint32> slept;
};

TEST_F(RedrawLimitTest, FramesStillStartEvery40MsAndRedrawsKeepTheirDistance) {
    const struct {
        int limit;
        Uint32 drawMs;
        Uint32 start;
        int drawsPerFrame;
        Uint32 minGap;
    } cases[] = {
        // 17 ms apart: draws at 0, 17 and 34 ms, then a sleep to 40.
        {60, 2, 1000, 3, 17},
        {60, 2, 0xFFFFFFF0u, 3, 17},
        // A redraw interval of a frame or more leaves only the first draw.
        {25, 1, 1000, 1, 40},
        {7, 2, 1000, 1, 40},
        // 1 ms apart: the draws fill the frame, nothing left to sleep.
        {1000, 1, 1000, 40, 1},
        // Uneven draw times: draws at 0, 34 (ceil(1000 / 30)), then 40.
        {30, 5, 1000, 2, 34},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        journal.clear();
        slept.clear();
        Restart(c.limit);
        clock.Set(c.start);
        const int frames = 10;
        ScriptedState* state = Add("a", frames);
        state->drawMs = c.drawMs;
        std::vector<Uint32> updateTimes;
        std::vector<std::vector<Uint32>> drawTimes;
        state->onUpdate = [&] {
            updateTimes.push_back(clock.Now());
            drawTimes.emplace_back();
        };
        state->onDraw = [&] { drawTimes.back().push_back(clock.Now()); };
        Fw()->Run();

        ASSERT_EQ(updateTimes.size(), static_cast<size_t>(frames));
        for (size_t i = 1; i < updateTimes.size(); ++i) {
            EXPECT_EQ(static_cast<Uint32>(updateTimes[i] - updateTimes[i - 1]), 40u) << i;
        }
        EXPECT_EQ(state->draws, frames * c.drawsPerFrame);
        for (const std::vector<Uint32>& frame : drawTimes) {
            for (size_t i = 1; i < frame.size(); ++i) {
                EXPECT_GE(static_cast<Uint32>(frame[i] - frame[i - 1]), c.minGap);
            }
        }
        // What the draws leave of each frame is slept, not spun.
        Uint32 sleptMs = 0;
        for (Uint32 ms : slept) {
            sleptMs += ms;
        }
        EXPECT_EQ(sleptMs, frames * (40 - c.drawsPerFrame * c.drawMs));
    }
}

// A sleep that wakes up late shortens the next frame by as much, so that the
// steps keep 25 a second.
test::FakeClock* lateClock = nullptr;
void SleepOneMsLong(Uint32 ms) {
    lateClock->Advance(ms + 1);
}

TEST_F(RedrawLimitTest, ALateWakeUpIsMadeUpInTheNextFrame) {
    Restart(60);
    lateClock = &clock;
    Framework::SetSleeper(SleepOneMsLong);
    ScriptedState* state = Add("a", 26);
    state->drawMs = 2;
    std::vector<Uint32> updateTimes;
    state->onUpdate = [&] { updateTimes.push_back(clock.Now()); };
    Fw()->Run();
    ASSERT_EQ(updateTimes.size(), 26u);
    // Every frame but the first is 1 ms late at its end and 1 ms short of
    // its 40 ms to make up for it.
    EXPECT_EQ(updateTimes.back() - updateTimes.front(), 25u * 40u + 1u);
    EXPECT_EQ(state->draws, 26 * 3);
}

TEST_F(RedrawLimitTest, AStallIsMadeUpByTheNextFramesUpToTenFrames) {
    const struct {
        Uint32 stallMs;
        Uint32 lost;
    } cases[] = {{100, 0}, {400, 0}, {470, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stallMs);
        Restart(60);
        ScriptedState* state = Add("a", 30);
        state->drawMs = 2;
        std::vector<Uint32> updateTimes;
        state->onUpdate = [&] { updateTimes.push_back(clock.Now()); };
        state->onDraw = [&] {
            if (state->draws == 3 * 3 + 1) {
                clock.Advance(c.stallMs);
            }
        };
        Fw()->Run();
        ASSERT_EQ(updateTimes.size(), 30u);
        // Frame 3's first draw takes drawMs + stallMs; the frames after it
        // run back to back until the steps are on their 40 ms again. Of a
        // 470 ms stall, 2 + 470 - 40 ms are owed, 400 of them made up.
        EXPECT_EQ(updateTimes.back() - updateTimes.front(), 29u * 40u + c.lost);
    }
}

TEST_F(RedrawLimitTest, ADrawLongerThanTheFrameNeverSleeps) {
    Restart(60);
    ScriptedState* state = Add("a", 5);
    state->drawMs = 45;
    Fw()->Run();
    EXPECT_EQ(state->draws, 5);
    EXPECT_TRUE(slept.empty());
}

TEST_F(RedrawLimitTest, WithoutALimitTheLoopNeverSleeps) {
    ScriptedState* state = Add("a", 6);
    state->drawMs = 1;
    Fw()->Run();
    EXPECT_EQ(state->draws, 6 * 40);
    EXPECT_TRUE(slept.empty());
}

TEST_F(FrameworkRunTest, DrawLongerThanTheFrameEndsItAfterOneDraw) {
    ScriptedState* state = Add("a", 5);
    state->drawMs = 45;
    Fw()->Run();
    EXPECT_EQ(state->draws, 5);
    EXPECT_EQ(journal[3], "a:Draw");
    EXPECT_EQ(journal[4], "a:Input");
}

TEST_F(FrameworkRunTest, StepTimeMovesOnOneStepPerFrameHoweverLongTheFrameTook) {
    // Frames of 40 one-millisecond draws, of one 45 ms draw and of one 300 ms
    // draw; the next state's step time starts at 0 again.
    ScriptedState* first = Add("a", 4);
    ScriptedState* second = Add("b", 2);
    const Uint32 drawMs[] = {1, 45, 300, 1};
    std::vector<std::string> seen;
    auto note = [&](const char* call) {
        seen.push_back(call + std::string(" ") + std::to_string(Fw()->GetStepTicks()));
    };
    first->onInit = [&] { note("a:Init"); };
    first->onInput = [&] {
        note("a:Input");
        first->drawMs = drawMs[first->inputs - 1];
    };
    first->onUpdate = [&] { note("a:Update"); };
    first->onQuit = [&] { note("a:Quit"); };
    second->onInit = [&] { note("b:Init"); };
    second->onInput = [&] { note("b:Input"); };
    Fw()->Run();
    EXPECT_EQ(seen, (std::vector<std::string>{"a:Init 0", "a:Input 0", "a:Update 0", "a:Input 40",
                                              "a:Update 40", "a:Input 80", "a:Update 80",
                                              "a:Input 120", "a:Update 120", "a:Quit 160",
                                              "b:Init 0", "b:Input 0", "b:Input 40"}));
    EXPECT_EQ(Fw()->GetStepClock().GetStep(), 2u);
}

TEST_F(FrameworkRunTest, FpsIsZeroInTheFirstSecondThenTheFramesOfTheLast) {
    // 20 frames of 50 ms fill the first second, then frames of 100 ms.
    ScriptedState* state = Add("a", 35);
    std::vector<int> seen;
    state->onInput = [&] {
        seen.push_back(Fw()->GetFps());
        state->drawMs = state->inputs <= 20 ? 50 : 100;
    };
    Fw()->Run();

    std::vector<int> expected(20, 0);
    expected.resize(30, 20);
    expected.resize(35, 10);
    EXPECT_EQ(seen, expected);
}

TEST_F(FrameworkRunTest, NoRedrawAfterTheFirstDrawnFrameStopsAllLaterDrawing) {
    ScriptedState* first = Add("a", 3);
    Add("b", 2);
    first->onDraw = [&] { Fw()->SetNoRedraw(true); };
    Fw()->Run();
    // The frame in which it was set still finishes its draw loop.
    EXPECT_EQ(Folded(journal), (Journal{"a:Init", "a:Input", "a:Update", "a:Draw*", "a:Input",
                                        "a:Update", "a:Input", "a:Update", "a:Quit", "b:Init",
                                        "b:Input", "b:Update", "b:Input", "b:Update", "b:Quit"}));
    EXPECT_EQ(first->draws, 4);
}

TEST_F(FrameworkRunTest, NoRedrawBeforeRunStillDrawsTheFirstFrame) {
    Fw()->SetNoRedraw(true);
    ScriptedState* state = Add("a", 3);
    Fw()->Run();
    EXPECT_EQ(Folded(journal), (Journal{"a:Init", "a:Input", "a:Update", "a:Draw*", "a:Input",
                                        "a:Update", "a:Input", "a:Update", "a:Quit"}));
    EXPECT_EQ(state->draws, 4);
}

}  // namespace
