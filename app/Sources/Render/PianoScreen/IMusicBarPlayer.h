// What the progress bar needs of the music player: its playing flag, a seek
// through the player's timer item, and the play/pause command. The real one
// wraps the player and owns the timer item; tests use a stand-in.
//
// Called on the render thread; the work it hands over runs on the update
// thread at its next step, in the order it was handed over.
#pragma once

#include "utility/Sources/SmartPointer.h"

namespace Global
{
namespace UI
{
    class IMusicBarPlayer : public virtual SmartPointer
    {
    public:
        ~IMusicBarPlayer() override = default;

        // The player's flag, as recent as the last update step.
        virtual bool IsPlaying() const = 0;
        // Seconds from the start of the piece; several seeks before the next
        // update step end in the last one.
        virtual void SetTime(float parSeconds) = 0;
        // Pauses a playing piece, continues a paused one.
        virtual void PostPlayPause() = 0;
    };
} // namespace UI
} // namespace Global
