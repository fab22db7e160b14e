// Button feedback: turns a button's three looks (outside, hover, pressed) into
// a change of its visual child T. A feedback keeps no per-button state, so
// one object may serve many buttons. Render thread only.
#pragma once

#include "graphics/Sources/ColorHelper.h"
#include "utility/Sources/SmartPointer.h"

namespace Global
{
namespace UI
{
    template <typename T>
    class IButtonFeedback : public virtual SmartPointer
    {
    public:
        virtual ~IButtonFeedback() {}
        virtual void Outside(T* parComponent) const = 0;
        virtual void Hover(T* parComponent) const = 0;
        virtual void Pressed(T* parComponent) const = 0;
    };

    // Three values of V, one per look, fixed at construction.
    template <typename V, typename T>
    class AButtonFeedback : public IButtonFeedback<T>
    {
    public:
        AButtonFeedback(V const& parOutside, V const& parHover, V const& parPressed)
            : FOutside(parOutside)
            , FHover(parHover)
            , FPressed(parPressed)
        {
        }

        void Outside(T* parComponent) const override { OnButtonFeedback(FOutside, parComponent); }
        void Hover(T* parComponent) const override { OnButtonFeedback(FHover, parComponent); }
        void Pressed(T* parComponent) const override { OnButtonFeedback(FPressed, parComponent); }

    protected:
        virtual void OnButtonFeedback(V const& parValue, T* parComponent) const = 0;

        V FOutside;
        V FHover;
        V FPressed;
    };

    // Sets the colour of the child: the fill of a rectangle, the "uColor" of a
    // textured quad (its colour filter is left alone).
    template <typename T>
    class ColorButtonFeedback : public AButtonFeedback<ColorRGBAf, T>
    {
    public:
        ColorButtonFeedback(ColorRGBAf const& parOutside, ColorRGBAf const& parHover, ColorRGBAf const& parPressed)
            : AButtonFeedback<ColorRGBAf, T>(parOutside, parHover, parPressed)
        {
        }

    protected:
        void OnButtonFeedback(ColorRGBAf const& parValue, T* parComponent) const override
        {
            parComponent->SetColor(parValue);
        }
    };
} // namespace UI
} // namespace Global
