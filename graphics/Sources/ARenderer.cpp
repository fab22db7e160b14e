/*
 * Runs the renderer's life from start to end. Init creates the manager singletons, the UI manager
 * and both render queues, then calls the derived VirtualInit. Run paces frames and calls Render
 * until quitting and the priority queue is empty. Stop releases everything in roughly the reverse
 * order. Render, Pause, RunWaitingItems and HoldOff share FMutex, but the priority queue always
 * drains outside it, so a thread holding the loop off can still get priority items run.
 */
#include "graphics/Sources/ARenderer.h"

#include "graphics/Sources/Inputs/InputManager.h"
#include "graphics/Sources/ShaderProgramManager.h"
#include "graphics/Sources/Text/FontManager.h"
#include "graphics/Sources/UserInterface/UIManager.h"
#include "graphics/Sources/VAOManager.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/SynchronisationManager.h"
#include "utility/Sources/Thread/ThreadManager.h"
#include "utility/Sources/Timer.h"

#include <GLFW/glfw3.h>

namespace Global
{
ARenderer::ARenderer()
    : FIsPaused(false)
    , FQuit(false)
{
}

ARenderer::~ARenderer()
{
    // Each member is emptied in this order, not in declaration order; the OpenGL manager handed
    // over by Init goes last.
    FQuitListener = nullptr;
    FPrioritySynchronisationManager = nullptr;
    FSynchronisationManager = nullptr;
    FUIManager = nullptr;
    FFontManager = nullptr;
    FShaderProgramManager = nullptr;
    FOpenglManager = nullptr;
}

void ARenderer::Init(OpenglManager* parOpenglManager, IListener* parQuitListener, unsigned int parInputLayerNb)
{
    FUIManager = TRACKED_NEW UI::UIManager();
    ShaderProgramManager::CreateInstance();
    FShaderProgramManager = ShaderProgramManager::GetInstance();
    VAOManager::CreateInstance();
    FontManager::CreateInstance();
    FFontManager = FontManager::GetInstance();
    FOpenglManager = parOpenglManager;
    ASSERT_FATAL(FOpenglManager != nullptr);
    InputManager::CreateInstance();
    InputManager::GetInstance()->SetLayerNb(parInputLayerNb);
    SynchronisationManagerToRender::CreateInstance();
    FSynchronisationManager = SynchronisationManagerToRender::GetInstance();
    PrioritySynchronisationManagerToRender::CreateInstance();
    FPrioritySynchronisationManager = PrioritySynchronisationManagerToRender::GetInstance();

    // VirtualInit runs once every singleton and queue exists, so the derived renderer may use
    // them; the quit listener is stored only afterwards.
    VirtualInit();

    FQuitListener = parQuitListener;
    ASSERT_FATAL(FQuitListener != nullptr);
    FQuit = false;
}

void ARenderer::Run()
{
    // ASSERT_FATAL answers its condition, so the thread check runs only when a ThreadManager
    // exists.
    if (ASSERT_FATAL(ThreadManager::HasInstance()))
        ASSERT_ERROR(ThreadManager::GetInstance()->IsThread(ThreadType::Render));

    Timer clock;
    LoopPacer pacer(0, CatchUpUsec);
    // Quit alone does not end the loop; priority items still waiting keep it running until they
    // have drained.
    while (!(FQuit && (FPrioritySynchronisationManager == nullptr || FPrioritySynchronisationManager->IsEmpty())))
    {
        unsigned long long const now = clock.DiffInUsec();
        if (!pacer.TakeStep(now, FramePeriodUsec))
        {
            // When the frame is not yet due, the loop sleeps until PollUsec before the due time,
            // then spins through continue for the rest.
            unsigned long long const wait = pacer.UsecUntilDue(now, FramePeriodUsec);
            if (wait > PollUsec)
                FSleeper.SleepFor(wait - PollUsec);
            continue;
        }
        // A close request calls the listener on every frame until FQuit is set.
        if (Render() && !FQuit)
        {
            if (ASSERT_FATAL(FQuitListener != nullptr))
                FQuitListener->Call();
        }
    }
}

bool ARenderer::Render()
{
    // The flag is captured here, so a priority item that pauses during this frame still stops the
    // drawing below.
    bool const pausedAtStart = FIsPaused;
    if (!pausedAtStart && FSynchronisationManager != nullptr)
    {
        // Held off by another thread: the items wait for the next frame.
        std::unique_lock<std::mutex> lock(FMutex, std::try_to_lock);
        // try_to_lock keeps the render thread from ever blocking on a HoldOff holder; the skipped
        // items stay queued for a later frame.
        if (lock.owns_lock())
            FSynchronisationManager->ExecuteAll();
    }
    if (FPrioritySynchronisationManager != nullptr)
        FPrioritySynchronisationManager->ExecuteAll();
    if (pausedAtStart || FIsPaused)
        return false;

    std::unique_lock<std::mutex> lock(FMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    // A missing manager also ends the frame as a close request.
    if (FOpenglManager == nullptr || FOpenglManager->WindowShouldClose() || FUIManager == nullptr)
        return true;
    FUIManager->UpdateControllers();
    glClearColor(0.6588f, 0.6588f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    FUIManager->DrawBackground();
    FUIManager->DrawForeground();
    FOpenglManager->RenderWindow();
    return false;
}

void ARenderer::Stop()
{
    FQuitListener = nullptr;
    VirtualStop();
    FSynchronisationManager = nullptr;
    // Each pointer is emptied before its singleton is deleted.
    Singleton<SynchronisationManagerToRender>::DeleteInstance();
    FPrioritySynchronisationManager = nullptr;
    Singleton<PrioritySynchronisationManagerToRender>::DeleteInstance();
    Singleton<InputManager>::DeleteInstance();
    FUIManager = nullptr;
    FFontManager = nullptr;
    Singleton<FontManager>::DeleteInstance();
    Singleton<VAOManager>::DeleteInstance();
    FShaderProgramManager = nullptr;
    Singleton<ShaderProgramManager>::DeleteInstance();
}

void ARenderer::DiscardWaitingItems()
{
    if (FSynchronisationManager != nullptr)
        FSynchronisationManager->DiscardWaitingItems();
    if (FPrioritySynchronisationManager != nullptr)
        FPrioritySynchronisationManager->DiscardWaitingItems();
}

void ARenderer::RunWaitingItems()
{
    ASSERT_ERROR(FIsPaused);
    // This blocks rather than trying the lock, because a priority item runs while the loop holds
    // no FMutex.
    std::lock_guard<std::mutex> lock(FMutex);
    if (FSynchronisationManager != nullptr)
        FSynchronisationManager->ExecuteAll();
}

bool ARenderer::HasWaitingItems() const
{
    return FSynchronisationManager != nullptr && !FSynchronisationManager->IsEmpty();
}

void ARenderer::Pause()
{
    // Taking FMutex makes Pause wait for any normal drain or drawing in progress.
    std::lock_guard<std::mutex> lock(FMutex);
    ASSERT_WARNING(!FIsPaused);
    FIsPaused = true;
    if (FSynchronisationManager != nullptr)
        ASSERT_WARNING(FSynchronisationManager->IsEmpty());
}

void ARenderer::Unpause()
{
    ASSERT_WARNING(FIsPaused);
    // Unpause takes no lock, because FIsPaused is atomic.
    FIsPaused = false;
}

UI::UIManager* ARenderer::GetUIManager()
{
    return FUIManager.Get();
}
} // namespace Global
