// Input listener bases: the five kinds of input receivers (keys, typed
// characters, mouse buttons, cursor moves, wheel) and the two event records
// that the input manager passes by reference during a dispatch.
// Every delivery runs on the render thread; a listener is served only while
// it is active (Activatable) and, except for characters, while its own kind of
// input is enabled.
#pragma once

#include "utility/Sources/Activatable.h"
#include "utility/Sources/MyVector.h"
#include "utility/Sources/SmartPointer.h"

namespace Global
{
// One key dispatch; consumed stops the dispatch after the current layer.
struct KeyEvent
{
    int key;
    signed char action; // 0 release, 1 press, 2 repeat
    bool consumed;
};

// One wheel movement for one layer: position in UI units, GLFW offsets.
struct ScrollEvent
{
    float2 position;
    float2 offset;
    bool consumed;
};

// Key bindings. A derived listener lists its bindings in
// VirtualRegisterInputs() with LinkInput(); the same override serves both
// registration and unregistration. Derived destructors must call
// UnRegisterInputsIFN() while their override is still in force.
class AKeyInputListener : public virtual SmartPointer, public virtual Activatable
{
public:
    explicit AKeyInputListener(unsigned int parLayer);
    virtual ~AKeyInputListener();

    void RegisterInputs();
    void UnRegisterInputsIFN();
    void OnKeyEvent(KeyEvent& parEvent);

    void EnableKeyInput() { FIsKeyInputEnabled = true; }
    void DisableKeyInput() { FIsKeyInputEnabled = false; }
    bool IsRegistered() const { return FIsRegistered; }
    unsigned int GetLayer() const { return FLayer; }

protected:
    // Adds the binding while unregistered, removes it while registered.
    void LinkInput(int parKey, signed char parAction);

    virtual void VirtualRegisterInputs() = 0;
    virtual void VirtualOnKeyEvent(KeyEvent& parEvent) = 0;

private:
    unsigned int FLayer;
    bool FIsRegistered;
    bool FIsKeyInputEnabled;
};

// Typed characters; there is one character listener at a time, chosen
// with EnableCharacterInput().
class ACharacterInputListener : public virtual SmartPointer, public virtual Activatable
{
public:
    ACharacterInputListener() = default;
    virtual ~ACharacterInputListener() = default;

    void EnableCharacterInput();
    void DisableCharacterInput();
    void OnCharacterInputEvent(unsigned int parCodePoint);

protected:
    virtual void VirtualOnCharacterInputEvent(unsigned int parCodePoint) = 0;
};

// The three list kinds: in their layer's list of the input manager from the
// end of the base constructor to the start of the base destructor.
class AMouseButtonListener : public virtual SmartPointer, public virtual Activatable
{
public:
    explicit AMouseButtonListener(unsigned int parLayer);
    virtual ~AMouseButtonListener();

    void OnMouseButtonEvent(float2 const& parPosition, int parButton, signed char parAction);
    void EnableMouseButtonInput() { FIsMouseButtonInputEnabled = true; }
    void DisableMouseButtonInput() { FIsMouseButtonInputEnabled = false; }

protected:
    virtual void VirtualOnMouseButtonEvent(float2 const& parPosition, int parButton, signed char parAction) = 0;

private:
    unsigned int FLayer;
    bool FIsMouseButtonInputEnabled;
};

class ACursorMoveListener : public virtual SmartPointer, public virtual Activatable
{
public:
    explicit ACursorMoveListener(unsigned int parLayer);
    virtual ~ACursorMoveListener();

    void OnCursorMoveEvent(float2 const& parPrevious, float2 const& parCurrent);
    void EnableCursorMoveInput() { FIsCursorMoveInputEnabled = true; }
    void DisableCursorMoveInput() { FIsCursorMoveInputEnabled = false; }

protected:
    virtual void VirtualOnCursorMoveEvent(float2 const& parPrevious, float2 const& parCurrent) = 0;

private:
    unsigned int FLayer;
    bool FIsCursorMoveInputEnabled;
};

class AScrollListener : public virtual SmartPointer, public virtual Activatable
{
public:
    explicit AScrollListener(unsigned int parLayer);
    virtual ~AScrollListener();

    void OnScrollEvent(ScrollEvent& parEvent);
    void EnableScrollInput() { FIsScrollInputEnabled = true; }
    void DisableScrollInput() { FIsScrollInputEnabled = false; }

protected:
    virtual void VirtualOnScrollEvent(ScrollEvent& parEvent) = 0;

private:
    unsigned int FLayer;
    bool FIsScrollInputEnabled;
};
} // namespace Global
