// A component with an ordered list of children, drawn in list order.
// Invalidations, transparency and visibility are handed down the tree; a
// container can size itself to its children along either axis (fit to
// content). The container observes its children and never owns them.
// Render thread only.
#pragma once

#include "graphics/Sources/UserInterface/UIComponent.h"

#include <vector>

namespace Global
{
namespace UI
{
    class UIContainer : public UIComponent
    {
    public:
        using ComponentList = std::vector<safeptr<UIComponent>>;

        // Fit-to-content stops after this many passes when the children's
        // extent keeps following the container's size; the last size stays.
        static constexpr unsigned int MaxFitPasses = 64;

        explicit UIContainer(UIFrameProperties const& properties);
        ~UIContainer() override;

        void AddComponent_AssertNotContained(UIComponent* parComponent);
        void RemoveComponent_AssertContained(UIComponent* parComponent);
        ComponentList const& GetComponents() const { return FComponentList; }

        static ComponentList::const_iterator Find(ComponentList const& parList, UIComponent const* parComponent);

        void InvalidatePlacement() override;
        void InvalidatePlacementX() override;
        void InvalidatePlacementY() override;
        void InvalidateSize() override;
        void InvalidateSizeX() override;
        void InvalidateSizeY() override;
        void InvalidatePosition() override;
        void InvalidatePositionX() override;
        void InvalidatePositionY() override;
        void InvalidateContent() override;
        void SetTransparency(float parTransparency) override;
        void HideFromUI() override;
        void ShowInUI() override;

    protected:
        void VirtualComputeContent() override;
        void VirtualUpdatePlacement() override;
        void VirtualOnDraw(UIRenderContext const& parContext) override;

    private:
        void FitToContent();

        ComponentList FComponentList;
    };
} // namespace UI
} // namespace Global
