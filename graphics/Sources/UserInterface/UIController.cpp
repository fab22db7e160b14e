/*
 * Each controller registers with its manager when constructed and leaves it when destroyed, unless
 * the manager has already called ForgetManager. Update forwards to VirtualUpdate only while the
 * controller is activated.
 */
#include "graphics/Sources/UserInterface/UIController.h"

#include "graphics/Sources/UserInterface/UIManager.h"
#include "utility/Sources/Assert.h"

namespace Global
{
namespace UI
{
    UIController::UIController(UIManager* parUIManager)
        : FUIManager(parUIManager)
    {
        if (ASSERT_FATAL(FUIManager != nullptr))
            FUIManager->AddController_AssertNotContained(this);
    }

    UIController::~UIController()
    {
        // ForgetManager has already nulled the pointer, so the removal below is skipped.
        if (FManagerGone)
            return;
        if (ASSERT_FATAL(FUIManager != nullptr))
            FUIManager->RemoveController_AssertContained(this);
        FUIManager = nullptr;
    }

    void UIController::ForgetManager()
    {
        FUIManager = nullptr;
        FManagerGone = true;
    }

    void UIController::Update()
    {
        if (FActivated)
            VirtualUpdate();
    }
} // namespace UI
} // namespace Global
