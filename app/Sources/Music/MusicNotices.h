// What the music panel is told: the player's one-shot notices (MusicAction)
// and the permanent item that carries the play time, both built on the
// thread that runs the player, and the permanent item that carries the
// piece's description, built by the music manager. All run on the render
// thread.
#pragma once

#include "app/Sources/Music/IMusicPanel.h"
#include "app/Sources/Music/MusicGenerator.h"
#include "utility/Sources/SmartPointer.h"
#include "utility/Sources/Thread/SynchronisationItem.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace Global
{
namespace Music
{
    namespace MusicAction
    {
        enum Type : int32_t
        {
            StopMusic = 0,
            SetSize = 1,
            SetTempo = 2,
            SetMusic = 3,
            PlayMusic = 4,
            PauseMusic = 5,
            SetSpeed = 6,
        };
    } // namespace MusicAction

    // One notice for the music panel; post it with ISynchronisationItem::Post.
    // Each constructor checks that the action suits its argument, and the
    // item is built with the given action even when it does not.
    class MusicSynchronisationItemToRender : public ISynchronisationItemToRender
    {
    public:
        // StopMusic, PlayMusic, PauseMusic.
        MusicSynchronisationItemToRender(IMusicPanel* parMusicController, MusicAction::Type parAction);
        // SetSize, SetSpeed.
        MusicSynchronisationItemToRender(IMusicPanel* parMusicController, MusicAction::Type parAction, float parValue);
        // SetTempo.
        MusicSynchronisationItemToRender(IMusicPanel* parMusicController, MusicAction::Type parAction,
                                         unsigned char parTempoValue);
        // SetMusic: copies the generator's states now, on the composing
        // thread; the panel receives that copy, never the live piece.
        MusicSynchronisationItemToRender(IMusicPanel* parMusicController, MusicAction::Type parAction,
                                         MusicGenerator const* parMusicGenerator);
        // SetMusic with a copy already taken.
        MusicSynchronisationItemToRender(IMusicPanel* parMusicController, MusicAction::Type parAction,
                                         PlayerStatesSnapshot parMusic);
        ~MusicSynchronisationItemToRender() override;

        // Render thread.
        void VirtualExecute() override;

    private:
        safeptr<IMusicPanel> FMusicController;
        MusicAction::Type FAction;
        float FValue;
        unsigned char FTempoValue;
        PlayerStatesSnapshot FMusic; // SetMusic only
    };

    // The player's time for the panel: the update thread stores it at every
    // step, the render thread hands the last value to the panel once per frame.
    class MusicTimerSynchronisationItemToRender : public APermanentSynchronisationItemToRender
    {
    public:
        explicit MusicTimerSynchronisationItemToRender(IMusicPanel* parMusicController);
        ~MusicTimerSynchronisationItemToRender() override;

        // Any thread; seconds on the piece's time line.
        void SetTimer(float parSeconds);

        // Render thread.
        void VirtualExecute() override;

    private:
        safeptr<IMusicPanel> FMusicController;
        // Written by the player's thread while the render thread may read it.
        std::atomic<float> FTimer;
    };
} // namespace Music

// The description of the piece for the "Music Infos" box: stored by the
// composing thread, shown by the render thread at its next frame.
class MusicInfoSynchronisationItem : public APermanentSynchronisationItemToRender
{
public:
    explicit MusicInfoSynchronisationItem(Music::IMusicPanel* parController);
    ~MusicInfoSynchronisationItem() override;

    // Any thread.
    void SetMusicInfos(std::wstring const& parMusicInfos);

    // Render thread.
    void VirtualExecute() override;

private:
    safeptr<Music::IMusicPanel> FController;
    // Guards FMusicInfos: a second store may come while a frame reads it.
    std::mutex FMutex;
    std::wstring FMusicInfos;
};
} // namespace Global
