// Animations: easing curves, forward and rewinding runs, reversal mid-run.
//
// Runs read the real clock, so each check brackets the animation's elapsed
// time between marks taken around its calls and compares the value with the
// curve over that bracket: scheduling delays widen nothing but the bracket.
// Checks that need one exact value drive a clock of their own instead.
#include "graphics/Sources/Animation.h"
#include "graphics/Tests/Drawing/Reports.h"
#include "utility/Sources/Timer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

using namespace Global;
using DrawingTests::CaptureReports;
using DrawingTests::Summary;
using testing::ElementsAre;

namespace
{
constexpr unsigned long long kLongDelay = 60000000ull; // longer than any test

// Microseconds on the animations' clock (the time of day) since the test began.
class Clock
{
public:
    unsigned long long Now() const { return FOrigin.DiffInUsec(); }

private:
    Timer FOrigin;
};

// Marks taken just before and just after a call.
struct Marks
{
    unsigned long long before;
    unsigned long long after;
};

template <typename Action>
Marks Mark(Clock const& parClock, Action&& parAction)
{
    Marks marks;
    marks.before = parClock.Now();
    parAction();
    marks.after = parClock.Now();
    return marks;
}

// Range of the progress that Update() may have seen, for a run started
// within parStart and updated within parUpdate.
struct Range
{
    float low;
    float high;
};

Range Progress(Marks parStart, Marks parUpdate, unsigned long long parDelay, unsigned long long parDuration)
{
    auto const at = [&](long long parElapsed) {
        double const t = std::max(0.0, double(parElapsed) - double(parDelay));
        return float(std::min(1.0, t / double(parDuration)));
    };
    return Range{at((long long)parUpdate.before - (long long)parStart.after),
                 at((long long)parUpdate.after - (long long)parStart.before)};
}

void SleepMs(int parMilliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(parMilliseconds));
}

constexpr float kSlack = 1e-4f;

void StartThenStop(Animation& parAnimation)
{
    parAnimation.Start();
    parAnimation.Stop();
}

// A clock that moves only when the test moves it, installed for the life of
// a HeldClock: the animations read exactly the time the test gives them.
unsigned long long gHeldNow = 0; // microseconds

timeval HeldNow()
{
    timeval now;
    now.tv_sec = static_cast<time_t>(gHeldNow / 1000000ull);
    now.tv_usec = static_cast<suseconds_t>(gHeldNow % 1000000ull);
    return now;
}

class HeldClock
{
public:
    HeldClock()
    {
        gHeldNow = 1000000000ull;
        Timer::SetClock(&HeldNow);
    }
    ~HeldClock() { Timer::SetClock(nullptr); }
    HeldClock(HeldClock const&) = delete;
    HeldClock& operator=(HeldClock const&) = delete;
};
} // namespace

TEST(Animation, EaseCurves)
{
    struct Case
    {
        float progress;
        float bezier;
    };
    Case const cases[] = {{0.0f, 0.0f}, {0.25f, 0.5106f}, {0.5f, 0.8150f}, {0.75f, 0.9619f}, {1.0f, 1.0f}};
    for (Case const& c : cases)
    {
        EXPECT_EQ(Animation::Ease(AnimationType::Linear, c.progress), c.progress);
        EXPECT_NEAR(Animation::Ease(AnimationType::Bezier, c.progress), c.bezier, 1e-4f) << c.progress;
    }
    EXPECT_EQ(Animation::Ease(AnimationType::Bezier, 0.0f), 0.0f);
    EXPECT_EQ(Animation::Ease(AnimationType::Bezier, 1.0f), 1.0f);
}

TEST(Animation, LinearRunForwardsThenStops)
{
    Clock const clock;
    unsigned long long const duration = 200000;
    Animation animation(AnimationType::Linear, duration, 0, 0);
    EXPECT_EQ(animation.GetState(), 0);
    EXPECT_EQ(animation.GetValue(), 0.0f);

    Marks const start = Mark(clock, [&] { animation.Start(); });
    EXPECT_EQ(animation.GetState(), 1);
    SleepMs(50);
    Marks const update = Mark(clock, [&] { animation.Update(); });
    Range const range = Progress(start, update, 0, duration);
    if (range.high < 1.0f)
    {
        EXPECT_EQ(animation.GetState(), 1);
    }
    EXPECT_GE(animation.GetValue(), range.low - kSlack);
    EXPECT_LE(animation.GetValue(), range.high + kSlack);

    SleepMs(250);
    animation.Update();
    EXPECT_EQ(animation.GetValue(), 1.0f);
    EXPECT_EQ(animation.GetState(), 2);
}

TEST(Animation, DelayHoldsTheStartValue)
{
    Animation forwards(AnimationType::Bezier, 1000, kLongDelay, 0);
    forwards.Start();
    forwards.Update();
    EXPECT_EQ(forwards.GetValue(), 0.0f);
    EXPECT_EQ(forwards.GetState(), 1);

    // Rewinding waits for its own delay, at the top of the curve.
    Animation backwards(AnimationType::Bezier, 1000, 0, kLongDelay);
    backwards.Rewind(RewindAnimation::Mirror);
    backwards.Update();
    EXPECT_EQ(backwards.GetValue(), 1.0f);
    EXPECT_EQ(backwards.GetState(), 1);
}

TEST(Animation, RewindModes)
{
    Clock const clock;
    unsigned long long const duration = 400000;
    struct Case
    {
        RewindAnimation::Type type;
        float (*expected)(float progress);
    };
    Case const cases[] = {
        // Mirrored: 1 - ease(p), quick to leave 1.
        {RewindAnimation::Mirror, [](float p) { return 1.0f - Animation::Ease(AnimationType::Bezier, p); }},
        // Retraced: ease(1 - p), slow to leave 1.
        {RewindAnimation::Backward, [](float p) { return Animation::Ease(AnimationType::Bezier, 1.0f - p); }},
    };
    for (Case const& c : cases)
    {
        Animation animation(AnimationType::Bezier, duration, 0, 0);
        Marks const start = Mark(clock, [&] { animation.Rewind(c.type); });
        SleepMs(40);
        Marks const update = Mark(clock, [&] { animation.Update(); });
        Range const range = Progress(start, update, 0, duration);
        // Both curves fall as the progress grows.
        EXPECT_GE(animation.GetValue(), c.expected(range.high) - kSlack) << c.type;
        EXPECT_LE(animation.GetValue(), c.expected(range.low) + kSlack) << c.type;

        SleepMs(450);
        animation.Update();
        EXPECT_EQ(animation.GetValue(), 0.0f) << c.type;
        EXPECT_EQ(animation.GetState(), 2) << c.type;
    }
}

TEST(Animation, ReverseMidRunContinuesWithoutAJump)
{
    Clock const clock;
    unsigned long long const duration = 1000000;
    struct Case
    {
        AnimationType::Type type;
        RewindAnimation::Type rewind;
    };
    Case const cases[] = {{AnimationType::Linear, RewindAnimation::Mirror},
                          {AnimationType::Bezier, RewindAnimation::Backward}};
    for (Case const& c : cases)
    {
        Animation animation(c.type, duration, 0, 0);
        animation.Start();
        SleepMs(300);
        Marks const before = Mark(clock, [&] { animation.Update(); });
        float const atReversal = animation.GetValue();
        animation.Reverse(true, c.rewind);
        Marks const after = Mark(clock, [&] { animation.Update(); });

        // The value may only have moved by what the time between the two
        // updates allows (the steepest slope of either curve is below 2.6).
        float const allowed = 2.6f * float(after.after - before.before) / float(duration) + kSlack;
        EXPECT_NEAR(animation.GetValue(), atReversal, allowed) << c.type;
        EXPECT_EQ(animation.GetState(), 1);

        SleepMs(20);
        float const previous = animation.GetValue();
        animation.Update();
        EXPECT_LT(animation.GetValue(), previous) << "runs back towards 0";
    }
}

TEST(Animation, ReverseOutsideTheRun)
{
    // During the delay of the old run: the new run is already past its end.
    Animation inDelay(AnimationType::Linear, 1000000, kLongDelay, 0);
    inDelay.Start();
    inDelay.Reverse(true, RewindAnimation::Mirror);
    inDelay.Update();
    EXPECT_EQ(inDelay.GetValue(), 0.0f);
    EXPECT_EQ(inDelay.GetState(), 2);

    // Long after the old run ended (its delay, its run and the new run's delay
    // have all passed): the new run starts over, delay included.
    Animation ended(AnimationType::Linear, 1000, 0, 200000);
    ended.Start();
    SleepMs(300);
    ended.Update();
    ASSERT_EQ(ended.GetState(), 2);
    ended.Reverse(true, RewindAnimation::Mirror);
    ended.Update();
    EXPECT_EQ(ended.GetValue(), 1.0f);
    EXPECT_EQ(ended.GetState(), 1);
}

TEST(Animation, StartOnARewindingRunTurnsWithoutRestarting)
{
    Clock const clock;
    unsigned long long const duration = 1000000;
    Animation animation(AnimationType::Linear, duration, 0, 0);
    Marks const start = Mark(clock, [&] { animation.Rewind(RewindAnimation::Backward); });
    SleepMs(100);
    animation.Start();
    Marks const update = Mark(clock, [&] { animation.Update(); });
    Range const range = Progress(start, update, 0, duration);
    EXPECT_GE(animation.GetValue(), range.low - kSlack);
    EXPECT_LE(animation.GetValue(), range.high + kSlack);
    EXPECT_GT(animation.GetValue(), 0.05f) << "the timer was restarted";
}

TEST(Animation, StateChanges)
{
    Animation animation(AnimationType::Linear, 1000, 0, 0);
    animation.Start();
    SleepMs(5);
    animation.Update();
    ASSERT_EQ(animation.GetValue(), 1.0f);
    animation.Reset();
    EXPECT_EQ(animation.GetState(), 0);
    EXPECT_EQ(animation.GetValue(), 1.0f) << "Reset keeps the value";
    animation.Restart();
    EXPECT_EQ(animation.GetState(), 1);
    animation.Stop();
    EXPECT_EQ(animation.GetState(), 2);
}

TEST(Animation, ZeroDurationIsCompleteAtOnce)
{
    struct Case
    {
        unsigned long long delay;
        bool rewind;
        float expected;
    };
    Case const cases[] = {{0, false, 1.0f}, {kLongDelay, false, 1.0f}, {kLongDelay, true, 0.0f}};
    for (Case const& c : cases)
    {
        Animation animation(AnimationType::Bezier, 0, c.delay, c.delay);
        if (c.rewind)
            animation.Rewind(RewindAnimation::Mirror);
        else
            animation.Start();
        animation.Update();
        EXPECT_FALSE(std::isnan(animation.GetValue()));
        EXPECT_EQ(animation.GetValue(), c.expected);
        EXPECT_EQ(animation.GetState(), 2);
    }
}

TEST(Animation, UnknownTypeIsReported)
{
    auto const type = static_cast<AnimationType::Type>(2);
    Animation* animation = nullptr;
    auto const made = CaptureReports([&] { animation = new Animation(type, 1000, 0, kLongDelay); });
    EXPECT_THAT(Summary(made), ElementsAre("Error FType < AnimationType::Length"));

    animation->Start();
    auto const updated = CaptureReports([&] { animation->Update(); });
    EXPECT_THAT(Summary(updated), ElementsAre("Error false"));
    EXPECT_EQ(animation->GetValue(), 0.0f);

    animation->Rewind(RewindAnimation::Mirror);
    CaptureReports([&] { animation->Update(); });
    EXPECT_EQ(animation->GetValue(), 1.0f);
    delete animation;
}

TEST(Animation, RunFadeStepsByState)
{
    // A run that waits a minute before it moves: value 0, still running.
    auto const waiting = [] { return Animation(AnimationType::Linear, kLongDelay, kLongDelay, 0); };
    struct Case
    {
        char const* name;
        Animation (*make)();
        void (*setup)(Animation&);
        FadeStart::Type start;
        std::vector<std::string> steps;
        int state;
    };
    auto const none = [](Animation&) {};
    auto const start = [](Animation& parAnimation) { parAnimation.Start(); };
    auto const instant = [] { return Animation(AnimationType::Linear, 0, 0, 0); };
    Case const cases[] = {
        {"idle, waits", waiting, none, FadeStart::Wait, {}, AnimationState::NotStarted},
        {"idle, starts and runs", waiting, none, FadeStart::Now, {"start 1", "value 0"}, AnimationState::Running},
        {"running", waiting, start, FadeStart::Wait, {"value 0"}, AnimationState::Running},
        {"running, start ignored", waiting, start, FadeStart::Now, {"value 0"}, AnimationState::Running},
        {"stopped", waiting, StartThenStop, FadeStart::Now, {"stopped"}, AnimationState::Stopped},
        // Its last value is applied; the stopped step comes next time.
        {"ends in this step", instant, start, FadeStart::Wait, {"value 1"}, AnimationState::Stopped},
    };
    for (Case const& c : cases)
    {
        Animation animation = c.make();
        c.setup(animation);
        std::vector<std::string> steps;
        RunFade(
            animation, c.start, [&](float parValue) { steps.push_back("value " + std::to_string(int(parValue))); },
            [&] { steps.push_back("stopped"); },
            [&] { steps.push_back("start " + std::to_string(animation.GetState())); });
        EXPECT_EQ(steps, c.steps) << c.name;
        EXPECT_EQ(animation.GetState(), c.state) << c.name;
    }
}

TEST(Animation, TurnBackReversesOnlyARunningFade)
{
    // One minute each way on the ease-out curve, where mirrored and retraced
    // runs part; rewinding starts after a minute of rewind delay. The clock
    // moves only where a case moves it.
    HeldClock const clock;
    struct Case
    {
        char const* name;
        void (*setup)(Animation&);
        float value; // after TurnBack and one Update
    };
    Case const cases[] = {
        {"not started: rewinds from the start, in its rewind delay", [](Animation&) {}, 1.0f},
        {"stopped: rewinds from the start", StartThenStop, 1.0f},
        // Turned a quarter of the way out: the way back starts three quarters
        // done, as long as the way run, and takes the mid-run type, mirrored:
        // 1 - ease(3/4). Retraced, it would read ease(1/4) = 0.5106.
        {"running: turns round where it is",
         [](Animation& parAnimation) {
             parAnimation.Start();
             gHeldNow += kLongDelay / 4;
         },
         1.0f - 0.9619f},
    };
    for (Case const& c : cases)
    {
        Animation animation(AnimationType::Bezier, kLongDelay, 0, kLongDelay);
        c.setup(animation);
        TurnBack(animation, RewindAnimation::Mirror, RewindAnimation::Backward);
        animation.Update();
        EXPECT_EQ(animation.GetState(), AnimationState::Running) << c.name;
        EXPECT_NEAR(animation.GetValue(), c.value, 1e-3f) << c.name;
    }
}

// From rest, TurnBack rewinds with its second type. On the ease-out curve,
// running it backwards leaves the value higher than mirroring it at every
// point of the way, so two fades sent back at the same moment with the types
// swapped tell the types apart, however long the wait between.
TEST(Animation, TurnBackFromRestTakesItsOwnType)
{
    Animation backward(AnimationType::Bezier, kLongDelay, 0, 0);
    Animation mirror(AnimationType::Bezier, kLongDelay, 0, 0);
    TurnBack(backward, RewindAnimation::Mirror, RewindAnimation::Backward);
    TurnBack(mirror, RewindAnimation::Backward, RewindAnimation::Mirror);
    SleepMs(20);
    backward.Update();
    mirror.Update();
    EXPECT_GT(backward.GetValue(), mirror.GetValue());
}
