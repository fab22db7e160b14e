// The base of every UI element, its placement record and the draw pass.
//
// Placement is lazy and per axis: setters and invalidations only clear
// validity flags, and the draw pass recomputes what is invalid. Along each
// axis:
//   size = max(min size, relative size * father size + absolute size
//                        + pixel size / gPixelRatio)   (max only with a min)
//   edge = father edge + relative position * father size + absolute position
//          + pixel position / gPixelRatio
//          - relative origin * own size - absolute origin - pixel origin / gPixelRatio
// Boxes are in UI units; pixel terms are divided by gPixelRatio.
// Render thread only.
#pragma once

#include "graphics/Sources/BoundingBox.h"
#include "utility/Sources/Activatable.h"
#include "utility/Sources/MyVector.h"
#include "utility/Sources/SmartPointer.h"

namespace Global
{
namespace UI
{
    class UIContainer;

    // Each vector component is set or unset on its own; unset components
    // (InvalidFloat) contribute nothing.
    struct UIFrameProperties
    {
        float2 FRelativePosition = InvalidFloat2();
        float2 FAbsolutePosition = InvalidFloat2();
        float2 FPixelPosition = InvalidFloat2();
        float2 FRelativeSize = InvalidFloat2();
        float2 FAbsoluteSize = InvalidFloat2();
        float2 FPixelSize = InvalidFloat2();
        float2 FRelativeOrigin = InvalidFloat2();
        float2 FAbsoluteOrigin = InvalidFloat2();
        float2 FPixelOrigin = InvalidFloat2();
        bool FHorizontalFitToContent = false;
        bool FVerticalFitToContent = false;
        float2 FMinSize = InvalidFloat2();
    };

    struct UIRenderContext
    {
        BoundingBox const* FMainBox; // the UI manager's main box, in UI units
    };

    class UIComponent : public virtual SmartPointer, public virtual Activatable
    {
    public:
        explicit UIComponent(UIFrameProperties const& properties);
        virtual ~UIComponent();

        virtual void InvalidatePlacement();
        virtual void InvalidatePlacementX();
        virtual void InvalidatePlacementY();
        virtual void InvalidateSize();
        virtual void InvalidateSizeX();
        virtual void InvalidateSizeY();
        virtual void InvalidatePosition();
        virtual void InvalidatePositionX();
        virtual void InvalidatePositionY();
        virtual void InvalidateContent();
        virtual void ContentModified();
        virtual void SetTransparency(float parTransparency);
        virtual void HideFromUI();
        virtual void ShowInUI();

        // Father link: SetFather is called by the container's add operation.
        void SetFather(UIContainer* father);
        void RemoveFromFather();
        UIContainer* GetFather() const;

        UIFrameProperties const& GetFrameProperties() const { return FFrameProperties; }
        void SetFrameProperties(UIFrameProperties const& parProperties);
        bool HasValidProperties() const;

        // The draw pass: compute content, update placement, update content, draw.
        void OnDraw(UIRenderContext const& parContext);
        void ComputeContentIFN();
        void UpdatePlacementIFN();
        void UpdateContentIFN();
        // Brings the placement up to date outside the draw pass, as the draw
        // pass would: each father first, from the root down, since a box is
        // measured from its father's. A component that was never drawn gets
        // the box it would be drawn in. Stays invalid if a deactivated
        // component is on the way.
        void UpdatePlacementFromRootIFN();

        BoundingBox const& GetBBox() const;
        float2 const& GetPosition() const;
        float2 const& GetSize() const;
        float GetPositionX() const;
        float GetPositionY() const;
        float GetSizeX() const;
        float GetSizeY() const;
        float GetTransparency() const { return FTransparency; }

        bool HasValidContent() const { return FContentValid; }
        bool HasUpdatedContent() const { return FContentUpdated; }
        bool HasValidRelative() const { return FRelativeXValid && FRelativeYValid; }
        bool HasValidRelativeX() const { return FRelativeXValid; }
        bool HasValidRelativeY() const { return FRelativeYValid; }
        bool HasValidSize() const { return FSizeXValid && FSizeYValid; }
        bool HasValidSizeX() const { return FSizeXValid; }
        bool HasValidSizeY() const { return FSizeYValid; }
        bool HasValidPosition() const { return FPositionXValid && FPositionYValid; }
        bool HasValidPositionX() const { return FPositionXValid; }
        bool HasValidPositionY() const { return FPositionYValid; }
        bool HasValidPlacement() const { return HasValidRelative() && HasValidSize() && HasValidPosition(); }
        bool IsHidden() const { return FHidden; }
        bool IsActivated() const { return FActivated; }

    protected:
        virtual void VirtualComputeContent();
        virtual void VirtualUpdatePlacement();
        virtual void VirtualUpdateContent();
        virtual void VirtualOnDraw(UIRenderContext const& parContext) = 0;
        virtual void InvalidateRelative();
        virtual void InvalidateRelativeX();
        virtual void InvalidateRelativeY();

        // Placement steps for VirtualUpdatePlacement implementations.
        void ComputeSize();
        void ComputeSizeX();
        void ComputeSizeY();
        void ComputePosition();
        void ComputePositionX();
        void ComputePositionY();
        void ComputeOrigin();
        void ComputeOriginX();
        void ComputeOriginY();
        void ComputePlacementX();
        void ComputePlacementY();
        void ComputeBBox();
        void SetPosition(float2 const& parPosition);
        void SetSize(float2 const& parSize);
        void ValidateSizeX() { FSizeXValid = true; }
        void ValidateSizeY() { FSizeYValid = true; }
        void ValidateSize() { FSizeXValid = FSizeYValid = true; }
        void ValidatePositionX() { FPositionXComputed = FPositionXValid = true; }
        void ValidatePositionY() { FPositionYComputed = FPositionYValid = true; }
        void ValidatePosition()
        {
            ValidatePositionX();
            ValidatePositionY();
        }
        void ValidateRelative() { FRelativeXValid = FRelativeYValid = true; }

        float FTransparency;
        safeptr<UIContainer> FFather;
        UIFrameProperties FFrameProperties;
        BoundingBox FBoundingBox;

    private:
        friend class UIContainer;
        // The father's container dies: forget it without touching its list.
        void ForgetFather();
        void CheckRenderThread() const;

        bool FContentValid;
        bool FContentUpdated;
        bool FRelativeXValid;
        bool FRelativeYValid;
        bool FSizeXValid;
        bool FSizeYValid;
        bool FPositionXComputed;
        bool FPositionYComputed;
        bool FPositionXValid;
        bool FPositionYValid;
        bool FHidden;
    };
} // namespace UI
} // namespace Global
