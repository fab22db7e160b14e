// What the music player and the music manager tell the music panel of the
// piano screen. The panel implements it; tests use recording stand-ins.
//
// Every operation runs on the render thread, except GetSizeInBeats, which the
// player also reads on the update thread (the panel keeps the value atomic).
#pragma once

#include "app/Sources/Music/Music.h"
#include "utility/Sources/SmartPointer.h"

#include <cstdint>
#include <memory> // for std::shared_ptr
#include <string>
#include <vector>

namespace Global
{
namespace Music
{
    // An immutable copy of a played piece, taken on the composing thread: the
    // render thread reads it while the update thread composes the next one.
    using PlayerStatesSnapshot = std::shared_ptr<std::vector<PlayerState> const>;

    class IMusicPanel : public virtual SmartPointer
    {
    public:
        ~IMusicPanel() override = default;

        // The piece for the music view and the progress bar (its duration is
        // the last state's time); restarts the timer text's fade.
        virtual void SetMusic(PlayerStatesSnapshot parMusic) = 0;
        // Beats per minute of the music view.
        virtual void SetTempo(uint8_t parTempo) = 0;
        // Height of the music view in beats (6 at first; the wheel changes it).
        virtual void SetSizeInBeats(float parSizeInBeats) = 0;
        // Callable from any thread.
        virtual float GetSizeInBeats() const = 0;
        // The play time in seconds (negative during the lead-in).
        virtual void SetTimer(float parSeconds) = 0;
        virtual void StopMusic() = 0;
        // The play/pause button shows its pause icon, or its play icon.
        virtual void PlayMusic() = 0;
        virtual void PauseMusic() = 0;
        // The speed factor; the speed text is empty at 1.
        virtual void SetSpeed(float parSpeed) = 0;
        // The text of the "Music Infos" box.
        virtual void SetMusicInfos(std::wstring const& parInfos) = 0;
    };
} // namespace Music
} // namespace Global
