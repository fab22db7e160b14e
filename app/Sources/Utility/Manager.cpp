// The application manager: start-up, the two threads, the ways out, shutdown.
#include "app/Sources/Utility/Manager.h"

#include "app/Sources/Screen/MainMenuScreen.h"
#include "app/Sources/Screen/PianoScreen.h"
#include "graphics/Sources/OpenglManager.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

#include <thread>

namespace Global
{
void Manager::CreateInstance()
{
    ASSERT_ERROR(FInstance == nullptr);
    FInstance = TRACKED_NEW Manager();
}

Manager::Manager()
    : FQuitRequested(false)
{
}

Manager::~Manager()
{
    FScreenLoader = nullptr;
    FQuitInputListener = nullptr;
    FRenderer = nullptr;
    FUpdater = nullptr;
}

void Manager::Init()
{
    ThreadManager::CreateInstance();
    ThreadManager::GetInstance()->AddThread(ThreadType::Render, std::this_thread::get_id());

    FUpdater = TRACKED_NEW Updater();
    FRenderer = TRACKED_NEW Renderer();
    FQuitInputListener = TRACKED_NEW QuitInputListener();

    FRenderer->Init(TRACKED_NEW OpenglManager(), FQuitInputListener, 2);
    FQuitInputListener->RegisterInputs();
    FUpdater->Init(FQuitInputListener);

    FScreenLoader =
        TRACKED_NEW ScreenLoader(FUpdater, FRenderer, ProjectScreen::Length, TRACKED_NEW QuitListener(this));
    // Each screen registers itself with the loader, which owns it.
    TRACKED_NEW MainMenuScreen(FScreenLoader);
    TRACKED_NEW PianoScreen(FScreenLoader, FUpdater);

    FScreenLoader->RequestLoadScreen(ProjectScreen::MainMenu);
}

void Manager::Run()
{
    scopedptr<Thread> updateThread = TRACKED_NEW Thread(TRACKED_NEW std::thread(StaticRunUpdater, ThreadType::Update));
    RunRenderer();
    updateThread->join();
    updateThread = nullptr;
}

void StaticRunUpdater(ThreadType::Type parType)
{
    if (!ASSERT_FATAL(ThreadManager::HasInstance()))
        return;
    ThreadManager::GetInstance()->AddThread(parType, std::this_thread::get_id());
    if (ASSERT_FATAL(Manager::HasInstance()))
        Manager::GetInstance()->RunUpdater();
    if (ASSERT_FATAL(ThreadManager::HasInstance()))
        ThreadManager::GetInstance()->RemoveThread(parType);
}

void Manager::RunRenderer()
{
    if (ASSERT_FATAL(FRenderer != nullptr))
        FRenderer->Run();
}

void Manager::RunUpdater()
{
    if (ASSERT_FATAL(FUpdater != nullptr))
        FUpdater->Run();
}

void Manager::Stop()
{
    // What was posted after the last screen went (input during the quit, the
    // stop of a note held by the mouse) may point at the screens: it is
    // dropped unrun before they go, and quietly, since ending the loops
    // leaves it there on purpose.
    if (FUpdater != nullptr)
        FUpdater->DiscardWaitingItems();
    if (FRenderer != nullptr)
        FRenderer->DiscardWaitingItems();
    // The piano leaves the update loop with its screen, before the loop stops.
    FScreenLoader = nullptr;
    if (FUpdater != nullptr)
        FUpdater->Stop();
    if (FQuitInputListener != nullptr)
        FQuitInputListener->UnRegisterInputsIFN();
    if (FRenderer != nullptr)
        FRenderer->Stop();
    FQuitInputListener = nullptr;
    FRenderer = nullptr;
    FUpdater = nullptr;
    Singleton<ThreadManager>::DeleteInstance();
}

void Manager::RequestQuit()
{
    // The window's close request and the terminal q may come at once: one
    // goes on.
    if (FQuitRequested.exchange(true))
        return;
    if (ASSERT_FATAL(FScreenLoader != nullptr))
        FScreenLoader->RequestGoBackToScreen(ProjectScreen::Length);
}

void Manager::Quit()
{
    if (FScreenLoader != nullptr)
        ASSERT_ERROR(FScreenLoader->GetActiveScreen() == ProjectScreen::Length);
    if (FUpdater != nullptr)
        FUpdater->Quit();
    if (FRenderer != nullptr)
        FRenderer->Quit();
}

void Manager::Back()
{
    if (!ASSERT_FATAL(FScreenLoader != nullptr))
        return;
    unsigned int const current = FScreenLoader->GetCurrentScreen();
    // A quit is on its way: there is nothing to go back to.
    if (current == ProjectScreen::Length)
        return;
    if (current == ProjectScreen::MainMenu)
        FScreenLoader->RequestGoBackToScreen(ProjectScreen::Length);
    else
        FScreenLoader->RequestGoBack(1);
}

QuitInputListener::QuitInputListener()
    : AKeyInputListener(1)
{
}

QuitInputListener::~QuitInputListener()
{
    UnRegisterInputsIFN();
}

void QuitInputListener::VirtualRegisterInputs() {}

void QuitInputListener::VirtualOnKeyEvent(KeyEvent&)
{
    if (ASSERT_FATAL(Manager::HasInstance()))
        Manager::GetInstance()->RequestQuit();
}

void QuitInputListener::Call()
{
    if (ASSERT_FATAL(Manager::HasInstance()))
        Manager::GetInstance()->RequestQuit();
}

QuitListener::QuitListener(Manager* parManager)
    : FManager(parManager)
{
    ASSERT_FATAL(FManager != nullptr);
}

QuitListener::~QuitListener()
{
    FManager = nullptr;
}

void QuitListener::Call()
{
    if (FManager != nullptr)
        FManager->Quit();
}
} // namespace Global
