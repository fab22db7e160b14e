// The main menu's seed box: a text entry that takes digits and spaces only
// and splits every number above 65535 with a space. Render thread only.
#pragma once

#include "graphics/Sources/UserInterface/UITextEntry.h"

#include <string>

namespace Global
{
namespace UI
{
    class UISeedTextEntry : public UITextEntry
    {
    public:
        UISeedTextEntry(WindowManager* parWindow, UIManager* parUIManager, UIFrameProperties const& parProperties,
                        unsigned int parLayer, unsigned int parFontSize, std::wstring const& parText,
                        unsigned int parMaxLength);

    protected:
        void VirtualOnCharacterInputEvent(unsigned int parCodePoint) override;
    };
} // namespace UI
} // namespace Global
