// Notices, the play time and the piece's description for the music panel.
#include "app/Sources/Music/MusicNotices.h"

#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

namespace Global
{
namespace Music
{
    namespace
    {
        // Copies the states into a shared const vector. The panel keeps reading this copy while a
        // later GenerateMusic rewrites the generator's own piece. A null generator gives a null
        // snapshot.
        PlayerStatesSnapshot SnapshotOf(MusicGenerator const* parMusicGenerator)
        {
            if (parMusicGenerator == nullptr)
                return nullptr;
            return std::make_shared<std::vector<PlayerState> const>(parMusicGenerator->GetMusic().states);
        }
    } // namespace

    // Each constructor takes only the value its actions use and reports an action that does not
    // belong to it. The other fields stay at 0.
    MusicSynchronisationItemToRender::MusicSynchronisationItemToRender(IMusicPanel* parMusicController,
                                                                       MusicAction::Type parAction)
        : FMusicController(parMusicController)
        , FAction(parAction)
        , FValue(0.0f)
        , FTempoValue(0)
    {
        ASSERT_ERROR(parAction == MusicAction::StopMusic || parAction == MusicAction::PlayMusic ||
                     parAction == MusicAction::PauseMusic);
    }

    MusicSynchronisationItemToRender::MusicSynchronisationItemToRender(IMusicPanel* parMusicController,
                                                                       MusicAction::Type parAction, float parValue)
        : FMusicController(parMusicController)
        , FAction(parAction)
        , FValue(parValue)
        , FTempoValue(0)
    {
        ASSERT_ERROR(parAction == MusicAction::SetSize || parAction == MusicAction::SetSpeed);
    }

    MusicSynchronisationItemToRender::MusicSynchronisationItemToRender(IMusicPanel* parMusicController,
                                                                       MusicAction::Type parAction,
                                                                       unsigned char parTempoValue)
        : FMusicController(parMusicController)
        , FAction(parAction)
        , FValue(0.0f)
        , FTempoValue(parTempoValue)
    {
        ASSERT_ERROR(parAction == MusicAction::SetTempo);
    }

    // The copy is taken here, at construction, so the panel gets the piece as it was when the item
    // was made, not when it runs.
    MusicSynchronisationItemToRender::MusicSynchronisationItemToRender(IMusicPanel* parMusicController,
                                                                       MusicAction::Type parAction,
                                                                       MusicGenerator const* parMusicGenerator)
        : MusicSynchronisationItemToRender(parMusicController, parAction, SnapshotOf(parMusicGenerator))
    {
    }

    MusicSynchronisationItemToRender::MusicSynchronisationItemToRender(IMusicPanel* parMusicController,
                                                                       MusicAction::Type parAction,
                                                                       PlayerStatesSnapshot parMusic)
        : FMusicController(parMusicController)
        , FAction(parAction)
        , FValue(0.0f)
        , FTempoValue(0)
        , FMusic(std::move(parMusic))
    {
        ASSERT_ERROR(parAction == MusicAction::SetMusic);
        // A null snapshot is reported here and again at execution, where SetMusic is then skipped.
        ASSERT_FATAL(FMusic != nullptr);
    }

    MusicSynchronisationItemToRender::~MusicSynchronisationItemToRender()
    {
        FMusicController = nullptr;
    }

    void MusicSynchronisationItemToRender::VirtualExecute()
    {
        // The range check treats StopMusic and SetSpeed as the lowest and highest actions handled.
        // Any other value is reported and dropped before the controller is even checked.
        if (FAction < MusicAction::StopMusic || FAction > MusicAction::SetSpeed)
        {
            ASSERT_WARNING(false, "action: ", FAction);
            return;
        }
        if (!ASSERT_FATAL(FMusicController != nullptr))
            return;
        switch (FAction)
        {
        case MusicAction::StopMusic:
            FMusicController->StopMusic();
            break;
        case MusicAction::SetSize:
            FMusicController->SetSizeInBeats(FValue);
            break;
        case MusicAction::SetTempo:
            FMusicController->SetTempo(FTempoValue);
            break;
        case MusicAction::SetMusic:
            // The snapshot pointer is handed on, so the panel shares the copy rather than copying
            // it again.
            if (ASSERT_FATAL(FMusic != nullptr))
                FMusicController->SetMusic(FMusic);
            break;
        case MusicAction::PlayMusic:
            FMusicController->PlayMusic();
            break;
        case MusicAction::PauseMusic:
            FMusicController->PauseMusic();
            break;
        case MusicAction::SetSpeed:
            FMusicController->SetSpeed(FValue);
            break;
        }
    }

    MusicTimerSynchronisationItemToRender::MusicTimerSynchronisationItemToRender(IMusicPanel* parMusicController)
        : FMusicController(parMusicController)
        , FTimer(0.0f)
    {
        // A null panel is reported at construction; execution checks it again and then does
        // nothing.
        ASSERT_FATAL(FMusicController != nullptr);
    }

    MusicTimerSynchronisationItemToRender::~MusicTimerSynchronisationItemToRender()
    {
        FMusicController = nullptr;
    }

    void MusicTimerSynchronisationItemToRender::SetTimer(float parSeconds)
    {
        // The value is stored before Modify() is called, so whatever Modify sets off already finds
        // it. A newer store overwrites one that has not been executed yet.
        FTimer.store(parSeconds, std::memory_order_relaxed);
        Modify();
    }

    void MusicTimerSynchronisationItemToRender::VirtualExecute()
    {
        // Reads whichever time was stored last. Several SetTimer calls between two executions
        // reach the panel as a single value.
        if (ASSERT_FATAL(FMusicController != nullptr))
            FMusicController->SetTimer(FTimer.load(std::memory_order_relaxed));
    }
} // namespace Music

// ---- MusicInfoSynchronisationItem --------------------------------------

MusicInfoSynchronisationItem::MusicInfoSynchronisationItem(Music::IMusicPanel* parController)
    : FController(parController)
{
    // A null panel is reported here; VirtualExecute checks it again and skips.
    ASSERT_FATAL(FController != nullptr);
}

MusicInfoSynchronisationItem::~MusicInfoSynchronisationItem()
{
    FController = nullptr;
}

void MusicInfoSynchronisationItem::SetMusicInfos(std::wstring const& parMusicInfos)
{
    {
        // A string cannot be stored atomically, so the write is locked against the copy in
        // VirtualExecute.
        std::lock_guard<std::mutex> lock(FMutex);
        FMusicInfos = parMusicInfos;
    }
    Modify();
}

void MusicInfoSynchronisationItem::VirtualExecute()
{
    if (!ASSERT_FATAL(FController != nullptr))
        return;
    std::wstring infos;
    {
        // The text is copied under the lock and sent to the panel outside it, so the panel's work
        // never holds the mutex and never blocks SetMusicInfos.
        std::lock_guard<std::mutex> lock(FMutex);
        infos = FMusicInfos;
    }
    FController->SetMusicInfos(infos);
}
} // namespace Global
