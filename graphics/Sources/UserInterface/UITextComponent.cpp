// Text component: lazy layout, rendering into a texture, caret and hit test.
#include "graphics/Sources/UserInterface/UITextComponent.h"

#include "graphics/Sources/Text/TextProcessor.h"
#include "graphics/Sources/Texture.h"
#include "graphics/Sources/UserInterface/UIRectangle.h"
#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

#include <GLFW/glfw3.h> // for GL_RGBA

#include <cstdint>

namespace Global
{
namespace UI
{
    namespace
    {
        bool IsSet(float parValue)
        {
            return parValue != InvalidFloat();
        }

        // Whole bitmap pixels of a length in UI units (negative lengths give 0).
        std::uint32_t ToPixels(float parLength)
        {
            float const pixels = parLength * gPixelRatio;
            return pixels > 0.f ? static_cast<std::uint32_t>(pixels) : 0u;
        }
    } // namespace

    UITextComponent::UITextComponent(UIFrameProperties const& properties, TextProperties& parTextProperties,
                                     ParagraphProperties const& parParagraphProperties)
        : UISimpleTextureComponent(properties, nullptr, false, false)
        , FTextProperties(parTextProperties)
        , FParagraphProperties(parParagraphProperties)
    {
    }

    UITextComponent::UITextComponent(UIFrameProperties const& properties, AdvancedTextProperties& parTextProperties,
                                     ParagraphProperties const& parParagraphProperties)
        : UISimpleTextureComponent(properties, nullptr, false, false)
        , FTextProperties(parTextProperties)
        , FParagraphProperties(parParagraphProperties)
    {
    }

    UITextComponent::~UITextComponent()
    {
        FCursor = nullptr;
        ClearGlyphListIFN();
    }

    // ---- setters ------------------------------------------------------------

    void UITextComponent::SetText(std::wstring const& parText)
    {
        if (parText == FTextProperties.FText)
            return;
        FTextProperties.FText = parText;
        InvalidatePlacement();
        FNeedPreProcess = true;
    }

    void UITextComponent::SetColor(ColorRGBAu const& parColor)
    {
        FTextProperties.FColors.clear();
        FTextProperties.FColors.emplace_back(parColor, 0u);
        InvalidatePlacement();
        FNeedPreProcess = true;
    }

    void UITextComponent::SetBorder(long parSize, ColorRGBAu const& parColor)
    {
        FTextProperties.FBorders.clear();
        FTextProperties.FBorders.emplace_back(BorderProperties(parSize, parColor), 0u);
        InvalidatePlacement();
        FNeedPreProcess = true;
    }

    void UITextComponent::SetFontSize(unsigned int parSize)
    {
        if (!ASSERT_WARNING(!FTextProperties.FFonts.empty()))
            return;
        FTextProperties.FFonts.front().first.size = parSize;
        InvalidatePlacement();
        FNeedPreProcess = true;
    }

    // ---- placement and layout -------------------------------------------------

    void UITextComponent::VirtualComputeContent()
    {
        UIContainer::VirtualComputeContent();
    }

    void UITextComponent::VirtualUpdatePlacement()
    {
        // A new size (text, style, frame, father) may change the room the
        // layout has; a move alone never does.
        if (!HasValidSize())
            FNeedPreProcess = true;
        UISimpleTextureComponent::VirtualUpdatePlacement();
        ASSERT_ERROR(HasValidPlacement());
        PreProcessTextIFP();
        if (FCursor != nullptr)
            SetCursorPos(FCursorPosition);
    }

    void UITextComponent::PreProcessTextIFP()
    {
        if (!FNeedPreProcess)
            return;
        // The room left by the frame properties, in bitmap pixels: the layout
        // measures in pixels, the box is in UI units.
        MyVector<std::uint32_t, 2> limit(0u, 0u);
        if (FParagraphProperties.FMaxWidth == 0)
            limit.x() = ToPixels(FBoundingBox.GetSize().x());
        if (FParagraphProperties.FMaxHeight == 0)
            limit.y() = ToPixels(FBoundingBox.GetSize().y());

        ClearGlyphListIFN();
        FTextMetrics = TextProcessor::PreProcess(FGlyphList, FTextProperties, FParagraphProperties, gPixelRatio, limit);
        SetSize(float2(static_cast<float>(FTextMetrics.FSize.x()) / gPixelRatio,
                       static_cast<float>(FTextMetrics.FSize.y()) / gPixelRatio));
        ASSERT_WARNING(GetSize() != float2(0.f, 0.f));

        // The anchor terms again, now with the text's own size (the placement
        // above subtracted them once already, with the frame's size).
        ComputeOrigin();

        // On an axis without an anchor, the layout's origin (pen start, top
        // of the first line) lands where the frame properties place the box.
        UIFrameProperties const& frame = FFrameProperties;
        float2 position = FBoundingBox.GetPosition();
        if (!IsSet(frame.FRelativeOrigin.y()) && !IsSet(frame.FAbsoluteOrigin.y()) && !IsSet(frame.FPixelOrigin.y()))
        {
            position.y() -= static_cast<float>(FTextMetrics.FOriginOffset.y()) / gPixelRatio;
            SetPosition(position);
        }
        if (!IsSet(frame.FRelativeOrigin.x()) && !IsSet(frame.FAbsoluteOrigin.x()) && !IsSet(frame.FPixelOrigin.x()))
        {
            position.x() -= static_cast<float>(FTextMetrics.FOriginOffset.x()) / gPixelRatio;
            SetPosition(position);
        }

        FNeedPreProcess = false;
        FNeedRender = true;
    }

    void UITextComponent::ClearGlyphListIFN()
    {
        // Each glyph releases its FreeType image as it goes.
        while (!FGlyphList.empty())
            FGlyphList.pop_back();
    }

    // ---- rendering --------------------------------------------------------------

    void UITextComponent::VirtualUpdateContent()
    {
        ASSERT_ERROR(!FNeedPreProcess);
        if (FNeedRender)
        {
            unsigned int const width = FTextMetrics.FSize.x();
            unsigned int const height = FTextMetrics.FSize.y();
            unsigned char* const pixels = TextProcessor::PreRender(FGlyphList, FTextMetrics);
            SetTexture(TRACKED_NEW Texture(pixels, width, height, GL_RGBA, GL_RGBA));
            FNeedRender = false;
        }
        UISimpleTextureComponent::VirtualUpdateContent();
    }

    // ---- caret and hit test -------------------------------------------------------

    void UITextComponent::ShowCursor(float parShow)
    {
        if (FCursor == nullptr)
        {
            FCursor = TRACKED_NEW UIRectangle(UIFrameProperties(), ColorRGBAf(0x00000000u));
            FCursor->SetBorder(1, ColorRGBAf(0xFFFFFFFFu));
            AddComponent_AssertNotContained(FCursor.Get());
            SetCursorPos(FCursorPosition);
        }
        // A NaN is not 0: it shows the caret.
        if (parShow == 0.f)
            FCursor->Deactivate();
        else
            FCursor->Activate();
    }

    void UITextComponent::SetCursorPos(unsigned int parIndex)
    {
        ASSERT_WARNING(FCursor != nullptr);
        FCursorPosition = parIndex;
        if (FNeedPreProcess || FCursor == nullptr || FTextProperties.FFonts.empty())
            return;
        BoundingBox const box = TextProcessor::GetCursorPosition(
            parIndex, FGlyphList, FTextProperties.FFonts.front().first, gPixelRatio, FParagraphProperties.FPixelMargin);
        UIFrameProperties properties = FCursor->GetFrameProperties();
        properties.FPixelPosition = box.GetPosition();
        properties.FPixelSize = float2(1.f, box.GetSize().y());
        FCursor->SetFrameProperties(properties);
    }

    unsigned int UITextComponent::GetIDAtPosition(float2 const& parPosition) const
    {
        // Glyph positions are bitmap pixels: the offset from the box's corner
        // is converted from UI units.
        float2 const offset = parPosition - GetPosition();
        return TextProcessor::GetIDAtPosition(FGlyphList, float2(offset.x() * gPixelRatio, offset.y() * gPixelRatio));
    }
} // namespace UI
} // namespace Global
