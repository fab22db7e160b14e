/*
 * Links each listener base to the input manager singleton and filters what reaches the derived
 * handlers. Mouse-button, cursor-move and scroll bases add themselves to their layer's list in
 * their constructor and take themselves out in their destructor. Key listeners instead add or
 * remove bindings through one override, with FIsRegistered choosing the direction, so
 * RegisterInputs must come before key events and UnRegisterInputsIFN before the derived part is
 * destroyed. The character base only sets or clears the manager's single character listener. Each
 * On...Event entry checks FActivated and, except for characters, the kind's enable flag before
 * calling the derived handler.
 */
#include "graphics/Sources/Inputs/InputListener.h"

#include "graphics/Sources/Inputs/InputManager.h"
#include "utility/Sources/Assert.h"

namespace Global
{
// ---- AKeyInputListener --------------------------------------------------

AKeyInputListener::AKeyInputListener(unsigned int parLayer)
    : FLayer(parLayer)
    , FIsRegistered(false)
    , FIsKeyInputEnabled(true)
{
}

// Unregisters nothing: removing bindings needs VirtualRegisterInputs, which only a derived
// destructor can still reach.
AKeyInputListener::~AKeyInputListener() = default;

void AKeyInputListener::RegisterInputs()
{
    // Running the override a second time would remove the bindings while the
    // flag stays set: keep both as they are.
    if (!ASSERT_ERROR(!FIsRegistered))
        return;
    // The override runs while FIsRegistered is false, so each LinkInput adds; the flag changes
    // only afterwards.
    VirtualRegisterInputs();
    FIsRegistered = true;
}

void AKeyInputListener::UnRegisterInputsIFN()
{
    // Nothing to remove when not registered, so a second call does nothing.
    if (!FIsRegistered)
        return;
    // The flag is still true here, so the same LinkInput calls now remove each binding.
    VirtualRegisterInputs();
    FIsRegistered = false;
}

void AKeyInputListener::LinkInput(int parKey, signed char parAction)
{
    if (!ASSERT_FATAL(InputManager::HasInstance()))
        return;
    if (!FIsRegistered)
        InputManager::GetInstance()->AddKeyInputListener(parKey, parAction, this, FLayer);
    else
        InputManager::GetInstance()->RemoveKeyInputListener(parKey, parAction, FLayer);
}

void AKeyInputListener::OnKeyEvent(KeyEvent& parEvent)
{
    // An inactive or disabled listener leaves event.consumed untouched, so the key dispatch moves
    // on to the next layer.
    if (FActivated && FIsKeyInputEnabled)
        VirtualOnKeyEvent(parEvent);
}

// ---- ACharacterInputListener --------------------------------------------

void ACharacterInputListener::EnableCharacterInput()
{
    if (!ASSERT_FATAL(InputManager::HasInstance()))
        return;
    InputManager::GetInstance()->SetCharacterInputListener(this);
}

void ACharacterInputListener::DisableCharacterInput()
{
    if (!ASSERT_FATAL(InputManager::HasInstance()))
        return;
    // Clears the manager's character listener whichever one it is, not only this one.
    InputManager::GetInstance()->SetCharacterInputListener(nullptr);
}

void ACharacterInputListener::OnCharacterInputEvent(unsigned int parCodePoint)
{
    if (FActivated)
        VirtualOnCharacterInputEvent(parCodePoint);
}

// ---- AMouseButtonListener -----------------------------------------------

AMouseButtonListener::AMouseButtonListener(unsigned int parLayer)
    : FLayer(parLayer)
    , FIsMouseButtonInputEnabled(true)
{
    // The manager rejects a layer outside its count; such a listener is never in a list and never
    // called.
    if (ASSERT_FATAL(InputManager::HasInstance()))
        InputManager::GetInstance()->AddMouseButtonListener(this, FLayer);
}

AMouseButtonListener::~AMouseButtonListener()
{
    if (ASSERT_FATAL(InputManager::HasInstance()))
        InputManager::GetInstance()->RemoveMouseButtonListener(this, FLayer);
}

void AMouseButtonListener::OnMouseButtonEvent(float2 const& parPosition, int parButton, signed char parAction)
{
    if (FActivated && FIsMouseButtonInputEnabled)
        VirtualOnMouseButtonEvent(parPosition, parButton, parAction);
}

// ---- ACursorMoveListener ------------------------------------------------

ACursorMoveListener::ACursorMoveListener(unsigned int parLayer)
    : FLayer(parLayer)
    , FIsCursorMoveInputEnabled(true)
{
    if (ASSERT_FATAL(InputManager::HasInstance()))
        InputManager::GetInstance()->AddCursorMoveListener(this, FLayer);
}

ACursorMoveListener::~ACursorMoveListener()
{
    if (ASSERT_FATAL(InputManager::HasInstance()))
        InputManager::GetInstance()->RemoveCursorMoveListener(this, FLayer);
}

void ACursorMoveListener::OnCursorMoveEvent(float2 const& parPrevious, float2 const& parCurrent)
{
    if (FActivated && FIsCursorMoveInputEnabled)
        VirtualOnCursorMoveEvent(parPrevious, parCurrent);
}

// ---- AScrollListener ----------------------------------------------------

AScrollListener::AScrollListener(unsigned int parLayer)
    : FLayer(parLayer)
    , FIsScrollInputEnabled(true)
{
    if (ASSERT_FATAL(InputManager::HasInstance()))
        InputManager::GetInstance()->AddScrollListener(this, FLayer);
}

AScrollListener::~AScrollListener()
{
    if (ASSERT_FATAL(InputManager::HasInstance()))
        InputManager::GetInstance()->RemoveScrollListener(this, FLayer);
}

void AScrollListener::OnScrollEvent(ScrollEvent& parEvent)
{
    if (FActivated && FIsScrollInputEnabled)
        VirtualOnScrollEvent(parEvent);
}
} // namespace Global
