#include "graphics/Sources/AUpdater.h"

#include "graphics/Sources/LoopPacer.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/Thread/ThreadManager.h"
#include "utility/Sources/Timer.h"

#include <algorithm> // for std::find
#include <bit>       // for std::bit_cast
#include <cstdint>
#include <limits>

namespace Global
{
namespace
{
    // 2 to the power 64: the first period that the unsigned count cannot hold.
    constexpr float kPeriodLimit = 18446744073709551616.0f;
} // namespace

AUpdater::AUpdater()
    : FSpeed(1.0f)
    , FIsPaused(false)
    , FQuit(false)
{
}

AUpdater::~AUpdater()
{
    ASSERT_ERROR(FUpdateList.empty());
}

void AUpdater::Init(IListener* parQuitListener)
{
    VirtualInit();
    SynchronisationManagerToUpdate::CreateInstance();
    FSynchronisationManager = SynchronisationManagerToUpdate::GetInstance();
    PrioritySynchronisationManagerToUpdate::CreateInstance();
    FPrioritySynchronisationManager = PrioritySynchronisationManagerToUpdate::GetInstance();
    FQuitListener = parQuitListener;
    ASSERT_FATAL(FQuitListener != nullptr);
    FQuit = false;
}

unsigned long long AUpdater::StepPeriod(float parSpeed)
{
    // Single precision, as the factor itself.
    float const period = 10000.0f / parSpeed;
    if (!ASSERT_WARNING(parSpeed > 0.0f && period < kPeriodLimit, "speed factor: ", parSpeed))
        return std::numeric_limits<unsigned long long>::max();
    return static_cast<unsigned long long>(period);
}

void AUpdater::Run()
{
    if (ASSERT_FATAL(ThreadManager::HasInstance()))
        ASSERT_ERROR(ThreadManager::GetInstance()->IsThread(ThreadType::Update));

    // The period follows FSpeed at every test; it is worked out again only
    // when the factor changed, so a bad factor is reported once.
    std::uint32_t periodSpeedBits = std::bit_cast<std::uint32_t>(FSpeed);
    unsigned long long period = StepPeriod(FSpeed);
    Timer clock;
    LoopPacer pacer(0, CatchUpUsec);
    while (!(FQuit && IsPriorityQueueEmpty()))
    {
        if (std::bit_cast<std::uint32_t>(FSpeed) != periodSpeedBits)
        {
            periodSpeedBits = std::bit_cast<std::uint32_t>(FSpeed);
            period = StepPeriod(FSpeed);
        }
        unsigned long long const now = clock.DiffInUsec();
        if (!pacer.TakeStep(now, period))
        {
            FSleeper.SleepFor(pacer.UsecUntilDue(now, period));
            continue;
        }
        if (Update() && !FQuit)
        {
            if (ASSERT_FATAL(FQuitListener != nullptr))
                FQuitListener->Call();
            // The listener may have built render items and ended the loop:
            // hand them over before this thread stops running passes.
            ISynchronisationItem::PostPending();
        }
    }
}

bool AUpdater::IsPriorityQueueEmpty() const
{
    return FPrioritySynchronisationManager == nullptr || FPrioritySynchronisationManager->IsEmpty();
}

bool AUpdater::Update()
{
    bool const pausedAtStart = FIsPaused;
    if (!pausedAtStart && FSynchronisationManager != nullptr)
    {
        // Held off by another thread: the items wait for the next step.
        std::unique_lock<std::recursive_mutex> lock(FMutex, std::try_to_lock);
        if (lock.owns_lock())
            FSynchronisationManager->ExecuteAll();
    }
    if (FPrioritySynchronisationManager != nullptr)
        FPrioritySynchronisationManager->ExecuteAll();
    // A priority item of this step may have paused the loop.
    if (pausedAtStart || FIsPaused)
        return false;

    bool const quit = UpdateAll();
    // Render items that the updatables built are complete: hand them over
    // now rather than at the next step.
    ISynchronisationItem::PostPending();
    return quit;
}

bool AUpdater::UpdateAll()
{
    std::unique_lock<std::recursive_mutex> lock(FMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    for (safeptr<AUpdatable>& updatable : FUpdateList)
    {
        if (updatable->Update())
            return true;
    }
    return false;
}

void AUpdater::Stop()
{
    FQuitListener = nullptr;
    FPrioritySynchronisationManager = nullptr;
    PrioritySynchronisationManagerToUpdate::DeleteInstance();
    FSynchronisationManager = nullptr;
    SynchronisationManagerToUpdate::DeleteInstance();
    VirtualStop();
    ASSERT_ERROR(FUpdateList.empty());
}

void AUpdater::DiscardWaitingItems()
{
    if (FPrioritySynchronisationManager != nullptr)
        FPrioritySynchronisationManager->DiscardWaitingItems();
    if (FSynchronisationManager != nullptr)
        FSynchronisationManager->DiscardWaitingItems();
}

void AUpdater::RunWaitingItems()
{
    ASSERT_ERROR(FIsPaused);
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    if (FSynchronisationManager != nullptr)
        FSynchronisationManager->ExecuteAll();
}

bool AUpdater::HasWaitingItems() const
{
    return FSynchronisationManager != nullptr && !FSynchronisationManager->IsEmpty();
}

void AUpdater::Pause()
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    ASSERT_WARNING(!FIsPaused);
    FIsPaused = true;
    // Its items stay queued and run at the first step after Unpause.
    if (FSynchronisationManager != nullptr)
        ASSERT_WARNING(FSynchronisationManager->IsEmpty());
}

void AUpdater::Unpause()
{
    ASSERT_WARNING(FIsPaused);
    FIsPaused = false;
}

bool AUpdater::IsPaused() const
{
    return FIsPaused;
}

void AUpdater::Quit()
{
    FQuit = true;
    FSleeper.Wake();
}

void AUpdater::AddUpdatable(AUpdatable* parUpdatable)
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    for (safeptr<AUpdatable> const& updatable : FUpdateList)
    {
        if (updatable == parUpdatable)
            ASSERT_ERROR(false);
    }
    FUpdateList.push_back(safeptr<AUpdatable>(parUpdatable));
}

void AUpdater::RemoveUpdatable(AUpdatable* parUpdatable)
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    auto const it = std::find(FUpdateList.begin(), FUpdateList.end(), parUpdatable);
    if (ASSERT_ERROR(it != FUpdateList.end()))
        FUpdateList.erase(it);
}

AUpdatable::AUpdatable(AUpdater* parUpdater)
    : FUpdater(parUpdater)
{
    if (ASSERT_FATAL(FUpdater != nullptr))
        FUpdater->AddUpdatable(this);
}

AUpdatable::~AUpdatable()
{
    if (ASSERT_FATAL(FUpdater != nullptr))
        FUpdater->RemoveUpdatable(this);
    FUpdater = nullptr;
}
} // namespace Global
