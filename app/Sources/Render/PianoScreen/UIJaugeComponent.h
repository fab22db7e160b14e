// A gauge: a border, a background and a fill from the left edge whose width
// is a value from 0 to 1. Children added later by the owner draw on top.
// Render thread only.
#pragma once

#include "graphics/Sources/ColorHelper.h"
#include "graphics/Sources/UserInterface/UIContainer.h"
#include "graphics/Sources/UserInterface/UIRectangle.h"

namespace Global
{
namespace UI
{
    class UIJaugeComponent : public UIContainer
    {
    public:
        // parBorderSize in window pixels, drawn outside the gauge's box.
        UIJaugeComponent(UIFrameProperties const& parFrame, ColorRGBAf const& parBackground, ColorRGBAf const& parFill,
                         unsigned char parBorderSize, ColorRGBAf parBorderColor);
        ~UIJaugeComponent() override;

        // Clamped to [0, 1]; a value that is not a number counts as 0.
        void SetValue(float parValue);
        float GetValue() const;
        void SetJaugeColor(ColorRGBAf parColor);
        void SetBackgroundColor(ColorRGBAf parColor);
        void SetBorderColor(ColorRGBAf parColor);
        ColorRGBAf const& GetBorderColor() const { return FBorderColor; }

    protected:
        unsigned char FBorderSize;
        scopedptr<UIRectangle> FBorderRectangle;
        scopedptr<UIRectangle> FBackgroundRectangle;
        scopedptr<UIRectangle> FJaugeRectangle;

    private:
        ColorRGBAf FBorderColor;
    };
} // namespace UI
} // namespace Global
