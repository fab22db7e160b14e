// A laid-out text drawn as the texture of a textured quad, one bitmap pixel
// per window pixel, with an optional caret (a 1-pixel rectangle child).
//
// The box takes the size of the text's bitmap; the size from the frame
// properties is only the room the layout may use where the paragraph sets no
// maximum of its own. Layout and rendering are lazy: setters raise a flag,
// the next placement lays the text out, the next content update renders it.
// Render thread only.
#pragma once

#include "graphics/Sources/Text/TextProperties.h"
#include "graphics/Sources/UserInterface/UISimpleTextureComponent.h"

#include <string>
#include <vector>

namespace Global
{
namespace UI
{
    class UIRectangle;

    class UITextComponent : public UISimpleTextureComponent
    {
    public:
        UITextComponent(UIFrameProperties const& properties, TextProperties& parTextProperties,
                        ParagraphProperties const& parParagraphProperties);
        UITextComponent(UIFrameProperties const& properties, AdvancedTextProperties& parTextProperties,
                        ParagraphProperties const& parParagraphProperties);
        ~UITextComponent() override;

        // The same text again changes nothing.
        void SetText(std::wstring const& parText);
        std::wstring const& GetText() const { return FTextProperties.FText; }
        // One colour run, one border run (size in pixels), the first font
        // run's size: each asks for a new layout.
        void SetColor(ColorRGBAu const& parColor);
        void SetBorder(long parSize, ColorRGBAu const& parColor);
        void SetFontSize(unsigned int parSize);

        // The caret's character index; the caret follows each new layout.
        void SetCursorPos(unsigned int parIndex);
        unsigned int GetCursorPos() const { return FCursorPosition; }
        // Creates the caret on first use; shows it for a value other than 0.
        void ShowCursor(float parShow);
        UIRectangle* GetCursor() const { return FCursor.Get(); }

        // The character index nearest to a point in UI units.
        unsigned int GetIDAtPosition(float2 const& parPosition) const;

        void PreProcessTextIFP();
        void ClearGlyphListIFN();

        TextMetrics const& GetTextMetrics() const { return FTextMetrics; }
        bool NeedsPreProcess() const { return FNeedPreProcess; }
        bool NeedsRender() const { return FNeedRender; }

    protected:
        void VirtualComputeContent() override;
        void VirtualUpdatePlacement() override;
        void VirtualUpdateContent() override;

        AdvancedTextProperties FTextProperties;
        ParagraphProperties FParagraphProperties;
        bool FNeedPreProcess = true;
        bool FNeedRender = true;
        std::vector<Glyph> FGlyphList;
        TextMetrics FTextMetrics;
        scopedptr<UIRectangle> FCursor;
        unsigned int FCursorPosition = 0;
    };
} // namespace UI
} // namespace Global
