// Vertical and horizontal lists: item containers and the stacking layout.
#include "graphics/Sources/UserInterface/UIGenericList.h"

#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

namespace Global
{
namespace UI
{
    namespace
    {
        // InvalidFloat marks an unset coordinate. For example, an unset FMinSize.x() leaves
        // start.x() at 0 in VirtualUpdatePlacement.
        bool IsSet(float parValue)
        {
            return parValue != InvalidFloat();
        }

        // The coordinate along the list (Along) or across it (Across).
        template <ListAxis::Type parAxis>
        float Along(float2 const& parVector)
        {
            // For a vertical list, Along((3, 7)) is 7 and Across((3, 7)) is 3, and Make(7, 3)
            // rebuilds (3, 7). A horizontal list swaps the roles.
            return parAxis == ListAxis::Vertical ? parVector.y() : parVector.x();
        }

        template <ListAxis::Type parAxis>
        float Across(float2 const& parVector)
        {
            return parAxis == ListAxis::Vertical ? parVector.x() : parVector.y();
        }

        // A vector from its coordinates along and across the list.
        template <ListAxis::Type parAxis>
        float2 Make(float parAlong, float parAcross)
        {
            return parAxis == ListAxis::Vertical ? float2(parAcross, parAlong) : float2(parAlong, parAcross);
        }

        // An item container: a plain container that the list may move.
        class ItemContainer : public UIContainer
        {
        public:
            using UIComponent::SetPosition;
            using UIContainer::UIContainer;
        };
    } // namespace

    template <ListAxis::Type parAxis>
    UIGenericList<parAxis>::UIGenericList(UIFrameProperties const& properties, unsigned int spacing)
        : UIContainer(properties)
        , FSpacing(spacing)
    {
    }

    template <ListAxis::Type parAxis>
    UIGenericList<parAxis>::~UIGenericList()
    {
        // Item containers left behind are not deleted: they still hold their
        // items, and the container's own check reports them.
        ASSERT_ERROR(FContainerList.empty());
    }

    template <ListAxis::Type parAxis>
    void UIGenericList<parAxis>::InsertComponent(UIComponent* component)
    {
        // The current item count is a valid index for the two-argument overload, so the item goes
        // after every existing item.
        InsertComponent(component, static_cast<unsigned int>(FContainerList.size()));
    }

    template <ListAxis::Type parAxis>
    void UIGenericList<parAxis>::InsertComponent(UIComponent* component, unsigned int parIndex)
    {
        // parIndex may equal the item count (append) but not exceed it. Past that, the error is
        // reported and nothing is created.
        if (!ASSERT_ERROR(parIndex <= FContainerList.size()))
            return;
        // The wrapper receives the component before joining the list's child list, so the
        // component is drawn in insertion order. The wrapper's slot in FContainerList sets its
        // layout place.
        UIContainer* const itemContainer = TRACKED_NEW ItemContainer(GetDefaultContainerProperties());
        itemContainer->AddComponent_AssertNotContained(component);
        AddComponent_AssertNotContained(itemContainer);
        FContainerList.insert(FContainerList.begin() + parIndex, safeptr<UIContainer>(itemContainer));
    }

    template <ListAxis::Type parAxis>
    void UIGenericList<parAxis>::RemoveComponent(UIComponent* component, unsigned int parIndex)
    {
        if (!ASSERT_ERROR(parIndex < FContainerList.size()))
            return;
        UIContainer* const itemContainer = FContainerList[parIndex].Get();
        // Another component than the one at parIndex: its container is kept,
        // since deleting it would leave that item without a father.
        if (!ASSERT_ERROR(component != nullptr && component->GetFather() == itemContainer))
            return;
        // The entry leaves FContainerList and the component leaves its wrapper before the wrapper
        // is deleted, so deleting it touches neither the list nor the item.
        FContainerList.erase(FContainerList.begin() + parIndex);
        component->RemoveFromFather();
        // The item container leaves the list's child list when it dies.
        TrackedDelete(itemContainer);
    }

    template <ListAxis::Type parAxis>
    UIFrameProperties UIGenericList<parAxis>::GetDefaultContainerProperties() const
    {
        // A wrapper always fits its content along the list. Across the list it fits its content if
        // the list does; otherwise it takes the list's full extent (relative size 1 on that axis,
        // the other axis unset).
        UIFrameProperties properties;
        properties.FAbsolutePosition = float2(0.f, 0.f);
        if constexpr (parAxis == ListAxis::Vertical)
        {
            properties.FVerticalFitToContent = true;
            if (FFrameProperties.FHorizontalFitToContent)
                properties.FHorizontalFitToContent = true;
            else
                properties.FRelativeSize = float2(1.f, InvalidFloat());
        }
        else
        {
            properties.FHorizontalFitToContent = true;
            if (FFrameProperties.FVerticalFitToContent)
                properties.FVerticalFitToContent = true;
            else
                properties.FRelativeSize = float2(InvalidFloat(), 1.f);
        }
        return properties;
    }

    // Pass 1 measures each item container at its default properties and
    // stacks it; pass 2 gives each one its final place and the common width
    // (height for a horizontal list) of the widest item.
    template <ListAxis::Type parAxis>
    void UIGenericList<parAxis>::VirtualUpdatePlacement()
    {
        UIFrameProperties const& frameProperties = FFrameProperties;
        bool fitsAcross = false;
        if constexpr (parAxis == ListAxis::Vertical)
        {
            ASSERT_WARNING(frameProperties.FVerticalFitToContent);
            fitsAcross = frameProperties.FHorizontalFitToContent;
        }
        else
        {
            ASSERT_WARNING(frameProperties.FHorizontalFitToContent);
            fitsAcross = frameProperties.FVerticalFitToContent;
        }

        // start is the list's minimum size, with each unset coordinate read as 0.
        float2 start(0.f, 0.f);
        if (IsSet(frameProperties.FMinSize.x()))
            start.x() = frameProperties.FMinSize.x();
        if (IsSet(frameProperties.FMinSize.y()))
            start.y() = frameProperties.FMinSize.y();

        // In the first pass the list sits at the origin. If it fits across, it takes its minimum
        // size. Otherwise it keeps its computed extent across, so that wrappers with relative size
        // 1 measure against it. For example, a vertical list 300 wide with no minimum height gets
        // (300, 0).
        SetPosition(float2(0.f, 0.f));
        ComputeSize();
        float2 const computed = FBoundingBox.GetSize();
        if (fitsAcross)
            SetSize(start);
        else
            SetSize(Make<parAxis>(Along<parAxis>(start), Across<parAxis>(computed)));

        float maxAcross = 0.f;
        float along = 0.f;
        float end = 0.f;
        // Each wrapper is reset to its defaults and laid out, then shifted by the running offset.
        // With items 20 and 30 long and a spacing of 5, item 0 starts at 0 and item 1 at 25, so
        // end is 55.
        for (size_t i = 0; i < FContainerList.size(); ++i)
        {
            ItemContainer& item = static_cast<ItemContainer&>(*FContainerList[i]);
            item.SetFrameProperties(GetDefaultContainerProperties());
            item.ComputeContentIFN();
            item.InvalidatePlacement();
            item.UpdatePlacementIFN();
            item.SetPosition(item.GetPosition() + Make<parAxis>(along, 0.f));
            // The spacing is added only between items, so nothing trails the last one.
            if (i + 1 < FContainerList.size())
                along += Along<parAxis>(item.GetSize()) + static_cast<float>(FSpacing);
            // maxAcross becomes the extent every wrapper gets in the second pass.
            if (Across<parAxis>(item.GetSize()) > maxAcross)
                maxAcross = Across<parAxis>(item.GetSize());
            float const itemEnd = Along<parAxis>(item.GetPosition()) + Along<parAxis>(item.GetSize());
            if (itemEnd > end)
                end = itemEnd;
        }

        // The list takes its final size (end along, maxAcross across) and then computes its own
        // position and origin. The second pass measures the wrappers from there.
        SetSize(Make<parAxis>(end, maxAcross));
        ComputePosition();
        ComputeOrigin();

        // record gives every wrapper the same fixed extent across (maxAcross) and keeps it fitting
        // along the list. Its position then advances by each wrapper's final length plus the
        // spacing.
        UIFrameProperties record;
        record.FAbsolutePosition = float2(0.f, 0.f);
        if constexpr (parAxis == ListAxis::Vertical)
        {
            record.FVerticalFitToContent = true;
            record.FAbsoluteSize = float2(maxAcross, InvalidFloat());
            record.FHorizontalFitToContent = false;
        }
        else
        {
            record.FVerticalFitToContent = false;
            record.FAbsoluteSize = float2(InvalidFloat(), maxAcross);
            record.FHorizontalFitToContent = true;
        }
        float const maxWidth = maxAcross;
        float const maxHeight = maxAcross;
        // The step uses each wrapper's size after this final layout. That size can differ from the
        // first pass, because the extent across is now fixed.
        for (auto it = FContainerList.begin(); it != FContainerList.end(); ++it)
        {
            (*it)->SetFrameProperties(record);
            // The list has just moved to its real place: measure from there.
            (*it)->InvalidatePlacement();
            (*it)->UpdatePlacementIFN();
            if (it + 1 != FContainerList.end())
            {
                float const step = Along<parAxis>((*it)->GetSize()) + static_cast<float>(FSpacing);
                if constexpr (parAxis == ListAxis::Vertical)
                    record.FAbsolutePosition.y() += step;
                else
                    record.FAbsolutePosition.x() += step;
            }
            // Because the extent across is fixed at maxAcross, no wrapper may come out wider (or
            // taller) than the widest item measured in the first pass.
            if constexpr (parAxis == ListAxis::Vertical)
                ASSERT_ERROR((*it)->GetSize().x() <= maxWidth);
            else
                ASSERT_ERROR((*it)->GetSize().y() <= maxHeight);
            (*it)->InvalidatePlacement();
        }
    }

    // These instantiations match the extern declarations in the header, so the two list classes
    // use the member definitions in this file.
    template class UIGenericList<ListAxis::Vertical>;
    template class UIGenericList<ListAxis::Horizontal>;
} // namespace UI
} // namespace Global
