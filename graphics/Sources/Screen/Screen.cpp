// The screen base: loaded flags per thread and the locked hook wrappers.
#include "graphics/Sources/Screen/Screen.h"

#include "graphics/Sources/Screen/ScreenLoader.h"
#include "utility/Sources/Assert.h"

namespace Global
{
// The loader keeps the screen from then on in its list under this id, which must be below the
// loader's screen count. Registration runs in the base constructor, before any derived part is
// built.
Screen::Screen(ScreenLoader* parScreenLoader, unsigned int parScreenID)
    : FScreenLoader(parScreenLoader)
    , FScreenID(parScreenID)
    , FUpdateLoaded(false)
    , FRenderLoaded(false)
{
    if (ASSERT_FATAL(FScreenLoader != nullptr))
        FScreenLoader->AddScreen(this);
}

Screen::~Screen()
{
    // Both halves must be unloaded before the screen is destroyed.
    ASSERT_ERROR(!FUpdateLoaded);
    ASSERT_ERROR(!FRenderLoaded);
    FScreenLoader = nullptr;
}

void Screen::Load(AUpdater* parUpdater, ARenderer* parRenderer, ThreadType::Type parThread)
{
    std::lock_guard<std::mutex> lock(FScreenMutex);
    if (parThread == ThreadType::Update)
        ASSERT_ERROR(!FUpdateLoaded || parThread != ThreadType::Update);
    if (parThread == ThreadType::Render)
        ASSERT_ERROR(!FRenderLoaded || parThread != ThreadType::Render);
    // The flag is set only after the hook returns. IsThreadLoaded on another thread waits on the
    // same mutex, so it answers false until the half is fully loaded. A thread type other than
    // Update or Render sets neither flag.
    VirtualLoad(parUpdater, parRenderer, parThread);
    if (parThread == ThreadType::Update)
        FUpdateLoaded = true;
    else if (parThread == ThreadType::Render)
        FRenderLoaded = true;
}

void Screen::Unload(ThreadType::Type parThread)
{
    std::lock_guard<std::mutex> lock(FScreenMutex);
    if (parThread == ThreadType::Update)
        ASSERT_ERROR(FUpdateLoaded || parThread != ThreadType::Update);
    if (parThread == ThreadType::Render)
        ASSERT_ERROR(FRenderLoaded || parThread != ThreadType::Render);
    // As in Load, the flag stays set until the hook has returned.
    VirtualUnload(parThread);
    if (parThread == ThreadType::Update)
        FUpdateLoaded = false;
    else if (parThread == ThreadType::Render)
        FRenderLoaded = false;
}

void Screen::OnScreenLoad()
{
    std::lock_guard<std::mutex> lock(FScreenMutex);
    // The loader runs OnScreenLoad after both Load halves and OnScreenUnload before either Unload
    // half, so both flags are set in both cases.
    ASSERT_ERROR(FUpdateLoaded);
    ASSERT_ERROR(FRenderLoaded);
    VirtualOnScreenLoad();
}

void Screen::OnScreenUnload()
{
    std::lock_guard<std::mutex> lock(FScreenMutex);
    ASSERT_ERROR(FUpdateLoaded);
    ASSERT_ERROR(FRenderLoaded);
    VirtualOnScreenUnload();
}

bool Screen::IsThreadLoaded(ThreadType::Type parThread) const
{
    // Takes FScreenMutex, so the screen's own hooks, which already run under it, must not call
    // this either.
    std::lock_guard<std::mutex> lock(FScreenMutex);
    if (parThread == ThreadType::Update)
        return FUpdateLoaded;
    if (parThread == ThreadType::Render)
        return FRenderLoaded;
    // Any thread type other than Update or Render asserts and answers false.
    ASSERT_ERROR(false);
    return false;
}
} // namespace Global
