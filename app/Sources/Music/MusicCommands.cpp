// Player commands, the M-key listener and the seek item.
#include "app/Sources/Music/MusicCommands.h"

#include "app/Sources/Music/MusicManager.h"
#include "app/Sources/Music/MusicPlayer.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

#include <GLFW/glfw3.h>

namespace Global
{
namespace Music
{
    namespace
    {
        constexpr unsigned int Layer = 1; // input layer of the listener
    }                                     // namespace

    // ---- MusicInputSyncronisationItem ----------------------------------

    MusicInputSyncronisationItem::MusicInputSyncronisationItem(MusicManager* parMusicManager,
                                                               MusicInputAction::Type parAction)
        : FMusicManager(parMusicManager)
        , FMusicPlayer(nullptr)
        , FAction(parAction)
    {
        if (ASSERT_FATAL(FMusicManager != nullptr))
            FMusicPlayer = FMusicManager->GetMusicPlayer();
    }

    MusicInputSyncronisationItem::MusicInputSyncronisationItem(MusicPlayer* parMusicPlayer,
                                                               MusicInputAction::Type parAction)
        : FMusicManager(nullptr)
        , FMusicPlayer(parMusicPlayer)
        , FAction(parAction)
    {
    }

    MusicInputSyncronisationItem::~MusicInputSyncronisationItem()
    {
        FMusicManager = nullptr;
        FMusicPlayer = nullptr;
    }

    void MusicInputSyncronisationItem::VirtualExecute()
    {
        if (!ASSERT_FATAL(FMusicPlayer != nullptr))
            return;
        // The M key listens from the manager's Init on, before the piano
        // screen's load step composes the first piece: a command that comes
        // earlier has no piece to act on and is dropped (the runner sees to it).
        MusicCommandRunner<MusicManager, MusicPlayer>(FMusicManager.Get(), FMusicPlayer.Get()).Run(FAction);
    }

    // ---- MusicInputListener --------------------------------------------

    MusicInputListener::MusicInputListener(MusicManager* parMusicManager)
        : AKeyInputListener(Layer)
        , FMusicManager(parMusicManager)
    {
        ASSERT_FATAL(FMusicManager != nullptr);
        // From the update thread the input manager hands the binding to the
        // render thread and waits until it is made there.
        RegisterInputs();
    }

    MusicInputListener::~MusicInputListener()
    {
        UnRegisterInputsIFN();
        FMusicManager = nullptr;
    }

    void MusicInputListener::VirtualRegisterInputs()
    {
        LinkInput(GLFW_KEY_M, GLFW_PRESS);
    }

    void MusicInputListener::VirtualOnKeyEvent(KeyEvent& parEvent)
    {
        if (parEvent.action != GLFW_PRESS)
            return;
        if (parEvent.key != GLFW_KEY_M)
        {
            ASSERT_ERROR(false, "key: ", parEvent.key);
            return;
        }
        if (ASSERT_FATAL(FMusicManager != nullptr))
            ISynchronisationItem::Post(
                TRACKED_NEW MusicInputSyncronisationItem(FMusicManager.Get(), MusicInputAction::Minor));
    }

    // ---- MusicTimerSynchronisationItem ---------------------------------

    MusicTimerSynchronisationItem::MusicTimerSynchronisationItem(MusicPlayer* parMusicPlayer)
        : FMusicPlayer(parMusicPlayer)
        , FTime(0.0f)
    {
    }

    MusicTimerSynchronisationItem::~MusicTimerSynchronisationItem()
    {
        FMusicPlayer = nullptr;
    }

    void MusicTimerSynchronisationItem::SetTime(float parSeconds)
    {
        FTime.store(parSeconds, std::memory_order_relaxed);
        Modify();
    }

    void MusicTimerSynchronisationItem::VirtualExecute()
    {
        if (!ASSERT_FATAL(FMusicPlayer != nullptr))
            return;
        FMusicPlayer->SetTime(ToMicroseconds(FTime.load(std::memory_order_relaxed) * 1000000.0f));
    }
} // namespace Music
} // namespace Global
