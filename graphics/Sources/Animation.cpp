// Timed transitions from 0 to 1 (and back), and the fade helpers.
#include "graphics/Sources/Animation.h"

#include "utility/Sources/Assert.h"

namespace Global
{
namespace
{
    // y of the cubic Bezier curve (0, 0), (0.165, 0.84), (0.44, 1), (1, 1) at
    // the curve parameter parT (not at x = parT), by de Casteljau's steps.
    float BezierEase(float parT)
    {
        // Only the y coordinates of the control points are kept. Each pass replaces points[i] by
        // the point parT of the way to points[i + 1], with one element fewer each time, so after
        // three passes points[0] is the curve's y. At 0.5 the passes give 0.42, 0.92, 1, then
        // 0.67, 0.96, then 0.815.
        float points[4] = {0.0f, 0.84f, 1.0f, 1.0f};
        for (int count = 3; count > 0; --count)
        {
            for (int i = 0; i < count; ++i)
                points[i] = points[i] + (points[i + 1] - points[i]) * parT;
        }
        return points[0];
    }
} // namespace

Animation::Animation(AnimationType::Type parType, unsigned long long parDuration, unsigned long long parDelay,
                     unsigned long long parRewindDelay)
    : FDuration(parDuration)
    , FDelay(parDelay)
    , FRewindDelay(parRewindDelay)
    , FType(parType)
    , FState(AnimationState::NotStarted)
    , FValue(0.0f)
    , FIsRewinding(false)
    , FRewindType(RewindAnimation::Mirror)
{
    ASSERT_ERROR(FType < AnimationType::Length);
}

void Animation::Start()
{
    if (FState != AnimationState::Running)
    {
        FState = AnimationState::Running;
        FTimer.Reset();
    }
    FIsRewinding = false;
}

void Animation::Stop()
{
    FState = AnimationState::Stopped;
}

void Animation::Reset()
{
    FState = AnimationState::NotStarted;
}

void Animation::Restart()
{
    // Stop leaves the state not Running, so Start always resets the timer and the run begins again
    // from its delay.
    Stop();
    Start();
}

void Animation::Rewind(RewindAnimation::Type parType)
{
    if (FState != AnimationState::Running)
    {
        FState = AnimationState::Running;
        FTimer.Reset();
    }
    FIsRewinding = true;
    FRewindType = parType;
}

void Animation::Reverse(bool parRewind, RewindAnimation::Type parType)
{
    unsigned long long const elapsed = FTimer.DiffInUsec();
    // The current direction's delay and the duration, plus the delay of the new direction. Running
    // forwards with delay 100, duration 1000 and rewind delay 200, a turn back at 400 elapsed
    // gives total 1300 and remaining 900.
    unsigned long long const total =
        (FIsRewinding ? FRewindDelay : FDelay) + FDuration + (parRewind ? FRewindDelay : FDelay);
    // Guards the unsigned subtraction once the whole span has passed.
    unsigned long long const remaining = elapsed < total ? total - elapsed : 0;
    if (parRewind)
        Rewind(parType);
    else
        Start();
    // Comes after Start or Rewind, which may themselves have reset the timer.
    FTimer.Reset(remaining);
}

float Animation::Ease(AnimationType::Type parType, float parProgress)
{
    switch (parType)
    {
    case AnimationType::Linear:
        return parProgress;
    case AnimationType::Bezier:
        return BezierEase(parProgress);
    default:
        ASSERT_ERROR(false);
        return 0.0f;
    }
}

void Animation::Update()
{
    unsigned long long const elapsed = FTimer.DiffInUsec();
    unsigned long long const delay = FIsRewinding ? FRewindDelay : FDelay;
    // Zero throughout the delay, so the value stays at the start of its direction.
    unsigned long long const sinceDelay = elapsed < delay ? 0 : elapsed - delay;

    // An animation of no duration is complete at once, delay or not, instead
    // of dividing zero by zero.
    float progress = 1.0f;
    if (FDuration != 0)
        progress = static_cast<float>(sinceDelay) / static_cast<float>(FDuration);
    // A progress of exactly 1 keeps the run going; it stops at the first Update that finds the end
    // passed.
    if (progress > 1.0f || FDuration == 0)
    {
        progress = 1.0f;
        Stop();
    }

    // Rewinding a Bezier animation at progress 0.5, Mirror gives 1 - 0.815 = 0.185 and Backward
    // gives ease(0.5) = 0.815; both reach 0 at the end.
    bool const mirrored = FIsRewinding && FRewindType == RewindAnimation::Mirror;
    if (FIsRewinding && FRewindType == RewindAnimation::Backward)
        progress = 1.0f - progress;

    float const value = Ease(FType, progress);
    FValue = mirrored ? 1.0f - value : value;
}

void TurnBack(Animation& parAnimation, RewindAnimation::Type parMidRun, RewindAnimation::Type parFromRest)
{
    if (parAnimation.GetState() == AnimationState::Running)
        parAnimation.Reverse(true, parMidRun);
    else
        parAnimation.Rewind(parFromRest);
}
} // namespace Global
