// The music player: performs a composed piece on the piano in time. A
// microsecond clock advances once per update step by the player's own speed;
// due states start their notes and move the pedal, ended notes stop, and the
// music panel hears of every change and of the play time.
#pragma once

#include "app/Sources/Music/IMusicPanel.h"
#include "app/Sources/Music/MusicGenerator.h"
#include "app/Sources/Music/MusicNotices.h"
#include "utility/Sources/SmartPointer.h"

#include <atomic>
#include <cstdint>
#include <map>

namespace Global
{
class Clavina; // the piano instrument (Audio/Clavina.h)

namespace Music
{
    // Seconds (or speed × 10000) as a count of microseconds, truncated toward
    // zero in double precision: NaN and values below 0 give 0, values past
    // the 32-bit range give its largest count.
    uint32_t ToMicroseconds(double parValue);

    // Threads: Update, the transport operations and SetTime on the update
    // thread; Init and StartMusic on the thread that composes the piece;
    // SetMusicController on the thread of the piano screen's load or unload
    // step; IsPlaying on any thread.
    class MusicPlayer : public virtual SmartPointer
    {
    public:
        // The largest speed factor: its clock step (× 10000 microseconds)
        // still fits the 32-bit clock.
        static constexpr float MaxSpeed = 429496.0f;

        explicit MusicPlayer(Clavina* parPiano);
        virtual ~MusicPlayer();

        // Binds the piece, leaves the player stopped at its start and gives
        // the piece and its tempo to the panel.
        void Init(MusicGenerator const* parMusicGenerator);
        // Plays from the start after a lead-in of the music view's height.
        void StartMusic();
        void PauseMusic();
        void ContinueMusic();
        // Back to the start, every sounding note stopped, the pedal left at
        // parSustain.
        void StopMusic(bool parSustain);
        // Bounded to 0 to MaxSpeed.
        void SetSpeed(float parSpeed);
        float GetSpeed() const { return FPlaySpeed; }
        // To the start of the current measure, or of the previous one when
        // less than half of the current one has passed.
        void Back();
        // Seek to parTimeInUsec counted from the first state; stops the notes
        // that sound.
        void SetTime(unsigned int parTimeInUsec);
        // Any thread.
        bool IsPlaying() const { return FIsPlaying.load(std::memory_order_relaxed); }
        // Whether Init has bound a piece: until then the transport has
        // nothing to act on. Update thread, or while the update loop is held.
        bool HasMusic() const { return FMusicGenerator != nullptr; }

        // One step of the performance.
        void Update();

        // Sets or, with null, clears the panel and the item of the play time.
        void SetMusicController(IMusicPanel* parMusicController);

    private:
        // The position on the piece's time line, in seconds.
        float GetNow() const;
        // Stops and forgets every sounding note, lowest key first.
        void StopPlayingNotes();
        void PlayState(PlayerState const& parState, float parNow);
        void PostNotice(MusicAction::Type parAction);
        bool CheckUpdateThread() const;

        safeptr<MusicGenerator const> FMusicGenerator;
        std::map<uint8_t, float> FPlayingNotes; // key id -> end time in seconds
        uint32_t FNextStateIndex;
        uint32_t FTimeInUsec; // wraps after about 71.6 minutes
        float FStartDelay;    // seconds of lead-in before the first state
        // Written on the update thread, read by the render thread.
        std::atomic<bool> FIsPlaying;
        float FPlaySpeed;
        safeptr<IMusicPanel> FMusicController;
        // Present exactly while a panel is set.
        scopedptr<MusicTimerSynchronisationItemToRender> FTimerSynchroItem;
        safeptr<Clavina> FPiano;
    };
} // namespace Music
} // namespace Global
