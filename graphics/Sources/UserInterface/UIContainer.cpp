// UI container: child list, what reaches the children, fit to content.
#include "graphics/Sources/UserInterface/UIContainer.h"

#include "utility/Sources/Assert.h"

#include <algorithm>

namespace Global
{
namespace UI
{
    namespace
    {
        // Same set test as in UIComponent.cpp: anything other than InvalidFloat.
        bool IsSet(float parValue)
        {
            return parValue != InvalidFloat();
        }

        // Componentwise max, e.g. Max((1, 5), (3, 2)) = (3, 5).
        float2 Max(float2 const& parA, float2 const& parB)
        {
            float2 a = parA;
            float2 b = parB;
            return float2(std::max(a.x(), b.x()), std::max(a.y(), b.y()));
        }

        // Componentwise min, e.g. Min((0, 0), (-4, 2)) = (-4, 0).
        float2 Min(float2 const& parA, float2 const& parB)
        {
            float2 a = parA;
            float2 b = parB;
            return float2(std::min(a.x(), b.x()), std::min(a.y(), b.y()));
        }

        // Read through the position and size accessors: a child that could not
        // be placed (deactivated) is measured with its last box, and each
        // reading says which part of it is stale.
        float2 Corner(UIComponent const& parChild)
        {
            float2 position = parChild.GetPosition();
            float2 size = parChild.GetSize();
            // Example: position (10, 20) and size (30, 5) give the bottom-right corner (40, 25).
            return float2(position.x() + size.x(), position.y() + size.y());
        }

        bool Differs(float2 const& parA, float2 const& parB, bool parFitsX, bool parFitsY)
        {
            float2 a = parA;
            float2 b = parB;
            // Only fitted axes are compared: with horizontal fit alone, (5, 1) and (5, 9) count as
            // equal.
            return (parFitsX && a.x() != b.x()) || (parFitsY && a.y() != b.y());
        }
    } // namespace

    UIContainer::UIContainer(UIFrameProperties const& properties)
        : UIComponent(properties)
    {
    }

    UIContainer::~UIContainer()
    {
        // Children are expected to have been removed first; any left are detached below.
        ASSERT_ERROR(FComponentList.empty());
        // Children left behind must not keep a father that is gone.
        ComponentList children;
        // Swapping first leaves FComponentList empty while the children are forgotten.
        children.swap(FComponentList);
        for (safeptr<UIComponent>& child : children)
            if (child != nullptr)
                child->ForgetFather();
    }

    UIContainer::ComponentList::const_iterator UIContainer::Find(ComponentList const& parList,
                                                                 UIComponent const* parComponent)
    {
        // Matches by raw pointer identity; a list entry for that pointer is found regardless of
        // its position.
        return std::find_if(parList.begin(), parList.end(),
                            [parComponent](safeptr<UIComponent> const& entry) { return entry.Get() == parComponent; });
    }

    void UIContainer::AddComponent_AssertNotContained(UIComponent* parComponent)
    {
        // Listed once at most: a second addition keeps the single entry.
        if (!ASSERT_ERROR(Find(FComponentList, parComponent) == FComponentList.end()))
            return;
        // Null is refused only after the duplicate check has run.
        if (parComponent == nullptr)
            return;
        FComponentList.push_back(safeptr<UIComponent>(parComponent));
        // The entry is listed before SetFather runs, so the list already holds the child when
        // SetFather may invalidate its placement.
        parComponent->SetFather(this);
    }

    void UIContainer::RemoveComponent_AssertContained(UIComponent* parComponent)
    {
        auto const it = Find(FComponentList, parComponent);
        if (!ASSERT_ERROR(it != FComponentList.end()))
            return;
        // Only the list entry is erased; RemoveFromFather clears the child's link after this
        // returns.
        FComponentList.erase(it);
    }

    // ---- what reaches the children -----------------------------------------

    void UIContainer::InvalidatePositionX()
    {
        // Each child's edge starts from this container's edge, so moving the container moves every
        // child.
        UIComponent::InvalidatePositionX();
        for (safeptr<UIComponent>& child : FComponentList)
            child->InvalidatePositionX();
    }

    void UIContainer::InvalidatePositionY()
    {
        UIComponent::InvalidatePositionY();
        for (safeptr<UIComponent>& child : FComponentList)
            child->InvalidatePositionY();
    }

    void UIContainer::InvalidatePosition()
    {
        UIComponent::InvalidatePosition();
        for (safeptr<UIComponent>& child : FComponentList)
            child->InvalidatePosition();
    }

    void UIContainer::InvalidateSizeX()
    {
        UIComponent::InvalidateSizeX();
        for (safeptr<UIComponent>& child : FComponentList)
        {
            child->InvalidateSizeX();
            // A child's width may scale with this width, and a relative position adds relative
            // position times this width to its edge, so those children's left edges are cleared
            // too.
            if (IsSet(child->GetFrameProperties().FRelativePosition.x()))
                child->InvalidatePositionX();
        }
    }

    void UIContainer::InvalidateSizeY()
    {
        UIComponent::InvalidateSizeY();
        for (safeptr<UIComponent>& child : FComponentList)
        {
            child->InvalidateSizeY();
            if (IsSet(child->GetFrameProperties().FRelativePosition.y()))
                child->InvalidatePositionY();
        }
    }

    void UIContainer::InvalidateSize()
    {
        UIComponent::InvalidateSize();
        for (safeptr<UIComponent>& child : FComponentList)
        {
            child->InvalidateSize();
            // Either axis with a relative position is enough to clear both of that child's edges.
            float2 relative = child->GetFrameProperties().FRelativePosition;
            if (IsSet(relative.x()) || IsSet(relative.y()))
                child->InvalidatePosition();
        }
    }

    void UIContainer::InvalidatePlacementX()
    {
        // The base call reaches the overridden InvalidateSizeX and InvalidatePositionX, which
        // already visit the children; the loop then clears each child's whole placement on this
        // axis.
        UIComponent::InvalidatePlacementX();
        for (safeptr<UIComponent>& child : FComponentList)
            child->InvalidatePlacementX();
    }

    void UIContainer::InvalidatePlacementY()
    {
        UIComponent::InvalidatePlacementY();
        for (safeptr<UIComponent>& child : FComponentList)
            child->InvalidatePlacementY();
    }

    void UIContainer::InvalidatePlacement()
    {
        UIComponent::InvalidatePlacement();
        for (safeptr<UIComponent>& child : FComponentList)
            child->InvalidatePlacement();
    }

    void UIContainer::InvalidateContent()
    {
        // Content invalidation stays with the container; children keep their content.
        UIComponent::InvalidateContent();
    }

    void UIContainer::SetTransparency(float parTransparency)
    {
        UIComponent::SetTransparency(parTransparency);
        // Each child's transparency is overwritten with the container's value, and nested
        // containers pass it on down.
        for (safeptr<UIComponent>& child : FComponentList)
            child->SetTransparency(parTransparency);
    }

    void UIContainer::HideFromUI()
    {
        UIComponent::HideFromUI();
        for (safeptr<UIComponent>& child : FComponentList)
            child->HideFromUI();
    }

    void UIContainer::ShowInUI()
    {
        UIComponent::ShowInUI();
        for (safeptr<UIComponent>& child : FComponentList)
            child->ShowInUI();
    }

    // ---- passes -------------------------------------------------------------

    void UIContainer::VirtualComputeContent()
    {
        UIComponent::VirtualComputeContent();
    }

    void UIContainer::VirtualOnDraw(UIRenderContext const& parContext)
    {
        // Index walk: a child drawn may not add or remove siblings, but the
        // list must not be walked through iterators a push could invalidate.
        for (size_t i = 0; i < FComponentList.size(); ++i)
            FComponentList[i]->OnDraw(parContext);
    }

    void UIContainer::VirtualUpdatePlacement()
    {
        // With neither axis fitted the container places itself like any component.
        if (!FFrameProperties.FHorizontalFitToContent && !FFrameProperties.FVerticalFitToContent)
            UIComponent::VirtualUpdatePlacement();
        else
            FitToContent();
    }

    // Measures the children as if the container sat at (0, 0), sizes each
    // fitted axis to its own size plus the children's extent until the
    // extent stops changing, then places the container for real.
    void UIContainer::FitToContent()
    {
        UIFrameProperties const& frameProperties = FFrameProperties;
        bool const fitsX = frameProperties.FHorizontalFitToContent;
        bool const fitsY = frameProperties.FVerticalFitToContent;

        float2 start(0.f, 0.f);
        // The min size, where set, is the starting size and also the lower bound on the measured
        // extent.
        float2 minSize = frameProperties.FMinSize;
        if (IsSet(minSize.x()))
            start.x() = minSize.x();
        if (IsSet(minSize.y()))
            start.y() = minSize.y();

        // The pinned (0, 0) edge is marked valid, so children measure their edges from the origin
        // during the passes.
        SetPosition(float2(0.f, 0.f));
        ComputeSize();
        float2 computed = FBoundingBox.GetSize();
        // A non-fitted axis keeps its computed size, raised to the min size: fitting y only with
        // computed width 80 and min width 100 gives width 100.
        if (fitsX && fitsY)
            SetSize(start);
        else if (fitsY)
            SetSize(float2(start.x() <= computed.x() ? computed.x() : start.x(), start.y()));
        else
            SetSize(float2(start.x(), start.y() <= computed.y() ? computed.y() : start.y()));

        // First measurement, children ignoring their relative terms.
        InvalidateRelative();
        // max starts at the min size; min starts at 0, the container's own edge, so only children
        // left of or above it lower it.
        float2 max = start;
        float2 min(0.f, 0.f);
        for (safeptr<UIComponent>& child : FComponentList)
        {
            // Content first because UpdatePlacementIFN asserts valid content; the forced
            // invalidation makes every child place itself against the temporary box.
            child->ComputeContentIFN();
            child->InvalidatePlacement();
            child->UpdatePlacementIFN();
            max = Max(max, Corner(*child));
            min = Min(min, child->GetPosition());
        }
        ValidateRelative();

        float2 lastMax = max;
        float2 lastMin = min;
        // Each pass resizes the container from the extent of the previous pass and re-measures the
        // children, who may scale with that new size.
        unsigned int i = 0;
        do
        {
            max = lastMax;
            min = lastMin;
            lastMax = float2(0.f, 0.f);
            lastMin = float2(0.f, 0.f);
            ComputeSize();
            float2 own = FBoundingBox.GetSize();
            // Example: own width 20 and children spanning x from -10 to 150 give 20 + 150 - (-10)
            // = 180.
            if (fitsX)
                SetSize(float2(own.x() + max.x() - min.x(), own.y()));
            if (fitsY)
            {
                // Re-read because the horizontal step may have just changed the width.
                float2 current = FBoundingBox.GetSize();
                SetSize(float2(current.x(), own.y() + max.y() - min.y()));
            }
            for (safeptr<UIComponent>& child : FComponentList)
            {
                child->InvalidatePlacement();
                child->UpdatePlacementIFN();
                lastMax = Max(lastMax, Corner(*child));
                lastMin = Min(lastMin, child->GetPosition());
            }
            // Warns when the loop takes more than three passes; MaxFitPasses bounds the loop.
            ASSERT_WARNING(++i <= 3);
        } while ((Differs(lastMax, max, fitsX, fitsY) || Differs(lastMin, min, fitsX, fitsY)) && i < MaxFitPasses);

        // The real placement replaces the pinned (0, 0): edge from the father and properties, then
        // the origin shift.
        ComputePosition();
        ComputeOrigin();

        float2 position = FBoundingBox.GetPosition();
        float2 size = FBoundingBox.GetSize();
        // The final extent is seeded with the container's own box at its real place.
        lastMax = float2(position.x() + size.x(), position.y() + size.y());
        lastMin = position;
        for (safeptr<UIComponent>& child : FComponentList)
        {
            child->InvalidatePlacement();
            child->UpdatePlacementIFN();
            lastMax = Max(lastMax, Corner(*child));
            lastMin = Min(lastMin, child->GetPosition());
            // Invalidated again so each child's own draw pass places it once more.
            child->InvalidatePlacement();
        }

        // On fitted axes the children's extent must match the container's edges exactly.
        ASSERT_ERROR(!frameProperties.FHorizontalFitToContent || lastMax.x() == (GetPosition().x() + GetSize().x()));
        ASSERT_ERROR(!frameProperties.FVerticalFitToContent || lastMax.y() == (GetPosition().y() + GetSize().y()));
        ASSERT_ERROR(!frameProperties.FHorizontalFitToContent || lastMin.x() == GetPosition().x());
        ASSERT_ERROR(!frameProperties.FVerticalFitToContent || lastMin.y() == GetPosition().y());
    }
} // namespace UI
} // namespace Global
