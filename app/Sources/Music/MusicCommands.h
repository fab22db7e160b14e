// What goes towards the music player: the player commands (MusicInputAction)
// sent by the transport buttons, the progress bar and the M key, the M-key
// listener, and the permanent seek item of the progress bar. All are built on
// the render thread and carried out on the update thread.
#pragma once

#include "graphics/Sources/Inputs/InputListener.h"
#include "utility/Sources/SmartPointer.h"
#include "utility/Sources/Thread/SynchronisationItem.h"

#include <atomic>
#include <cstdint>

namespace Global
{
namespace Music
{
    class MusicManager;
    class MusicPlayer;

    namespace MusicInputAction
    {
        // The transport buttons are laid out in the order 0 to 7 and send
        // their own index.
        enum Type : int32_t
        {
            PlayPause = 0,
            Stop = 1,
            Replay = 2,
            NewMusic = 3,
            Back = 4,
            SlowDown = 5,
            NormalSpeed = 6,
            SpeedUp = 7,
            Minor = 8,
            Length = 9,
        };
    } // namespace MusicInputAction

    // One player command; post it with ISynchronisationItem::Post. The
    // manager and the player must still exist when it runs; before the player
    // has a piece it does nothing.
    class MusicInputSyncronisationItem : public ISynchronisationItemToUpdate
    {
    public:
        // Reads the manager's player now, on the building thread.
        MusicInputSyncronisationItem(MusicManager* parMusicManager, MusicInputAction::Type parAction);
        // Commands that need no manager (the progress bar's PlayPause).
        MusicInputSyncronisationItem(MusicPlayer* parMusicPlayer, MusicInputAction::Type parAction);
        ~MusicInputSyncronisationItem() override;

        // Update thread.
        void VirtualExecute() override;

    private:
        safeptr<MusicManager> FMusicManager;
        safeptr<MusicPlayer> FMusicPlayer;
        MusicInputAction::Type FAction;
    };

    // The M key: each press sends the Minor command. Bound from its
    // construction to its destruction, on input layer 1.
    class MusicInputListener : public AKeyInputListener
    {
    public:
        explicit MusicInputListener(MusicManager* parMusicManager);
        ~MusicInputListener() override;

    protected:
        void VirtualRegisterInputs() override;
        // Render thread, during input dispatch.
        void VirtualOnKeyEvent(KeyEvent& parEvent) override;

    private:
        safeptr<MusicManager> FMusicManager;
    };

    // The progress bar's seek: the render thread stores times, the update
    // thread seeks once per step to the last of them.
    class MusicTimerSynchronisationItem : public APermanentSynchronisationItemToUpdate
    {
    public:
        explicit MusicTimerSynchronisationItem(MusicPlayer* parMusicPlayer);
        ~MusicTimerSynchronisationItem() override;

        // Render thread; seconds from the first state.
        void SetTime(float parSeconds);

        // Update thread.
        void VirtualExecute() override;

    private:
        safeptr<MusicPlayer> FMusicPlayer;
        // Written on the render thread while the update thread may read it.
        std::atomic<float> FTime;
    };
} // namespace Music
} // namespace Global
