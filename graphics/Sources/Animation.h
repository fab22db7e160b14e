// Timed transitions from 0 to 1 (and back) for sliding, fading and scaling.
//
// An Animation has no thread or callback of its own: its owner polls it once
// per frame. Typical use: state 0, Start() or Rewind(); state 1, Update() and
// apply GetValue(); state 2, the transition is over. AnimationState names the
// states; RunFade below does this polling for a fade and TurnBack sends one
// back. Durations and delays are microseconds.
#pragma once

#include "utility/Sources/Assert.h"
#include "utility/Sources/SmartPointer.h"
#include "utility/Sources/Timer.h"

namespace Global
{
struct AnimationType
{
    enum Type
    {
        Linear = 0,
        Bezier = 1,
        Length = 2
    };
};

// How a rewinding animation runs back towards 0.
struct RewindAnimation
{
    enum Type
    {
        Mirror = 0,  // the forward curve mirrored: 1 - ease(progress)
        Backward = 1 // the forward curve retraced: ease(1 - progress)
    };
};

// The states that Animation::GetState() gives.
struct AnimationState
{
    enum Type
    {
        NotStarted = 0,
        Running = 1,
        Stopped = 2
    };
};

// What RunFade does with an animation that has not started.
struct FadeStart
{
    enum Type
    {
        Wait = 0, // nothing: it runs once its owner starts it
        Now = 1   // starts it and runs it in the same call
    };
};

// An object whose animations can be waited on.
class IAnimated : public virtual SmartPointer
{
public:
    virtual ~IAnimated() {}
    virtual bool HasStopped() const = 0;
};

// A plain value, copied whole by its users (a copy carries the running timer).
class Animation
{
public:
    Animation(AnimationType::Type parType, unsigned long long parDuration, unsigned long long parDelay,
              unsigned long long parRewindDelay);

    // Runs forwards; a running animation keeps its timer and only turns.
    void Start();
    void Stop();
    // Back to state 0; timer, value and direction are kept.
    void Reset();
    void Restart();
    // Runs back towards 0; a running animation keeps its timer and only turns.
    void Rewind(RewindAnimation::Type parType);
    // Turns around mid-run, continuing from the mirrored progress.
    void Reverse(bool parRewind, RewindAnimation::Type parType);

    // Recomputes the value from the timer; does not look at the state.
    void Update();
    float GetValue() const { return FValue; }
    // One of AnimationState::Type.
    int GetState() const { return FState; }

    // The curve of parType at parProgress (0 to 1): Linear gives the progress
    // itself, Bezier the y of the curve (0, 0), (0.165, 0.84), (0.44, 1),
    // (1, 1) at the curve parameter parProgress. An unknown type is reported
    // and gives 0.
    static float Ease(AnimationType::Type parType, float parProgress);

private:
    unsigned long long FDuration;
    unsigned long long FDelay;
    unsigned long long FRewindDelay;
    AnimationType::Type FType;
    Timer FTimer;
    int FState;
    float FValue;
    bool FIsRewinding;
    RewindAnimation::Type FRewindType;
};

// A step of RunFade that its owner leaves empty.
struct NoFadeStep
{
    void operator()() const {}
};

// Polls a fade once per frame, by its state:
// - not started: with FadeStart::Wait nothing; with FadeStart::Now Start(),
//   then parOnStart(), then on as running;
// - running: Update(), then parOnValue(GetValue());
// - stopped: parOnStopped();
// - any other state: reports an Error.
// A run that ends in this call gets its last value; parOnStopped comes with
// the next call.
template <typename OnValue, typename OnStopped = NoFadeStep, typename OnStart = NoFadeStep>
void RunFade(Animation& parAnimation, FadeStart::Type parStart, OnValue const& parOnValue,
             OnStopped const& parOnStopped = OnStopped(), OnStart const& parOnStart = OnStart())
{
    switch (parAnimation.GetState())
    {
    case AnimationState::NotStarted:
        if (parStart == FadeStart::Wait)
            break;
        parAnimation.Start();
        parOnStart();
        [[fallthrough]];
    case AnimationState::Running:
        parAnimation.Update();
        parOnValue(parAnimation.GetValue());
        break;
    case AnimationState::Stopped:
        parOnStopped();
        break;
    default:
        ASSERT_ERROR(false);
        break;
    }
}

// Sends a fade back towards 0: a running one turns round where it is
// (Reverse with parMidRun), any other rewinds from the start (Rewind with
// parFromRest).
void TurnBack(Animation& parAnimation, RewindAnimation::Type parMidRun, RewindAnimation::Type parFromRest);
inline void TurnBack(Animation& parAnimation, RewindAnimation::Type parType)
{
    TurnBack(parAnimation, parType, parType);
}
} // namespace Global
