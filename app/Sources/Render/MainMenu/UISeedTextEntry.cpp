// The seed box: the filter, then the split after every character event.
#include "app/Sources/Render/MainMenu/UISeedTextEntry.h"

#include "app/Sources/Render/MainMenu/SeedText.h"

namespace Global
{
namespace UI
{
    UISeedTextEntry::UISeedTextEntry(WindowManager* parWindow, UIManager* parUIManager,
                                     UIFrameProperties const& parProperties, unsigned int parLayer,
                                     unsigned int parFontSize, std::wstring const& parText, unsigned int parMaxLength)
        : UITextEntry(parWindow, parUIManager, parProperties, parLayer, parFontSize, parText, parMaxLength)
    {
    }

    void UISeedTextEntry::VirtualOnCharacterInputEvent(unsigned int parCodePoint)
    {
        if (SeedText::IsSeedCharacter(parCodePoint))
            UITextEntry::VirtualOnCharacterInputEvent(parCodePoint);
        // A refused character still runs the split: a run of digits left by
        // a deleted space is split again.
        unsigned int const inserted = SeedText::SplitNumbers(FText);
        // Each inserted space moves the caret one place, wherever it lies.
        for (unsigned int i = 0; i < inserted; ++i)
        {
            SetCursorPos(GetCursorPos() + 1);
            UpdateText();
        }
    }
} // namespace UI
} // namespace Global
