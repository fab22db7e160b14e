// The music player.
//   ToMicroseconds: bounded conversion to the 32-bit clock
//   set-up and transport: Init, StartMusic, PauseMusic, ContinueMusic, StopMusic, SetSpeed
//   moving the position: Back, SetTime
//   the performance: Update
#include "app/Sources/Music/MusicPlayer.h"

#include "app/Sources/Audio/Clavina.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/ThreadManager.h"

#include <algorithm> // for std::clamp
#include <cmath>     // for std::isnan, roundf
#include <iterator>  // for std::prev
#include <limits>
#include <memory>

namespace Global
{
namespace Music
{
    namespace
    {
        // Nominal length of one update step, whatever the update loop's speed.
        constexpr double StepMicroseconds = 10000.0;

        enum PedalFlags : unsigned char
        {
            PressPedal = 1,
            ReleasePedal = 2,
        };
    } // namespace

    uint32_t ToMicroseconds(double parValue)
    {
        constexpr double largest = static_cast<double>(std::numeric_limits<uint32_t>::max());
        if (std::isnan(parValue) || parValue <= 0.0)
            return 0;
        if (parValue >= largest)
            return std::numeric_limits<uint32_t>::max();
        return static_cast<uint32_t>(parValue);
    }

    MusicPlayer::MusicPlayer(Clavina* parPiano)
        : FMusicGenerator(nullptr)
        , FNextStateIndex(0)
        , FTimeInUsec(0)
        , FStartDelay(0.0f)
        , FIsPlaying(false)
        , FPlaySpeed(1.0f)
        , FMusicController(nullptr)
        , FPiano(parPiano)
    {
        ASSERT_FATAL(FPiano != nullptr);
    }

    MusicPlayer::~MusicPlayer()
    {
        // Unregisters the item from the render queue.
        FTimerSynchroItem = nullptr;
        FMusicController = nullptr;
        FMusicGenerator = nullptr;
        FPiano = nullptr;
    }

    // ---- set-up and transport ------------------------------------------

    void MusicPlayer::Init(MusicGenerator const* parMusicGenerator)
    {
        FMusicGenerator = parMusicGenerator;
        ASSERT_FATAL(FMusicGenerator != nullptr);
        FTimeInUsec = 0;
        FNextStateIndex = 0;
        FIsPlaying = false;
        if (FMusicController == nullptr || FMusicGenerator == nullptr)
            return;
        if (!ASSERT_FATAL(ThreadManager::HasInstance()))
            return;

        // The panel keeps this copy: the next composition rewrites the
        // generator's states while the render thread may still read them.
        PlayerStatesSnapshot const music =
            std::make_shared<std::vector<PlayerState> const>(FMusicGenerator->GetMusic().states);
        unsigned char const tempo = FMusicGenerator->GetMainTempo();
        if (ThreadManager::GetInstance()->IsThread(ThreadType::Render))
        {
            FMusicController->SetMusic(music);
            FMusicController->SetTempo(tempo);
            FMusicController->PauseMusic();
            return;
        }
        PostNotice(MusicAction::PauseMusic);
        ISynchronisationItem::Post(
            TRACKED_NEW MusicSynchronisationItemToRender(FMusicController.Get(), MusicAction::SetMusic, music));
        ISynchronisationItem::Post(
            TRACKED_NEW MusicSynchronisationItemToRender(FMusicController.Get(), MusicAction::SetTempo, tempo));
    }

    void MusicPlayer::StartMusic()
    {
        if (!ASSERT_FATAL(FMusicGenerator != nullptr))
            return;
        FTimeInUsec = 0;
        FNextStateIndex = 0;
        FIsPlaying = true;
        if (FMusicController == nullptr)
        {
            FStartDelay = 0.0f;
            return;
        }
        PostNotice(MusicAction::PlayMusic);
        // The time the music view's height takes to scroll by at the main tempo.
        FStartDelay =
            (FMusicController->GetSizeInBeats() * 60.0f) / static_cast<float>(FMusicGenerator->GetMainTempo());
    }

    void MusicPlayer::PauseMusic()
    {
        CheckUpdateThread();
        FIsPlaying = false;
        PostNotice(MusicAction::PauseMusic);
        if (FPiano == nullptr)
            return;
        for (auto const& [key, endTime] : FPlayingNotes)
            FPiano->PauseNote(key);
    }

    void MusicPlayer::ContinueMusic()
    {
        CheckUpdateThread();
        FIsPlaying = true;
        PostNotice(MusicAction::PlayMusic);
        if (FPiano == nullptr)
            return;
        for (auto const& [key, endTime] : FPlayingNotes)
            FPiano->ContinueNote(key);
    }

    void MusicPlayer::StopMusic(bool parSustain)
    {
        CheckUpdateThread();
        FIsPlaying = false;
        FTimeInUsec = 0;
        PostNotice(MusicAction::PauseMusic);
        PostNotice(MusicAction::StopMusic);
        FNextStateIndex = 0;
        StopPlayingNotes();
        if (FPiano != nullptr)
            FPiano->SetSustain(parSustain);
    }

    void MusicPlayer::SetSpeed(float parSpeed)
    {
        // Bounded so that a step of the clock always fits its 32 bits; a
        // speed that is not a number leaves the speed as it is.
        if (!ASSERT_WARNING(parSpeed >= 0.0f && parSpeed <= MaxSpeed, "speed: ", parSpeed))
            parSpeed = std::isnan(parSpeed) ? FPlaySpeed : std::clamp(parSpeed, 0.0f, MaxSpeed);
        FPlaySpeed = parSpeed;
        if (FMusicController != nullptr)
            ISynchronisationItem::Post(TRACKED_NEW MusicSynchronisationItemToRender(FMusicController.Get(),
                                                                                    MusicAction::SetSpeed, FPlaySpeed));
    }

    // ---- moving the position -------------------------------------------

    void MusicPlayer::Back()
    {
        CheckUpdateThread();
        if (!ASSERT_FATAL(FMusicGenerator != nullptr))
            return;
        std::vector<PlayerState> const& states = FMusicGenerator->GetMusic().states;
        std::vector<PlayerProperties> const& properties = FMusicGenerator->GetMusic().properties;
        if (states.empty())
            return;
        float const now = GetNow();
        if (!(now > 0.0f))
            return; // the lead-in

        // The section in force: the last one that starts no later than now.
        auto it = properties.begin();
        while (it != properties.end() && !(it->time > now))
            ++it;
        if (!ASSERT_ERROR(it != FMusicGenerator->GetMusic().properties.begin()))
            return;
        PlayerProperties const& section = *std::prev(it);
        if (!ASSERT_ERROR(section.tempo != 0 && section.beats_per_measure != 0, "tempo: ", section.tempo,
                          ", beats per measure: ", section.beats_per_measure))
            return;

        float const tempo = static_cast<float>(section.tempo);
        float const beatsPerMeasure = static_cast<float>(section.beats_per_measure);
        float const measures = ((now - section.time) * tempo) / (beatsPerMeasure * 60.0f);
        int const target = static_cast<int>(roundf(measures)) - 1;
        float time = section.time + ((static_cast<float>(target) * beatsPerMeasure) * 60.0f) / tempo;
        if (time < 0.0f)
            time = 0.0f;

        FTimeInUsec = ToMicroseconds((time + FStartDelay) * 1000000.0f);

        // The states from the target time on play again, one that starts
        // exactly then included. An index past the last state stands for a
        // position after the target.
        uint32_t index = FNextStateIndex;
        while (index != 0)
        {
            if (index < states.size() && states[index].time < time)
            {
                ++index;
                break;
            }
            --index;
        }
        FNextStateIndex = index;

        if (FTimerSynchroItem != nullptr)
            FTimerSynchroItem->SetTimer(time);
        StopPlayingNotes();
    }

    void MusicPlayer::SetTime(unsigned int parTimeInUsec)
    {
        if (!ASSERT_FATAL(FMusicGenerator != nullptr))
            return;
        FTimeInUsec = parTimeInUsec + ToMicroseconds(FStartDelay * 1000000.0f);
        float const now = GetNow();

        std::vector<PlayerState> const& states = FMusicGenerator->GetMusic().states;
        uint32_t index = 0;
        while (index < states.size() && !(states[index].time > now))
            ++index;
        // The last state at or before the new position sounds again.
        if (index < states.size() && index > 0)
            --index;
        FNextStateIndex = index;

        // A seek, backwards above all, must not leave the old notes holding
        // their keys and sources until their old end times.
        StopPlayingNotes();
    }

    // ---- the performance -----------------------------------------------

    void MusicPlayer::Update()
    {
        if (FPiano == nullptr || FMusicGenerator == nullptr)
            return;
        if (FIsPlaying)
            FTimeInUsec += ToMicroseconds(static_cast<double>(FPlaySpeed) * StepMicroseconds);
        float const now = GetNow();
        if (FTimerSynchroItem != nullptr)
            FTimerSynchroItem->SetTimer(now);

        for (auto it = FPlayingNotes.begin(); it != FPlayingNotes.end();)
        {
            if (now >= it->second)
            {
                FPiano->StopNote(it->first);
                it = FPlayingNotes.erase(it);
            }
            else
            {
                ++it;
            }
        }

        // Every state that became due since the last step plays now; its
        // notes end relative to this now.
        std::vector<PlayerState> const& states = FMusicGenerator->GetMusic().states;
        while (FNextStateIndex < states.size() && states[FNextStateIndex].time < now)
        {
            PlayState(states[FNextStateIndex], now);
            ++FNextStateIndex;
        }

        if (FIsPlaying && FNextStateIndex >= states.size() && FPlayingNotes.empty())
            StopMusic(true);
    }

    void MusicPlayer::SetMusicController(IMusicPanel* parMusicController)
    {
        ASSERT_WARNING(FMusicController.Get() != parMusicController);
        FMusicController = parMusicController;
        if (parMusicController != nullptr)
        {
            ASSERT_WARNING(FTimerSynchroItem == nullptr);
            FTimerSynchroItem =
                ISynchronisationItem::Post(TRACKED_NEW MusicTimerSynchronisationItemToRender(parMusicController));
        }
        else
        {
            ASSERT_WARNING(FTimerSynchroItem != nullptr);
            FTimerSynchroItem = nullptr;
        }
    }

    // ---- helpers -------------------------------------------------------

    float MusicPlayer::GetNow() const
    {
        std::vector<PlayerState> const& states = FMusicGenerator->GetMusic().states;
        float const clock = static_cast<float>(FTimeInUsec) / 1000000.0f;
        if (states.empty())
            return clock;
        return (states.front().time + clock) - FStartDelay;
    }

    void MusicPlayer::StopPlayingNotes()
    {
        while (!FPlayingNotes.empty())
        {
            auto const lowest = FPlayingNotes.begin();
            if (FPiano != nullptr)
                FPiano->StopNote(lowest->first);
            FPlayingNotes.erase(lowest);
        }
    }

    void MusicPlayer::PlayState(PlayerState const& parState, float parNow)
    {
        // Both flags: the pedal goes up, then down again.
        if ((parState.flags & ReleasePedal) != 0)
            FPiano->SetSustain(false);
        if ((parState.flags & PressPedal) != 0)
            FPiano->SetSustain(true);
        for (PlayerNote const& note : parState.notes)
        {
            FPiano->PlayNote(note.key, note.volume, note.label);
            FPlayingNotes[note.key] = parNow + note.duration;
        }
    }

    void MusicPlayer::PostNotice(MusicAction::Type parAction)
    {
        if (FMusicController != nullptr)
            ISynchronisationItem::Post(TRACKED_NEW MusicSynchronisationItemToRender(FMusicController.Get(), parAction));
    }

    bool MusicPlayer::CheckUpdateThread() const
    {
        if (!ASSERT_FATAL(ThreadManager::HasInstance()))
            return false;
        return ASSERT_ERROR(ThreadManager::GetInstance()->IsThread(ThreadType::Update));
    }
} // namespace Music
} // namespace Global
