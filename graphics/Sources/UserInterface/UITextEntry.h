// An editable one-line text box: a rectangle holding a text component with a
// blinking caret, and optionally a placeholder (the info text) shown while the
// box is empty and not selected.
//
// A left click inside selects the box and places the caret; while selected
// the box takes typed characters and the editing keys (Enter, keypad Enter,
// Left, Right, Backspace, Delete) and consumes every key it receives; Enter,
// keypad Enter or a left click outside deselects it. A click or a move that
// comes before the box is placed again after a move or a resize is not
// taken. Looks: idle, hovered, selected. Render thread only.
#pragma once

#include "graphics/Sources/Inputs/InputListener.h"
#include "graphics/Sources/UserInterface/UIController.h"
#include "graphics/Sources/UserInterface/UIRectangle.h"
#include "utility/Sources/Timer.h"

#include <string>

namespace Global
{
class WindowManager;

namespace UI
{
    class UIManager;
    class UITextComponent;

    class UITextEntry : public UIRectangle,
                        public UIController,
                        public AKeyInputListener,
                        public ACharacterInputListener,
                        public AMouseButtonListener,
                        public ACursorMoveListener
    {
    public:
        // parLayer is the input layer of the key, mouse-button and cursor
        // listeners; parFontSize in pixels; parMaxLength bounds typing.
        UITextEntry(WindowManager* parWindow, UIManager* parUIManager, UIFrameProperties const& properties,
                    unsigned int parLayer, unsigned int parFontSize, std::wstring const& parText,
                    unsigned int parMaxLength);
        ~UITextEntry() override;

        void SetInfoText(std::wstring const& parInfoText);
        std::wstring const& GetText() const { return FText; }
        unsigned int GetCursorPos() const { return FTextCursorPosition; }
        // Shows the caret at parIndex and restarts its blink; the index is
        // not checked (0 to the length of the text).
        void SetCursorPos(unsigned int parIndex);
        // Hands FText to the text component and shows or hides the placeholder.
        void UpdateText();

        void OnBoxSelected();
        void OnBoxDeselected();

        bool IsSelected() const { return FSelected; }
        bool IsHovered() const { return FIsHovered; }
        UITextComponent* GetTextComponent() const { return FTextComponent.Get(); }
        UITextComponent* GetInfoTextComponent() const { return FInfoText.Get(); }

        // The fill of each look and the border, packed 0xRRGGBBAA.
        static constexpr unsigned int IdleColor = 0x00000000u;
        static constexpr unsigned int HoveredColor = 0xFFFFFF55u;
        static constexpr unsigned int SelectedColor = 0x00000055u;
        static constexpr unsigned int BorderColor = 0xFFFFFF88u;

    protected:
        void VirtualUpdateContent() override;
        void VirtualUpdate() override;
        void VirtualRegisterInputs() override;
        void VirtualOnKeyEvent(KeyEvent& parKeyEvent) override;
        void VirtualOnCharacterInputEvent(unsigned int parCodePoint) override;
        void VirtualOnMouseButtonEvent(float2 const& parPosition, int parButton, signed char parAction) override;
        void VirtualOnCursorMoveEvent(float2 const& parPrevious, float2 const& parCurrent) override;

        std::wstring FText;
        unsigned int FMaxLength;
        unsigned int FFontSize;
        scopedptr<UITextComponent> FTextComponent;
        unsigned int FTextCursorPosition;
        scopedptr<UITextComponent> FInfoText;
        Timer FBlinkTimer;
        safeptr<WindowManager> FWindow;
        bool FSelected;
        bool FIsHovered;
    };

    // A text entry that takes the digits 0 to 9 only.
    class UINumericTextEntry : public UITextEntry
    {
    public:
        using UITextEntry::UITextEntry;

    protected:
        void VirtualOnCharacterInputEvent(unsigned int parCodePoint) override;
    };
} // namespace UI
} // namespace Global
