// The base of every screen: one full page of the application, built in two
// halves, the UI on the render thread and the update-side objects on the
// update thread. The screen loader drives the hooks; this base records which
// half is loaded and runs the load and unload hooks of one screen one at a
// time.
#pragma once

#include "utility/Sources/SmartPointer.h"
#include "utility/Sources/Thread/ThreadManager.h"

#include <mutex>

namespace Global
{
class AUpdater;
class ARenderer;
class ScreenLoader;

// The application's screens; a screen's id is its index in the loader.
namespace ProjectScreen
{
    enum Type : unsigned int
    {
        Piano = 0,
        MainMenu = 1,
        Length = 2 // the number of screens; as a target, no screen
    };
} // namespace ProjectScreen

class Screen : public virtual SmartPointer
{
public:
    // Registers the screen with the loader, which owns it from then on.
    Screen(ScreenLoader* parScreenLoader, unsigned int parScreenID);
    ~Screen() override;

    // Each on the thread it names, under FScreenMutex.
    void Load(AUpdater* parUpdater, ARenderer* parRenderer, ThreadType::Type parThread);
    void Unload(ThreadType::Type parThread);
    // Once both halves are loaded, on the thread that loaded last.
    void OnScreenLoad();
    // Before either half unloads, on the thread that unloads first.
    void OnScreenUnload();
    bool IsThreadLoaded(ThreadType::Type parThread) const;
    unsigned int GetID() const { return FScreenID; }

    // Called by the loader on each thread before that thread's Unload when a
    // screen follows: hands over what survives the change and registers the
    // exit animations (ScreenLoader::AddAnimated). Not under FScreenMutex.
    virtual void Export(Screen* parScreenTo, ThreadType::Type parThread) = 0;

protected:
    // The hooks run under FScreenMutex: they must not call the four
    // operations above on their own screen.
    virtual void VirtualLoad(AUpdater* parUpdater, ARenderer* parRenderer, ThreadType::Type parThread) = 0;
    virtual void VirtualOnScreenLoad() = 0;
    virtual void VirtualOnScreenUnload() = 0;
    virtual void VirtualUnload(ThreadType::Type parThread) = 0;

    safeptr<ScreenLoader> FScreenLoader;

private:
    unsigned int FScreenID;
    // Both guarded by FScreenMutex.
    bool FUpdateLoaded;
    bool FRenderLoaded;
    // Guards the two flags and runs the load and unload hooks one at a time.
    mutable std::mutex FScreenMutex;
};
} // namespace Global
