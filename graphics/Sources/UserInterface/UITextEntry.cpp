// Text entries: construction, the editing keys, typed characters, clicks,
// hover, the caret's blink and the placeholder.
#include "graphics/Sources/UserInterface/UITextEntry.h"

#include "graphics/Sources/Text/FontManager.h"
#include "graphics/Sources/UserInterface/UITextComponent.h"
#include "graphics/Sources/WindowManager.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

#include <GLFW/glfw3.h>

namespace Global
{
namespace UI
{
    namespace
    {
        // The Arial face of a style (FontManager bits), or none without a
        // font manager.
        Font* Arial(int parStyle)
        {
            // ASSERT_FATAL yields its condition, so with no font manager it reports the fault and
            // the caller gets nullptr; the text is then built with no face.
            if (!ASSERT_FATAL(FontManager::HasInstance()))
                return nullptr;
            return FontManager::GetInstance()->GetFont("Arial", parStyle);
        }

        // Zero relative offset and full relative size, so the text and the placeholder both cover
        // the entry's own rectangle and lie on top of each other.
        UIFrameProperties FillBox()
        {
            UIFrameProperties properties;
            properties.FRelativePosition = float2(0.f, 0.f);
            properties.FRelativeSize = float2(1.f, 1.f);
            return properties;
        }
    } // namespace

    UITextEntry::UITextEntry(WindowManager* parWindow, UIManager* parUIManager, UIFrameProperties const& properties,
                             unsigned int parLayer, unsigned int parFontSize, std::wstring const& parText,
                             unsigned int parMaxLength)
        : UIRectangle(properties, ColorRGBAf(IdleColor))
        , UIController(parUIManager)
        , AKeyInputListener(parLayer)
        , ACharacterInputListener()
        , AMouseButtonListener(parLayer)
        , ACursorMoveListener(parLayer)
        , FText(parText)
        , FMaxLength(parMaxLength)
        , FFontSize(parFontSize)
        , FTextCursorPosition(0)
        , FWindow(parWindow)
        , FSelected(false)
        , FIsHovered(false)
    {
        ASSERT_FATAL(FWindow != nullptr);
        // RegisterInputs links the editing keys through VirtualRegisterInputs. Key input is then
        // disabled at once, so those keys reach the entry only between OnBoxSelected and
        // OnBoxDeselected.
        RegisterInputs();
        DisableKeyInput();
        SetBorder(1, ColorRGBAf(BorderColor));

        TextProperties text;
        text.FText = FText;
        text.FFont = FontProperties(Arial(0), FFontSize, FontSize::Pixels);
        text.FColor = ColorRGBAu(0xFFFFFFFFu);
        text.FKerning = true;
        text.FUseLineHeight = true;
        ParagraphProperties paragraph;
        paragraph.FMaxWidth = 0;
        paragraph.FLineSpacing = 0;
        paragraph.FPixelMargin = MyVector<std::uint32_t, 4>(5u, 5u, 5u, 5u);
        paragraph.FParagraphStyle = ParagraphStyle::Left;
        paragraph.FWidthOverflow = SizeOverflow::Cut;
        FTextComponent = TRACKED_NEW UITextComponent(FillBox(), text, paragraph);
        AddComponent_AssertNotContained(FTextComponent.Get());
    }

    UITextEntry::~UITextEntry()
    {
        FInfoText = nullptr;
        // Character input is disabled only when selected, since OnBoxSelected is the only place in
        // this class that enables it.
        if (FSelected)
            DisableCharacterInput();
        UnRegisterInputsIFN();
        FTextComponent = nullptr;
    }

    // ---- text, caret and placeholder --------------------------------------------

    void UITextEntry::SetInfoText(std::wstring const& parInfoText)
    {
        // A second call only replaces the string of the existing placeholder, so at most one
        // placeholder component is ever added.
        if (FInfoText != nullptr)
        {
            FInfoText->SetText(parInfoText);
            return;
        }
        TextProperties text;
        text.FText = parInfoText;
        text.FFont = FontProperties(Arial(FontManager::Bold | FontManager::Italic), FFontSize, FontSize::Pixels);
        text.FColor = ColorRGBAu(0xFFFFFF88u);
        text.FKerning = true;
        text.FUseLineHeight = true;
        ParagraphProperties paragraph;
        paragraph.FMaxWidth = 0;
        paragraph.FLineSpacing = 0;
        paragraph.FPixelMargin = MyVector<std::uint32_t, 4>(10u, 5u, 10u, 5u);
        paragraph.FParagraphStyle = ParagraphStyle::Left;
        paragraph.FWidthOverflow = SizeOverflow::Ellipsis;
        FInfoText = TRACKED_NEW UITextComponent(FillBox(), text, paragraph);
        AddComponent_AssertNotContained(FInfoText.Get());
        // Same rule as UpdateText: the placeholder shows only while the box is unselected and
        // empty. For example, a call on a box holding "42" adds it hidden.
        if (FSelected || !FText.empty())
            FInfoText->HideFromUI();
    }

    void UITextEntry::SetCursorPos(unsigned int parIndex)
    {
        // The stored index and the drawn caret are set together. ShowCursor(1.f) and the timer
        // reset make the caret solid now, so VirtualUpdate hides it 0.5 s after the last edit or
        // move.
        FTextCursorPosition = parIndex;
        if (FTextComponent != nullptr)
        {
            FTextComponent->ShowCursor(1.f);
            FTextComponent->SetCursorPos(parIndex);
        }
        FBlinkTimer.Reset();
    }

    void UITextEntry::UpdateText()
    {
        if (FTextComponent != nullptr)
            FTextComponent->SetText(FText);
        // While the box is selected the placeholder stays hidden whatever the text;
        // OnBoxDeselected brings it back if the box is left empty.
        if (FSelected || FInfoText == nullptr)
            return;
        // Visibility changes only on a transition; for example, an unselected box whose text
        // became empty shows it again.
        if (!FText.empty() && !FInfoText->IsHidden())
            FInfoText->HideFromUI();
        else if (FText.empty() && FInfoText->IsHidden())
            FInfoText->ShowInUI();
    }

    // ---- selection ----------------------------------------------------------------

    void UITextEntry::OnBoxSelected()
    {
        ASSERT_WARNING(!FSelected);
        FSelected = true;
        SetColor(ColorRGBAf(SelectedColor));
        // Re-applies the current index to show the caret and restart its blink. The index is kept
        // from the last selection, not reset.
        SetCursorPos(FTextCursorPosition);
        EnableKeyInput();
        EnableCharacterInput();
        if (FInfoText != nullptr && !FInfoText->IsHidden())
            FInfoText->HideFromUI();
    }

    void UITextEntry::OnBoxDeselected()
    {
        ASSERT_WARNING(FSelected);
        FSelected = false;
        // Going back to the hovered or the idle look depends on whether the pointer was last seen
        // over the box.
        SetColor(ColorRGBAf(FIsHovered ? HoveredColor : IdleColor));
        DisableKeyInput();
        DisableCharacterInput();
        if (FTextComponent != nullptr)
            FTextComponent->ShowCursor(0.f);
        if (FText.empty() && FInfoText != nullptr && FInfoText->IsHidden())
            FInfoText->ShowInUI();
    }

    // ---- input ----------------------------------------------------------------------

    void UITextEntry::VirtualRegisterInputs()
    {
        // The Enter keys act on press only. The arrows and the two delete keys also act on repeat,
        // so holding one moves or deletes one character per repeat.
        LinkInput(GLFW_KEY_ENTER, GLFW_PRESS);
        LinkInput(GLFW_KEY_KP_ENTER, GLFW_PRESS);
        LinkInput(GLFW_KEY_LEFT, GLFW_PRESS);
        LinkInput(GLFW_KEY_RIGHT, GLFW_PRESS);
        LinkInput(GLFW_KEY_LEFT, GLFW_REPEAT);
        LinkInput(GLFW_KEY_RIGHT, GLFW_REPEAT);
        LinkInput(GLFW_KEY_BACKSPACE, GLFW_PRESS);
        LinkInput(GLFW_KEY_DELETE, GLFW_PRESS);
        LinkInput(GLFW_KEY_BACKSPACE, GLFW_REPEAT);
        LinkInput(GLFW_KEY_DELETE, GLFW_REPEAT);
    }

    void UITextEntry::VirtualOnKeyEvent(KeyEvent& parKeyEvent)
    {
        // In this class key input is enabled only while selected, so an event arriving without
        // selection is reported.
        ASSERT_ERROR(FSelected);
        if (parKeyEvent.action == GLFW_PRESS || parKeyEvent.action == GLFW_REPEAT)
        {
            switch (parKeyEvent.key)
            {
            case GLFW_KEY_ENTER:
            case GLFW_KEY_KP_ENTER:
                ASSERT_ERROR(parKeyEvent.action == GLFW_PRESS);
                // Deselecting disables key input, so no further keys arrive until the box is
                // clicked again.
                OnBoxDeselected();
                break;
            case GLFW_KEY_BACKSPACE:
                if (FTextCursorPosition != 0)
                {
                    // A caret set past the end by another caller: the
                    // character before the end goes.
                    if (!ASSERT_ERROR(FTextCursorPosition <= FText.length()))
                        FTextCursorPosition = static_cast<unsigned int>(FText.length());
                    // The caret moves first, so FTextCursorPosition already names the character to
                    // remove. For example, "abc" with the caret at 2 becomes "ac" with the caret
                    // at 1.
                    SetCursorPos(FTextCursorPosition - 1);
                    FText.erase(FTextCursorPosition, 1);
                    UpdateText();
                }
                break;
            case GLFW_KEY_DELETE:
                if (FTextCursorPosition < FText.length())
                {
                    // The caret keeps its index, but SetCursorPos restarts the blink. For example,
                    // "abc" with the caret at 1 loses 'b' and becomes "ac", with the caret still
                    // at 1.
                    SetCursorPos(FTextCursorPosition);
                    FText.erase(FTextCursorPosition, 1);
                    UpdateText();
                }
                break;
            case GLFW_KEY_RIGHT:
                if (FTextCursorPosition < FText.length())
                    SetCursorPos(FTextCursorPosition + 1);
                break;
            case GLFW_KEY_LEFT:
                if (FTextCursorPosition != 0)
                    SetCursorPos(FTextCursorPosition - 1);
                break;
            default:
                ASSERT_ERROR(false);
                break;
            }
        }
        parKeyEvent.consumed = true;
    }

    void UITextEntry::VirtualOnCharacterInputEvent(unsigned int parCodePoint)
    {
        // Typing stops at FMaxLength characters; with a limit of 0 nothing can be typed.
        if (FText.length() >= FMaxLength)
            return;
        // A caret set past the end by another caller types at the end.
        if (!ASSERT_ERROR(FTextCursorPosition <= FText.length()))
            FTextCursorPosition = static_cast<unsigned int>(FText.length());
        // Inserts before the caret, then moves past the new character. For example, "abc" with the
        // caret at 1 and 'x' typed gives "axbc" with the caret at 2.
        FText.insert(FText.begin() + FTextCursorPosition, static_cast<wchar_t>(parCodePoint));
        SetCursorPos(FTextCursorPosition + 1);
        UpdateText();
    }

    void UITextEntry::VirtualOnMouseButtonEvent(float2 const& parPosition, int parButton, signed char parAction)
    {
        // Only a left-button press acts; releases and other buttons leave both selection and hover
        // unchanged.
        if (parButton != GLFW_MOUSE_BUTTON_LEFT || parAction != GLFW_PRESS)
            return;
        // Not placed again since a move or a resize (a frame's input runs
        // before its UI update): no box to test, the press is not taken; the
        // content update that follows the placement looks at the cursor.
        if (!HasValidPlacement())
            return;
        bool const inside = GetBBox().IsPositionInBox(parPosition);
        if (inside)
        {
            if (!FSelected)
                OnBoxSelected();
            // Text typed since the last frame is not laid out yet: the caret
            // stays where the typing left it.
            if (FTextComponent != nullptr && FTextComponent->HasValidPlacement())
                SetCursorPos(FTextComponent->GetIDAtPosition(parPosition));
        }
        else if (FSelected)
        {
            OnBoxDeselected();
        }
        FIsHovered = inside;
    }

    void UITextEntry::VirtualOnCursorMoveEvent(float2 const& /*parPrevious*/, float2 const& parCurrent)
    {
        // The look stays until the box is placed again.
        if (!HasValidPlacement())
            return;
        // Only entering or leaving the box acts; moves within it or outside it change nothing.
        bool const inside = GetBBox().IsPositionInBox(parCurrent);
        if (!FIsHovered && inside)
        {
            // SetCursor expects the I-beam and arrow shapes to have been loaded with
            // WindowManager::LoadCursor beforehand, and reports a shape that was not.
            if (FWindow != nullptr)
                FWindow->SetCursor(GLFW_IBEAM_CURSOR);
            // A selected box keeps its selected fill while the pointer comes and goes;
            // OnBoxDeselected picks the hovered or idle look later.
            if (!FSelected)
                SetColor(ColorRGBAf(HoveredColor));
        }
        else if (FIsHovered && !inside)
        {
            if (FWindow != nullptr)
                FWindow->SetCursor(GLFW_ARROW_CURSOR);
            if (!FSelected)
                SetColor(ColorRGBAf(IdleColor));
        }
        FIsHovered = inside;
    }

    // ---- frame ----------------------------------------------------------------------

    void UITextEntry::VirtualUpdateContent()
    {
        // A box that moved or appeared under a still cursor takes its hover look.
        if (FWindow != nullptr)
        {
            float2 const position = FWindow->GetCursorPosition();
            VirtualOnCursorMoveEvent(position, position);
        }
        UIRectangle::VirtualUpdateContent();
    }

    void UITextEntry::VirtualUpdate()
    {
        if (!FSelected || FTextComponent == nullptr)
            return;
        // Seconds since the last SetCursorPos or reset. For example, at 0.3 s the caret shows, at
        // 0.7 s it is hidden, and at 1.1 s it shows again and the count restarts, which gives a
        // one-second cycle.
        float const elapsed = FBlinkTimer.DiffInSec();
        if (elapsed >= 1.0f)
        {
            FTextComponent->ShowCursor(1.f);
            FBlinkTimer.Reset();
        }
        else if (elapsed >= 0.5f)
        {
            FTextComponent->ShowCursor(0.f);
        }
    }

    void UINumericTextEntry::VirtualOnCharacterInputEvent(unsigned int parCodePoint)
    {
        // Only code points 48 to 57 are taken, so typing alone never adds a sign, a decimal point
        // or a space.
        if (parCodePoint >= '0' && parCodePoint <= '9')
            UITextEntry::VirtualOnCharacterInputEvent(parCodePoint);
    }
} // namespace UI
} // namespace Global
