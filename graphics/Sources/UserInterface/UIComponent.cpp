// UI component: invalidation, per-axis placement, the draw pass.
#include "graphics/Sources/UserInterface/UIComponent.h"

#include "graphics/Sources/UserInterface/UIContainer.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/Thread/ThreadManager.h"

#include <vector>

namespace Global
{
namespace UI
{
    namespace
    {
        // Axis indices used by Axis and by the per-axis loops in SetFrameProperties and
        // HasValidProperties.
        constexpr int X = 0;
        constexpr int Y = 1;

        // Picks one component of a vector by axis index; any index other than X reads y.
        float Axis(float2 const& parVector, int parAxis)
        {
            return parAxis == X ? parVector.x() : parVector.y();
        }

        // A property component counts as set when it differs from the InvalidFloat marker that
        // every UIFrameProperties field starts with, so unset terms drop out of each sum below.
        bool IsSet(float parValue)
        {
            return parValue != InvalidFloat();
        }

        // True when either axis is set, e.g. a relative size of (0.5, unset) counts.
        bool HasSetComponent(float2 const& parVector)
        {
            return IsSet(Axis(parVector, X)) || IsSet(Axis(parVector, Y));
        }
    } // namespace

    // ---- construction and father link ------------------------------------

    UIComponent::UIComponent(UIFrameProperties const& properties)
        : FTransparency(1.0f)
        , FFrameProperties(properties)
        , FContentValid(false)
        , FContentUpdated(false)
        , FRelativeXValid(true)
        , FRelativeYValid(true)
        , FSizeXValid(false)
        , FSizeYValid(false)
        , FPositionXComputed(false)
        , FPositionYComputed(false)
        , FPositionXValid(false)
        , FPositionYValid(false)
        , FHidden(false)
    {
        // Virtual calls made here resolve to UIComponent's own versions, since a derived part is
        // not yet built; relative flags start valid while size and position start invalid, so the
        // first draw pass places the component.
        CheckRenderThread();
        InvalidatePlacement();
        FFrameProperties = properties;
        // With no father yet, HasValidProperties returns true, so this check can only fail once
        // the component has been added to a container.
        ASSERT_ERROR(HasValidProperties());
    }

    UIComponent::~UIComponent()
    {
        // Leaving the container's list here keeps the container from holding an entry for a
        // destroyed child.
        if (FFather != nullptr)
            RemoveFromFather();
    }

    void UIComponent::CheckRenderThread() const
    {
        // The render-thread check runs only when a ThreadManager exists; a missing one is reported
        // as fatal instead.
        if (ASSERT_FATAL(ThreadManager::HasInstance()))
            ASSERT_ERROR(ThreadManager::GetInstance()->IsThread(ThreadType::Render));
    }

    void UIComponent::SetFather(UIContainer* father)
    {
        ASSERT_ERROR(FFather == nullptr);
        // A component belongs to one container: leave the first one so that it
        // never observes a component that is no longer its child.
        if (FFather != nullptr && FFather.Get() != father)
            FFather->RemoveComponent_AssertContained(this);
        FFather = father;
        // Only relative size and relative position scale with the father's size, so a father
        // change resets placement only when one of them is set on either axis.
        if (HasSetComponent(FFrameProperties.FRelativeSize) || HasSetComponent(FFrameProperties.FRelativePosition))
            InvalidatePlacement();
    }

    void UIComponent::RemoveFromFather()
    {
        // Without a father this reports and returns with nothing changed.
        if (!ASSERT_FATAL(FFather != nullptr))
            return;
        // The container erases the entry by pointer identity; the link is cleared afterwards so
        // the call above still reaches the container.
        FFather->RemoveComponent_AssertContained(this);
        FFather = nullptr;
        if (HasSetComponent(FFrameProperties.FRelativeSize) || HasSetComponent(FFrameProperties.FRelativePosition))
            InvalidatePlacement();
    }

    void UIComponent::ForgetFather()
    {
        // Clears only the link and never calls into the container, so a container being destroyed
        // can detach its children without its list being modified under it.
        FFather = nullptr;
    }

    UIContainer* UIComponent::GetFather() const
    {
        return FFather.Get();
    }

    // ---- invalidation -----------------------------------------------------

    void UIComponent::InvalidatePlacement()
    {
        // Size first: InvalidateSizeX may clear position validity through a relative origin, and
        // InvalidatePosition then clears it on both axes regardless.
        InvalidateSize();
        InvalidatePosition();
    }

    void UIComponent::InvalidatePlacementX()
    {
        InvalidateSizeX();
        InvalidatePositionX();
    }

    void UIComponent::InvalidatePlacementY()
    {
        InvalidateSizeY();
        InvalidatePositionY();
    }

    void UIComponent::InvalidateSize()
    {
        InvalidateSizeX();
        InvalidateSizeY();
    }

    void UIComponent::InvalidateSizeX()
    {
        // Clearing FContentUpdated makes the next draw pass run VirtualUpdateContent again once
        // the new size exists.
        FSizeXValid = false;
        FContentUpdated = false;
        // The left edge depends on the width only through a relative origin.
        if (IsSet(FFrameProperties.FRelativeOrigin.x()))
            FPositionXValid = false;
    }

    void UIComponent::InvalidateSizeY()
    {
        FSizeYValid = false;
        FContentUpdated = false;
        if (IsSet(FFrameProperties.FRelativeOrigin.y()))
            FPositionYValid = false;
    }

    void UIComponent::InvalidatePosition()
    {
        InvalidatePositionX();
        InvalidatePositionY();
    }

    void UIComponent::InvalidatePositionX()
    {
        // Clearing FPositionXComputed too forces a fresh ComputePositionX before ComputeOriginX,
        // whose assert requires it; applying the origin shift twice to one stored edge would move
        // the box twice.
        FPositionXComputed = false;
        FPositionXValid = false;
        FContentUpdated = false;
    }

    void UIComponent::InvalidatePositionY()
    {
        FPositionYComputed = false;
        FPositionYValid = false;
        FContentUpdated = false;
    }

    // Also clears the updated flag, so the next pass reruns both VirtualComputeContent and
    // VirtualUpdateContent.
    void UIComponent::InvalidateContent()
    {
        FContentValid = false;
        FContentUpdated = false;
    }

    void UIComponent::ContentModified()
    {
        // Keeps computed content but makes the next pass call VirtualUpdateContent.
        FContentUpdated = false;
    }

    void UIComponent::SetTransparency(float parTransparency)
    {
        // Stored as given, with no clamping.
        FTransparency = parTransparency;
    }

    void UIComponent::HideFromUI()
    {
        // Hiding only skips VirtualOnDraw; OnDraw still computes content and placement, so the
        // getters stay current while hidden.
        FHidden = true;
    }

    void UIComponent::ShowInUI()
    {
        FHidden = false;
    }

    void UIComponent::InvalidateRelative()
    {
        // Children read these flags through their father's HasValidRelativeX/Y and then leave out
        // their relative size and position terms; HasValidPlacement is false meanwhile.
        FRelativeXValid = false;
        FRelativeYValid = false;
    }

    void UIComponent::InvalidateRelativeX()
    {
        FRelativeXValid = false;
    }

    void UIComponent::InvalidateRelativeY()
    {
        FRelativeYValid = false;
    }

    // ---- frame properties -------------------------------------------------

    void UIComponent::SetFrameProperties(UIFrameProperties const& parProperties)
    {
        // Both are references: old still shows the current properties because FFrameProperties is
        // only overwritten after the comparison loop.
        UIFrameProperties const& old = FFrameProperties;
        UIFrameProperties const& next = parProperties;
        // A pointer to a float2 member lets one lambda compare any property on one axis, e.g.
        // differs(&UIFrameProperties::FPixelSize, Y).
        auto differs = [&](float2 const UIFrameProperties::*parField, int parAxis) {
            return Axis(old.*parField, parAxis) != Axis(next.*parField, parAxis);
        };
        for (int axis : {X, Y})
        {
            // Switching fit to content on an axis counts as a size change on that axis.
            bool const fitChanged = axis == X ? old.FHorizontalFitToContent != next.FHorizontalFitToContent
                                              : old.FVerticalFitToContent != next.FVerticalFitToContent;
            bool const sizeChanged = differs(&UIFrameProperties::FAbsoluteSize, axis) ||
                                     differs(&UIFrameProperties::FRelativeSize, axis) ||
                                     differs(&UIFrameProperties::FPixelSize, axis) ||
                                     differs(&UIFrameProperties::FMinSize, axis) || fitChanged;
            // Origin terms count as position changes because they are subtracted from the edge in
            // ComputeOriginX.
            bool const positionChanged = differs(&UIFrameProperties::FAbsolutePosition, axis) ||
                                         differs(&UIFrameProperties::FRelativePosition, axis) ||
                                         differs(&UIFrameProperties::FPixelPosition, axis) ||
                                         differs(&UIFrameProperties::FAbsoluteOrigin, axis) ||
                                         differs(&UIFrameProperties::FRelativeOrigin, axis) ||
                                         differs(&UIFrameProperties::FPixelOrigin, axis);
            // Order: width, left, height, top.
            if (sizeChanged)
                axis == X ? InvalidateSizeX() : InvalidateSizeY();
            if (positionChanged)
                axis == X ? InvalidatePositionX() : InvalidatePositionY();
        }
        // The invalidations above read the old properties, e.g. InvalidateSizeX tests the old
        // relative origin, since the new values are stored only here.
        FFrameProperties = parProperties;
        ASSERT_ERROR(HasValidProperties());
    }

    bool UIComponent::HasValidProperties() const
    {
        // A root component has no father whose fit to content could constrain it.
        if (FFather == nullptr)
            return true;
        // Example: a relative position of 1.5 on x is out of range, 0.5 or -1 is not, and an unset
        // value never is.
        auto outOfRange = [](float parValue) { return IsSet(parValue) && (parValue > 1.f || parValue < -1.f); };
        UIFrameProperties const& father = FFather->GetFrameProperties();
        for (int axis : {X, Y})
        {
            // Only axes on which the father fits to content constrain the child.
            bool const fits = axis == X ? father.FHorizontalFitToContent : father.FVerticalFitToContent;
            if (fits && (outOfRange(Axis(FFrameProperties.FRelativePosition, axis)) ||
                         outOfRange(Axis(FFrameProperties.FRelativeSize, axis))))
                return false;
        }
        return true;
    }

    // ---- placement steps --------------------------------------------------

    void UIComponent::ComputeSizeX()
    {
        // Starts at 0, so an axis with every term unset gets zero width.
        float width = 0.f;
        // The relative term is left out with no father, or while the father's relative flag is
        // cleared, as during the first measurement in UIContainer::FitToContent.
        if (IsSet(FFrameProperties.FRelativeSize.x()) && FFather != nullptr && FFather->HasValidRelativeX())
            width = FFrameProperties.FRelativeSize.x() * FFather->GetSizeX();
        if (IsSet(FFrameProperties.FAbsoluteSize.x()))
            width += FFrameProperties.FAbsoluteSize.x();
        if (IsSet(FFrameProperties.FPixelSize.x()))
            width += FFrameProperties.FPixelSize.x() / gPixelRatio;
        // The min size is a floor only when set. Example: relative 0.5 of a 200-wide father,
        // absolute 10 and 20 pixels with gPixelRatio 2 give 100 + 10 + 10 = 120; a min width of
        // 150 raises it to 150.
        if (IsSet(FFrameProperties.FMinSize.x()) && width < FFrameProperties.FMinSize.x())
            width = FFrameProperties.FMinSize.x();
        // Writes only the width, leaving the edge alone; the position flags are untouched.
        FBoundingBox.Size().x() = width;
        FSizeXValid = true;
    }

    void UIComponent::ComputeSizeY()
    {
        float height = 0.f;
        if (IsSet(FFrameProperties.FRelativeSize.y()) && FFather != nullptr && FFather->HasValidRelativeY())
            height = FFrameProperties.FRelativeSize.y() * FFather->GetSizeY();
        if (IsSet(FFrameProperties.FAbsoluteSize.y()))
            height += FFrameProperties.FAbsoluteSize.y();
        if (IsSet(FFrameProperties.FPixelSize.y()))
            height += FFrameProperties.FPixelSize.y() / gPixelRatio;
        if (IsSet(FFrameProperties.FMinSize.y()) && height < FFrameProperties.FMinSize.y())
            height = FFrameProperties.FMinSize.y();
        FBoundingBox.Size().y() = height;
        FSizeYValid = true;
    }

    void UIComponent::ComputePositionX()
    {
        // The edge starts from the father's final left edge (after its own origin shift), or 0 for
        // a root; GetPositionX warns when that edge is invalid.
        float x = FFather != nullptr ? FFather->GetPositionX() : 0.f;
        if (IsSet(FFrameProperties.FRelativePosition.x()) && FFather != nullptr && FFather->HasValidRelativeX())
            x += FFrameProperties.FRelativePosition.x() * FFather->GetSizeX();
        if (IsSet(FFrameProperties.FAbsolutePosition.x()))
            x += FFrameProperties.FAbsolutePosition.x();
        if (IsSet(FFrameProperties.FPixelPosition.x()))
            x += FFrameProperties.FPixelPosition.x() / gPixelRatio;
        FBoundingBox.Position().x() = x;
        // Only marks the edge as computed; it becomes valid after ComputeOriginX applies the
        // origin.
        FPositionXComputed = true;
    }

    void UIComponent::ComputePositionY()
    {
        float y = FFather != nullptr ? FFather->GetPositionY() : 0.f;
        if (IsSet(FFrameProperties.FRelativePosition.y()) && FFather != nullptr && FFather->HasValidRelativeY())
            y += FFrameProperties.FRelativePosition.y() * FFather->GetSizeY();
        if (IsSet(FFrameProperties.FAbsolutePosition.y()))
            y += FFrameProperties.FAbsolutePosition.y();
        if (IsSet(FFrameProperties.FPixelPosition.y()))
            y += FFrameProperties.FPixelPosition.y() / gPixelRatio;
        FBoundingBox.Position().y() = y;
        FPositionYComputed = true;
    }

    void UIComponent::ComputeOriginX()
    {
        // Needs this axis's width, since the relative origin scales with it, and an edge freshly
        // computed by ComputePositionX.
        ASSERT_ERROR(FSizeXValid && FPositionXComputed);
        float x = FBoundingBox.GetPosition().x();
        // Example: edge 100, relative origin 0.5 and width 120 give 100 - 60 = 40, centring the
        // box on the edge; relative origin 1 would put the right side on it.
        if (IsSet(FFrameProperties.FRelativeOrigin.x()))
            x -= FFrameProperties.FRelativeOrigin.x() * FBoundingBox.GetSize().x();
        if (IsSet(FFrameProperties.FAbsoluteOrigin.x()))
            x -= FFrameProperties.FAbsoluteOrigin.x();
        if (IsSet(FFrameProperties.FPixelOrigin.x()))
            x -= FFrameProperties.FPixelOrigin.x() / gPixelRatio;
        FBoundingBox.Position().x() = x;
        ValidatePositionX();
    }

    void UIComponent::ComputeOriginY()
    {
        // Same precondition as ComputeOriginX, for the vertical axis.
        ASSERT_ERROR(FSizeYValid && FPositionYComputed);
        float y = FBoundingBox.GetPosition().y();
        if (IsSet(FFrameProperties.FRelativeOrigin.y()))
            y -= FFrameProperties.FRelativeOrigin.y() * FBoundingBox.GetSize().y();
        if (IsSet(FFrameProperties.FAbsoluteOrigin.y()))
            y -= FFrameProperties.FAbsoluteOrigin.y();
        if (IsSet(FFrameProperties.FPixelOrigin.y()))
            y -= FFrameProperties.FPixelOrigin.y() / gPixelRatio;
        // Writes back the shifted top edge, then marks it both computed and valid.
        FBoundingBox.Position().y() = y;
        ValidatePositionY();
    }

    void UIComponent::ComputeSize()
    {
        ComputeSizeX();
        ComputeSizeY();
    }

    void UIComponent::ComputePosition()
    {
        ComputePositionX();
        ComputePositionY();
    }

    void UIComponent::ComputeOrigin()
    {
        ComputeOriginX();
        ComputeOriginY();
    }

    void UIComponent::ComputePlacementX()
    {
        // Order per axis: size, then unshifted edge, then the origin shift that reads both.
        ComputeSizeX();
        ComputePositionX();
        ComputeOriginX();
    }

    void UIComponent::ComputePlacementY()
    {
        ComputeSizeY();
        ComputePositionY();
        ComputeOriginY();
    }

    void UIComponent::ComputeBBox()
    {
        // Only the invalid parts are recomputed, size before position because the origin shift
        // reads the size.
        if (!HasValidSize())
            ComputeSize();
        if (!HasValidPosition())
        {
            // Both axes' edges are recomputed even if only one was invalid, and each
            // ComputePosition is paired with ComputeOrigin so the shift is applied to a fresh
            // edge.
            ComputePosition();
            ComputeOrigin();
        }
    }

    void UIComponent::SetPosition(float2 const& parPosition)
    {
        FBoundingBox.SetPosition(parPosition);
        // Marks both axes computed and valid, so no ComputeOrigin follows; FitToContent uses this
        // to pin the box at (0, 0).
        ValidatePosition();
    }

    void UIComponent::SetSize(float2 const& parSize)
    {
        FBoundingBox.SetSize(parSize);
        // Marks both axes valid without consulting the frame properties.
        ValidateSize();
    }

    // ---- default steps ----------------------------------------------------

    void UIComponent::VirtualComputeContent()
    {
        // Default: nothing to build, the content is simply marked valid.
        FContentValid = true;
    }

    void UIComponent::VirtualUpdatePlacement()
    {
        // Callers must only come here while activated and with placement invalid, as
        // UpdatePlacementIFN ensures.
        ASSERT_ERROR(FActivated);
        ASSERT_ERROR(!HasValidPlacement());
        ComputeBBox();
        ASSERT_ERROR(HasValidPlacement());
    }

    void UIComponent::VirtualUpdateContent()
    {
        // Default: no per-placement content work, the content is simply marked updated.
        FContentUpdated = true;
    }

    // ---- draw pass --------------------------------------------------------

    void UIComponent::OnDraw(UIRenderContext const& parContext)
    {
        CheckRenderThread();
        // A deactivated component skips the whole pass and keeps whatever flags it had.
        if (!FActivated)
            return;
        // Order: content first because UpdatePlacementIFN asserts valid content, placement next
        // because UpdateContentIFN asserts valid placement.
        ComputeContentIFN();
        ASSERT_ERROR(HasValidContent());
        UpdatePlacementIFN();
        ASSERT_ERROR(HasValidPlacement());
        UpdateContentIFN();
        ASSERT_ERROR(HasUpdatedContent());
        // Hidden components still finish the pass above, so their placement stays current.
        if (!FHidden)
            VirtualOnDraw(parContext);
    }

    void UIComponent::ComputeContentIFN()
    {
        CheckRenderThread();
        if (!FActivated)
            return;
        if (!HasValidContent())
            VirtualComputeContent();
        ASSERT_ERROR(HasValidContent());
    }

    void UIComponent::UpdatePlacementIFN()
    {
        CheckRenderThread();
        if (!FActivated)
            return;
        ASSERT_ERROR(HasValidContent());
        if (!HasValidPlacement())
            VirtualUpdatePlacement();
        ASSERT_ERROR(HasValidPlacement());
    }

    void UIComponent::UpdatePlacementFromRootIFN()
    {
        CheckRenderThread();
        // The chain runs from this component up to the root and is walked root first, because each
        // edge and relative size reads the father's. Example: leaf L in container C under root R
        // gives L, C, R, updated as R, C, L.
        std::vector<UIComponent*> chain;
        for (UIComponent* component = this; component != nullptr; component = component->GetFather())
            chain.push_back(component);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        {
            UIComponent* const component = *it;
            // Stopping at the first deactivated component leaves it and everything below it
            // unchanged.
            if (!component->FActivated)
                return;
            component->ComputeContentIFN();
            component->UpdatePlacementIFN();
        }
    }

    void UIComponent::UpdateContentIFN()
    {
        CheckRenderThread();
        if (!FActivated)
            return;
        ASSERT_ERROR(HasValidPlacement());
        ASSERT_ERROR(HasValidContent());
        // Runs only when an invalidation or ContentModified cleared the updated flag since the
        // last call.
        if (!HasUpdatedContent())
            VirtualUpdateContent();
    }

    // ---- reading ----------------------------------------------------------

    BoundingBox const& UIComponent::GetBBox() const
    {
        // The box is returned even when stale; the warning only reports it, and the other getters
        // below behave the same way.
        ASSERT_WARNING(HasValidPlacement());
        return FBoundingBox;
    }

    float2 const& UIComponent::GetPosition() const
    {
        ASSERT_WARNING(HasValidPosition());
        return FBoundingBox.GetPosition();
    }

    float2 const& UIComponent::GetSize() const
    {
        ASSERT_WARNING(HasValidSize());
        return FBoundingBox.GetSize();
    }

    float UIComponent::GetPositionX() const
    {
        ASSERT_WARNING(HasValidPositionX());
        return FBoundingBox.GetPosition().x();
    }

    float UIComponent::GetPositionY() const
    {
        ASSERT_WARNING(HasValidPositionY());
        return FBoundingBox.GetPosition().y();
    }

    float UIComponent::GetSizeX() const
    {
        ASSERT_WARNING(HasValidSizeX());
        return FBoundingBox.GetSize().x();
    }

    float UIComponent::GetSizeY() const
    {
        ASSERT_WARNING(HasValidSizeY());
        return FBoundingBox.GetSize().y();
    }
} // namespace UI
} // namespace Global
