// Hints: a box with a text that fades in at the cursor once the cursor has
// rested a quarter of a second over a component carrying a hint, and fades
// out when the cursor leaves that component.
//
// The UI manager owns the one hint manager (UIManager::InitHintManager);
// its owner builds one box per style it uses (InitComponent) and clears it
// before the manager goes. A component gets a hint by attaching a
// UIHintHandler, which registers itself for its lifetime. Render thread only.
#pragma once

#include "graphics/Sources/Animation.h"
#include "graphics/Sources/BoundingBox.h"
#include "graphics/Sources/Inputs/InputListener.h"
#include "graphics/Sources/UserInterface/UIController.h"
#include "utility/Sources/MyVector.h"
#include "utility/Sources/Timer.h"

#include <string>
#include <vector>

namespace Global
{
namespace UI
{
    class UIComponent;
    class UIHintManager;
    class UIManager;
    class UITextComponent;

    struct HintStyle
    {
        enum Type
        {
            Default = 0, // a rectangle with a text
            Length = 1
        };
    };

    struct HintProperties
    {
        std::wstring text;
        // The point of the box placed at the cursor, as a fraction of the
        // box's own size per axis.
        float2 anchor = float2(0.f, 0.f);
        HintStyle::Type style = HintStyle::Default;

        HintProperties() = default;
        HintProperties(HintProperties const& parOther) = default;
        HintProperties& operator=(HintProperties const& parOther) = default;
        ~HintProperties() = default;
    };

    // A component's hint; registered with the manager from construction to
    // destruction. Its creator owns it; the manager observes it.
    class UIHintHandler : public SmartPointer
    {
    public:
        UIHintHandler(UIHintManager* parHintManager, UIComponent* parComponent, HintProperties const& parProperties);
        virtual ~UIHintHandler();

        // The component's box, in UI units.
        BoundingBox const& GetBBox() const;
        // Whether the component has a box: not while it waits to be placed
        // again after a move or a resize.
        bool IsPlaced() const;
        HintProperties const& GetProperties() const { return FProperties; }

    private:
        safeptr<UIHintManager> FHintManager;
        safeptr<UIComponent> FComponent;
        HintProperties FProperties;
    };

    class UIHintManager : public UIController, public ACursorMoveListener
    {
    public:
        // The cursor listener joins input layer parLayer.
        UIHintManager(UIManager* parUIManager, unsigned int parLayer);
        ~UIHintManager() override;

        // Builds the box of a style, deactivated, in UI layer parLayer.
        void InitComponent(HintStyle::Type parType, unsigned int parLayer);
        // Deletes the text, then the box, of a style.
        void ClearComponent(HintStyle::Type parType);

        void RegisterHint(UIHintHandler* parHintHandler);
        void UnRegisterHint(UIHintHandler* parHintHandler);

        void ShowRequestedHint();
        void HideCurrentHintIFN();
        void DeactivateCurrentHintIFN();

        // Seconds of rest before a hint shows, and the fade in and out.
        static constexpr float RestTime = 0.25f;
        static constexpr unsigned long long FadeDuration = 100000; // microseconds

        UIComponent* GetHintComponent(HintStyle::Type parType) const;
        UITextComponent* GetTextComponent(HintStyle::Type parType) const;
        UIHintHandler* GetRequestedHint() const { return FRequestedHint.Get(); }
        bool IsHintShown() const { return FHintShown; }

    protected:
        void VirtualUpdate() override;
        void VirtualOnCursorMoveEvent(float2 const& parPrevious, float2 const& parCurrent) override;

    private:
        // The UI manager is the controller's FUIManager.
        // Texts die before their boxes (they are the boxes' children).
        scopedptr<UIComponent> FHintComponentList[HintStyle::Length];
        scopedptr<UITextComponent> FTextComponentList[HintStyle::Length];
        std::vector<safeptr<UIHintHandler>> FHintList;
        safeptr<UIHintHandler> FRequestedHint;
        float2 FLastCursorPosition;
        bool FHintShown;
        bool FCursorInHint;
        Animation FFadeAnimation;
        Timer FRestTimer;
    };
} // namespace UI
} // namespace Global
