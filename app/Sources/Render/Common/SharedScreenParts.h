// What the main menu and the piano screen share: the title, the version text
// and the lines background exist once and travel between the two screens.
// Render thread only.
#pragma once

#include "graphics/Sources/UserInterface/UITextComponent.h"

namespace Global
{
// A new version text, "Clavina v0.1.1 by Orvanel" in bold Arial of 12 pixels,
// its bottom left corner 5 units right of and 5 units above the bottom left
// corner of the UI space.
UI::UITextComponent* CreateVersionText();
} // namespace Global
