// The application's update loop: the OpenAL device, opened before the piano
// loads its samples, and the keypad keys that change the speed of the whole
// update thread (keypad + doubles, keypad - halves, keypad * resets).
#pragma once

#include "app/Sources/Audio/OpenalManager.h"
#include "graphics/Sources/AUpdater.h"
#include "graphics/Sources/Inputs/InputListener.h"
#include "utility/Sources/SmartPointer.h"
#include "utility/Sources/Thread/SynchronisationItem.h"

namespace Global
{
class UpdaterInputListener;

class Updater : public AUpdater
{
public:
    // The speed factor stays within these bounds, so that the step period
    // stays finite and positive: 156 to 640000 microseconds.
    static constexpr float MinSpeed = 1.0f / 64.0f;
    static constexpr float MaxSpeed = 64.0f;

    Updater();
    ~Updater() override;

    // Update thread only (through the speed keys' items).
    void SpeedUp();
    void SpeedDown();
    void SpeedReset();
    float GetSpeed() const { return FSpeed; }

protected:
    void VirtualInit() override;
    void VirtualStop() override;

private:
    scopedptr<UpdaterInputListener> FSpeedInputListener;
    scopedptr<OpenalManager> FOpenalManager;
};

// The three keypad keys, on input layer 1; each press becomes an item for the
// update thread, which alone writes the speed factor.
class UpdaterInputListener : public AKeyInputListener
{
public:
    static constexpr int KeypadMultiply = 332;
    static constexpr int KeypadSubtract = 333;
    static constexpr int KeypadAdd = 334;

    explicit UpdaterInputListener(Updater* parUpdater);
    ~UpdaterInputListener() override;

protected:
    void VirtualRegisterInputs() override;
    // Render thread.
    void VirtualOnKeyEvent(KeyEvent& parKeyEvent) override;

private:
    safeptr<Updater> FUpdater;
};

class UpdaterInputSyncronisationItem : public ISynchronisationItemToUpdate
{
public:
    UpdaterInputSyncronisationItem(Updater* parUpdater, int parKey);
    ~UpdaterInputSyncronisationItem() override;
    // Update thread.
    void VirtualExecute() override;

private:
    safeptr<Updater> FUpdater;
    int FKey;
};
} // namespace Global
