// The progress bar's way to the real music player: the player's flag, its
// permanent seek item on the update queue and one-shot play/pause commands.
// Made and deleted in the piano screen's load and unload steps (while both
// loops are paused), used on the render thread.
#pragma once

#include "app/Sources/Music/MusicCommands.h"
#include "app/Sources/Render/PianoScreen/IMusicBarPlayer.h"

namespace Global
{
namespace Music
{
    class MusicPlayer;
}

namespace UI
{
    class MusicBarPlayer : public IMusicBarPlayer
    {
    public:
        explicit MusicBarPlayer(Music::MusicPlayer* parMusicPlayer);
        ~MusicBarPlayer() override;

        bool IsPlaying() const override;
        void SetTime(float parSeconds) override;
        void PostPlayPause() override;

    private:
        safeptr<Music::MusicPlayer> FMusicPlayer;
        // Leaves the update queue when deleted.
        scopedptr<Music::MusicTimerSynchronisationItem> FTimerSynchroItem;
    };
} // namespace UI
} // namespace Global
