// The layers of the UI manager that the renderer sets up: two background
// layers (0 and 1), then five foreground layers (2 to 6). The background
// layers draw first; within a layer, components draw in the order they were
// added.
#pragma once

namespace Global
{
namespace UILayer
{
    constexpr unsigned int BackgroundLayers = 2;
    constexpr unsigned int ForegroundLayers = 5;

    // The first background layer: the lines background, the main menu's
    // buttons and seed entry, the piano screen's back button, and the piano
    // panel's key circles (kept hidden).
    constexpr unsigned int Back = 0;
    // The first foreground layer: the piano screen's list of panels, and the
    // panels alone while they play their exit animations.
    constexpr unsigned int Content = 2;
    // The second foreground layer: the title and the version text.
    constexpr unsigned int Title = 3;
    // The third foreground layer: the hint box.
    constexpr unsigned int Hint = 4;
} // namespace UILayer
} // namespace Global
