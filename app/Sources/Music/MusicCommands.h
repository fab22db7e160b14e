// What goes towards the music player: the player commands (MusicInputAction)
// sent by the transport buttons, the progress bar and the M key, what carries
// them out, the M-key listener, and the permanent seek item of the progress
// bar. All are built on the render thread and carried out on the update
// thread; the piano screen's terminal keys carry out the same commands
// directly on the update thread.
#pragma once

#include "graphics/Sources/Inputs/InputListener.h"
#include "utility/Sources/Assert.h"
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

    // Carries out player commands on one player, with the manager that
    // composes the new pieces: the one place that says what each command does,
    // for the command items and the terminal keys alike. Written for any
    // manager and player with the music manager's and player's operations, so
    // that tests drive it with stand-ins. Update thread.
    template <class Manager, class Player>
    class MusicCommandRunner
    {
    public:
        // The caller checks the player. The manager may be null (the progress
        // bar's commands): NewMusic and Minor then stop the piece, report the
        // missing manager and compose nothing.
        MusicCommandRunner(Manager* parMusicManager, Player* parMusicPlayer)
            : FMusicManager(parMusicManager)
            , FMusicPlayer(parMusicPlayer)
        {
        }

        // Before the player has a piece no command does anything. Every stop
        // releases the pedal.
        void Run(MusicInputAction::Type parAction) const;

    private:
        Manager* FMusicManager;
        Player* FMusicPlayer;
    };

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

    template <class Manager, class Player>
    void MusicCommandRunner<Manager, Player>::Run(MusicInputAction::Type parAction) const
    {
        if (!FMusicPlayer->HasMusic())
            return;
        switch (parAction)
        {
        case MusicInputAction::PlayPause:
            if (FMusicPlayer->IsPlaying())
                FMusicPlayer->PauseMusic();
            else
                FMusicPlayer->ContinueMusic();
            break;
        case MusicInputAction::Stop:
            FMusicPlayer->StopMusic(false);
            break;
        case MusicInputAction::Replay:
            FMusicPlayer->StopMusic(false);
            FMusicPlayer->StartMusic();
            break;
        case MusicInputAction::NewMusic:
            FMusicPlayer->StopMusic(false);
            if (ASSERT_FATAL(FMusicManager != nullptr))
                FMusicManager->GenerateMusic();
            break;
        case MusicInputAction::Back:
            FMusicPlayer->Back();
            break;
        case MusicInputAction::SlowDown:
            FMusicPlayer->SetSpeed(FMusicPlayer->GetSpeed() / 2.0f);
            break;
        case MusicInputAction::NormalSpeed:
            FMusicPlayer->SetSpeed(1.0f);
            break;
        case MusicInputAction::SpeedUp:
            FMusicPlayer->SetSpeed(FMusicPlayer->GetSpeed() * 2.0f);
            break;
        case MusicInputAction::Minor:
            FMusicPlayer->StopMusic(false);
            if (ASSERT_FATAL(FMusicManager != nullptr))
                FMusicManager->MinorMusic();
            break;
        default:
            ASSERT_ERROR(false, "action: ", parAction);
            break;
        }
    }
} // namespace Music
} // namespace Global
