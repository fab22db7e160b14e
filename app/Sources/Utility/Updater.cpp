// The application's update loop and its speed keys.
#include "app/Sources/Utility/Updater.h"

#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

#include <algorithm> // for std::min, std::max

namespace Global
{
Updater::Updater() {}

Updater::~Updater()
{
    // Both pointers must already be null, which means VirtualStop has run; these checks report a
    // destruction without it.
    ASSERT_ERROR(FOpenalManager == nullptr);
    ASSERT_ERROR(FSpeedInputListener == nullptr);
    FOpenalManager = nullptr;
    FSpeedInputListener = nullptr;
}

void Updater::VirtualInit()
{
    // The listener keeps this updater's address, so VirtualStop releases it before anything else.
    FSpeedInputListener = TRACKED_NEW UpdaterInputListener(this);
    FOpenalManager = TRACKED_NEW OpenalManager();
    FOpenalManager->Init();
}

void Updater::VirtualStop()
{
    FSpeedInputListener = nullptr;
    // The device is stopped before its manager is released.
    if (FOpenalManager != nullptr)
        FOpenalManager->Stop();
    FOpenalManager = nullptr;
}

void Updater::SpeedUp()
{
    // Doubling from 1, six presses reach 64 and further presses stay there. Powers of two are
    // exact in float, so halving later returns to the same values.
    FSpeed = std::min(FSpeed * 2.0f, MaxSpeed);
}

void Updater::SpeedDown()
{
    // Halving bottoms out at 1/64 after six presses from 1.
    FSpeed = std::max(FSpeed / 2.0f, MinSpeed);
}

void Updater::SpeedReset()
{
    FSpeed = 1.0f;
}

UpdaterInputListener::UpdaterInputListener(Updater* parUpdater)
    : AKeyInputListener(1)
    , FUpdater(parUpdater)
{
    ASSERT_FATAL(FUpdater != nullptr);
    RegisterInputs();
}

UpdaterInputListener::~UpdaterInputListener()
{
    UnRegisterInputsIFN();
    FUpdater = nullptr;
}

void UpdaterInputListener::VirtualRegisterInputs()
{
    LinkInput(KeypadAdd, 1);
    LinkInput(KeypadSubtract, 1);
    LinkInput(KeypadMultiply, 1);
}

void UpdaterInputListener::VirtualOnKeyEvent(KeyEvent& parKeyEvent)
{
    // Action 1 is a press, the same action the links use; any other action is ignored.
    if (parKeyEvent.action != 1 || FUpdater == nullptr)
        return;
    // The key is not acted on here: it travels to the update thread as an item, so that thread
    // alone writes FSpeed.
    ISynchronisationItem::Post(TRACKED_NEW UpdaterInputSyncronisationItem(FUpdater, parKeyEvent.key));
}

UpdaterInputSyncronisationItem::UpdaterInputSyncronisationItem(Updater* parUpdater, int parKey)
    : FUpdater(parUpdater)
    , FKey(parKey)
{
}

UpdaterInputSyncronisationItem::~UpdaterInputSyncronisationItem()
{
    FUpdater = nullptr;
}

void UpdaterInputSyncronisationItem::VirtualExecute()
{
    if (!ASSERT_FATAL(FUpdater != nullptr))
        return;
    switch (FKey)
    {
    case UpdaterInputListener::KeypadMultiply:
        FUpdater->SpeedReset();
        break;
    case UpdaterInputListener::KeypadSubtract:
        FUpdater->SpeedDown();
        break;
    case UpdaterInputListener::KeypadAdd:
        FUpdater->SpeedUp();
        break;
    default:
        // Only the three linked keys are ever posted, so any other key reaching here is reported.
        ASSERT_ERROR(false);
        break;
    }
}
} // namespace Global
