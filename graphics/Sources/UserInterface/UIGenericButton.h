// A button over a visual child T (UIRectangle or UISimpleTextureComponent):
// shows the three looks of its feedback on the child, and calls its listener
// with its call id on a click (left press and release over the button) or on
// its bound key. It never consumes a key event. Render thread only.
//
// Owner's order: construct, SetComponent, optionally SetKeyInput, add the
// button to a container or layer; then events arrive.
#pragma once

#include "graphics/Sources/UserInterface/UIButton.h"
#include "graphics/Sources/UserInterface/UIButtonFeedback.h"
#include "utility/Sources/Assert.h"

namespace Global
{
namespace UI
{
    template <typename T>
    class UIGenericButton : public UIButton, public AKeyInputListener
    {
    public:
        // parListener may be null until the first call; parFeedback may be
        // shared with other buttons.
        UIGenericButton(UIFrameProperties const& parProperties, WindowManager* parWindow, unsigned int parLayer,
                        int parCallId, UIButtonListener* parListener, IButtonFeedback<T> const* parFeedback)
            : UIButton(parProperties, parWindow, parLayer)
            , AKeyInputListener(parLayer)
            , FComponent(nullptr)
            , FCallId(parCallId)
            , FListener(parListener)
            , FButtonActionEnabled(true)
            , FMouseFeedback(parFeedback)
            , FKeyInput(-1)
            , FActionInput(-1)
        {
            ASSERT_FATAL(FMouseFeedback != nullptr);
        }

        ~UIGenericButton() override
        {
            UnRegisterInputsIFN();
            FListener = nullptr;
            FComponent = nullptr;
        }

        // Shares ownership of the child, adds it to the button and shows the
        // outside look.
        void SetComponent(T* parComponent)
        {
            FComponent = parComponent;
            if (!ASSERT_FATAL(FComponent != nullptr))
                return;
            AddComponent_AssertNotContained(parComponent);
            if (FMouseFeedback != nullptr)
                FMouseFeedback->Outside(FComponent.Get());
        }
        T* GetComponent() const { return FComponent.Get(); }

        // Replaces the binding; a key of -1 leaves none.
        void SetKeyInput(int parKey, signed char parAction)
        {
            UnRegisterInputsIFN();
            FKeyInput = parKey;
            FActionInput = parAction;
            if (parKey != -1)
                RegisterInputs();
        }

        void EnableButtonAction() { FButtonActionEnabled = true; }
        void DisableButtonAction() { FButtonActionEnabled = false; }
        bool IsButtonActionEnabled() const { return FButtonActionEnabled; }

    protected:
        void VirtualOnMouseEnter() override
        {
            if (FIsPressed)
                Look(&IButtonFeedback<T>::Pressed);
            else
                Look(&IButtonFeedback<T>::Hover);
        }

        void VirtualOnMouseLeave() override { Look(&IButtonFeedback<T>::Outside); }

        void VirtualOnMousePress() override { Look(&IButtonFeedback<T>::Pressed); }

        void VirtualOnMouseRelease() override
        {
            if (!FIsHovered)
            {
                Look(&IButtonFeedback<T>::Outside);
                return;
            }
            Look(&IButtonFeedback<T>::Hover);
            if (FButtonActionEnabled && ASSERT_FATAL(FListener != nullptr))
                FListener->OnCall(FCallId);
        }

        void VirtualRegisterInputs() override
        {
            ASSERT_ERROR(FKeyInput != -1);
            LinkInput(FKeyInput, FActionInput);
        }

        void VirtualOnKeyEvent(KeyEvent& parKeyEvent) override
        {
            if (!FButtonActionEnabled)
                return;
            ASSERT_ERROR(parKeyEvent.key == FKeyInput && parKeyEvent.action == FActionInput);
            if (ASSERT_FATAL(FListener != nullptr))
                FListener->OnCall(FCallId);
        }

        refptr<T> FComponent;
        int FCallId;
        safeptr<UIButtonListener> FListener;
        bool FButtonActionEnabled;
        refptr<IButtonFeedback<T> const> FMouseFeedback;
        int FKeyInput;
        signed char FActionInput;

    private:
        // Events before SetComponent have no child to show a look on.
        void Look(void (IButtonFeedback<T>::*parLook)(T*) const)
        {
            if (FMouseFeedback != nullptr && FComponent != nullptr)
                ((*FMouseFeedback).*parLook)(FComponent.Get());
        }
    };
} // namespace UI
} // namespace Global
