// The music manager.
#include "app/Sources/Music/MusicManager.h"

#include "app/Sources/Audio/Clavina.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Timer.h"

#include <iomanip> // for std::setprecision
#include <iostream>

namespace Global
{
namespace Music
{
    namespace
    {
        // Milliseconds with five decimals; the format stays set on the
        // standard output afterwards.
        void PrintTiming(char const* parLabel, Timer const& parTimer)
        {
            std::cout << parLabel << std::fixed << std::setprecision(5) << parTimer.DiffInSec() * 1000.0f << "ms";
        }
    } // namespace

    // FAlgoType 0 selects Random in Compose until SetAlgoType changes it.
    MusicManager::MusicManager(AUpdater* parUpdater)
        : AUpdatable(parUpdater)
        , FAlgoType(0)
    {
    }

    MusicManager::~MusicManager()
    {
        // Terminate and SetMusicController(nullptr) are expected to have run by now. Anything
        // still held is reported and then released.
        ASSERT_ERROR(FMusicInputListener == nullptr);
        ASSERT_ERROR(FMusicInfosSynchroItem == nullptr);
        ASSERT_ERROR(FMusicPlayer == nullptr);
        ASSERT_ERROR(FMusicGenerator == nullptr);
        ASSERT_ERROR(FPatternGenerator == nullptr);
        FMusicInfosSynchroItem = nullptr;
        FMusicInputListener = nullptr;
        FMusicPlayer = nullptr;
        FMusicGenerator = nullptr;
        FPatternGenerator = nullptr;
    }

    void MusicManager::SetAlgoType(unsigned char parAlgorithm, std::wstring const& parSeed)
    {
        // The type is read again on every Compose. The seed only reaches the pattern generator in
        // Init, so a later seed does not take effect.
        FAlgoType = parAlgorithm;
        FSeed = parSeed;
    }

    void MusicManager::Init(Clavina* parPiano)
    {
        // The seed is given before any piece is composed.
        FPatternGenerator = TRACKED_NEW PatternGenerator();
        FPatternGenerator->SetSeedForNextMusic(FSeed);
        FMusicGenerator = TRACKED_NEW MusicGenerator();
        FMusicPlayer = TRACKED_NEW MusicPlayer(parPiano);
        // The old listener unbinds M before the new one binds it, or its
        // unbinding would take the new binding away.
        FMusicInputListener = nullptr;
        FMusicInputListener = TRACKED_NEW MusicInputListener(this);
    }

    void MusicManager::SetMusicController(IMusicPanel* parMusicController)
    {
        if (!ASSERT_FATAL(FMusicPlayer != nullptr))
            return;
        // The player gets the panel, null included, before the info item is posted or dropped.
        FMusicPlayer->SetMusicController(parMusicController);
        if (parMusicController != nullptr)
        {
            ASSERT_WARNING(FMusicInfosSynchroItem == nullptr);
            // One item per panel, kept until the panel is cleared. A second panel without clearing
            // is reported and replaces it.
            FMusicInfosSynchroItem =
                ISynchronisationItem::Post(TRACKED_NEW MusicInfoSynchronisationItem(parMusicController));
        }
        else
        {
            ASSERT_WARNING(FMusicInfosSynchroItem != nullptr);
            FMusicInfosSynchroItem = nullptr;
        }
    }

    void MusicManager::GenerateMusic()
    {
        Compose(false);
    }

    void MusicManager::MinorMusic()
    {
        Compose(true);
    }

    void MusicManager::Compose(bool parMinor)
    {
        // This first timing covers only the step that changes the structure.
        Timer timer;
        if (!ASSERT_FATAL(FPatternGenerator != nullptr))
            return;
        // The minor step overrides the algorithm type.
        if (parMinor)
        {
            FPatternGenerator->Minor();
        }
        else if (FAlgoType == 1)
        {
            FPatternGenerator->PatternRepeat();
        }
        else
        {
            // Unknown types are reported and fall back to Random.
            if (FAlgoType != 0)
                ASSERT_ERROR(false, "algorithm: ", FAlgoType);
            FPatternGenerator->Random();
        }
        PrintTiming("Generated in ", timer);
        std::cout << std::endl;

        // The timer is reset, so the second timing covers only the layout.
        timer.Reset();
        if (!ASSERT_FATAL(FMusicGenerator != nullptr))
            return;
        FMusicGenerator->GenerateMusic(FPatternGenerator.Get());
        PrintTiming("Created in ", timer);
        std::cout << "\n" << std::endl;

        if (!ASSERT_FATAL(FMusicPlayer != nullptr))
            return;
        // The player is set up from the new piece and started. The description is updated only
        // while a panel is set.
        FMusicPlayer->Init(FMusicGenerator.Get());
        FMusicPlayer->StartMusic();
        if (FMusicInfosSynchroItem != nullptr)
            FMusicInfosSynchroItem->SetMusicInfos(FPatternGenerator->GetPropertiesAsString());
    }

    bool MusicManager::Update()
    {
        if (ASSERT_FATAL(FMusicPlayer != nullptr))
            FMusicPlayer->Update();
        return false;
    }

    void MusicManager::Terminate()
    {
        // The listener goes first, and the rest follow in the reverse of their creation order in
        // Init. The info item should already have been cleared through
        // SetMusicController(nullptr).
        FMusicInputListener = nullptr;
        ASSERT_ERROR(FMusicInfosSynchroItem == nullptr);
        FMusicPlayer = nullptr;
        FMusicGenerator = nullptr;
        FPatternGenerator = nullptr;
    }
} // namespace Music
} // namespace Global
