// The progress bar's link to the music player.
#include "app/Sources/Render/PianoScreen/MusicBarPlayer.h"

#include "app/Sources/Music/MusicPlayer.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

namespace Global
{
namespace UI
{
    MusicBarPlayer::MusicBarPlayer(Music::MusicPlayer* parMusicPlayer)
        : FMusicPlayer(parMusicPlayer)
    {
        // With a null player, no item is posted, and SetTime then reports and does nothing.
        if (ASSERT_FATAL(FMusicPlayer != nullptr))
            FTimerSynchroItem =
                ISynchronisationItem::Post(TRACKED_NEW Music::MusicTimerSynchronisationItem(parMusicPlayer));
    }

    MusicBarPlayer::~MusicBarPlayer()
    {
        // The timer item is released before the player reference is cleared.
        FTimerSynchroItem = nullptr;
        FMusicPlayer = nullptr;
    }

    bool MusicBarPlayer::IsPlaying() const
    {
        // A null player reads as not playing.
        return FMusicPlayer != nullptr && FMusicPlayer->IsPlaying();
    }

    void MusicBarPlayer::SetTime(float parSeconds)
    {
        if (ASSERT_FATAL(FTimerSynchroItem != nullptr))
            FTimerSynchroItem->SetTime(parSeconds);
    }

    void MusicBarPlayer::PostPlayPause()
    {
        if (!ASSERT_FATAL(FMusicPlayer != nullptr))
            return;
        // Each call posts a new one-shot item.
        ISynchronisationItem::Post(
            TRACKED_NEW Music::MusicInputSyncronisationItem(FMusicPlayer.Get(), Music::MusicInputAction::PlayPause));
    }
} // namespace UI
} // namespace Global
