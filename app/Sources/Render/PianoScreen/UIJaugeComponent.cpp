// The gauge under the progress bar.
#include "app/Sources/Render/PianoScreen/UIJaugeComponent.h"

#include "utility/Sources/NewOverload.h"

namespace Global
{
namespace UI
{
    // The border rectangle is grown by the border size on every side. For a border of 1 on a 100 ×
    // 10 gauge, it sits at (-1, -1) with size 102 × 12, so its outline falls outside the gauge's
    // box.
    UIJaugeComponent::UIJaugeComponent(UIFrameProperties const& parFrame, ColorRGBAf const& parBackground,
                                       ColorRGBAf const& parFill, unsigned char parBorderSize,
                                       ColorRGBAf parBorderColor)
        : UIContainer(parFrame)
        , FBorderSize(parBorderSize)
        , FBorderColor(parBorderColor)
    {
        float const border = float(FBorderSize);

        UIFrameProperties background;
        background.FRelativeSize = float2(1.0f, 1.0f);
        FBackgroundRectangle = TRACKED_NEW UIRectangle(background, parBackground);

        UIFrameProperties grown;
        grown.FPixelPosition = float2(-border, -border);
        grown.FRelativeSize = float2(1.0f, 1.0f);
        grown.FPixelSize = float2(2.0f * border, 2.0f * border);
        // The fill is fully transparent, so only the outline drawn by SetBorder shows.
        FBorderRectangle = TRACKED_NEW UIRectangle(grown, ColorRGBAf(0x00000000u));
        FBorderRectangle->SetBorder(FBorderSize, FBorderColor);

        UIFrameProperties fill;
        // The fill starts empty, at relative width 0.
        fill.FRelativeSize = float2(0.0f, 1.0f);
        FJaugeRectangle = TRACKED_NEW UIRectangle(fill, parFill);

        // Added in this order so that the background comes over the border rectangle's interior
        // and the fill comes over the background.
        AddComponent_AssertNotContained(FBorderRectangle.Get());
        AddComponent_AssertNotContained(FBackgroundRectangle.Get());
        AddComponent_AssertNotContained(FJaugeRectangle.Get());
    }

    UIJaugeComponent::~UIJaugeComponent()
    {
        FJaugeRectangle = nullptr;
        FBackgroundRectangle = nullptr;
        FBorderRectangle = nullptr;
    }

    void UIJaugeComponent::SetValue(float parValue)
    {
        float value = parValue;
        // The negated test sends negatives and NaN to 0. For example, 1.7 becomes 1 and -0.2
        // becomes 0.
        if (!(value >= 0.0f))
            value = 0.0f;
        else if (value > 1.0f)
            value = 1.0f;
        UIFrameProperties frame = FJaugeRectangle->GetFrameProperties();
        // Only the width changes; the fill keeps its full relative height.
        frame.FRelativeSize = float2(value, frame.FRelativeSize.y());
        FJaugeRectangle->SetFrameProperties(frame);
    }

    float UIJaugeComponent::GetValue() const
    {
        // Reads back the fill's width, so the result is the clamped value, not the one passed to
        // SetValue.
        return FJaugeRectangle->GetFrameProperties().FRelativeSize.x();
    }

    void UIJaugeComponent::SetJaugeColor(ColorRGBAf parColor)
    {
        FJaugeRectangle->SetColor(parColor);
    }

    void UIJaugeComponent::SetBackgroundColor(ColorRGBAf parColor)
    {
        FBackgroundRectangle->SetColor(parColor);
    }

    void UIJaugeComponent::SetBorderColor(ColorRGBAf parColor)
    {
        // Stored so that GetBorderColor follows. The border keeps the size given at construction.
        FBorderColor = parColor;
        FBorderRectangle->SetBorder(FBorderSize, parColor);
    }
} // namespace UI
} // namespace Global
