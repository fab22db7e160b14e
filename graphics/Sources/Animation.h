// Timed transitions from 0 to 1 (and back) for sliding, fading and scaling.
//
// An Animation has no thread or callback of its own: its owner polls it once
// per frame. Typical use: state 0, Start() or Rewind(); state 1, Update() and
// apply GetValue(); state 2, the transition is over. Durations and delays are
// microseconds.
#pragma once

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
} // namespace Global
