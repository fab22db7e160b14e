// What the benchmarks of the whole program share: the application's own
// renderer, driven frame by frame by the benchmark (Render is protected).
#pragma once

#include "app/Sources/Utility/Renderer.h"

namespace FrameBenchSupport
{
class ProgramRenderer : public Global::Renderer
{
public:
    // One frame; true when the window asks to close.
    bool Frame() { return Render(); }
};
} // namespace FrameBenchSupport
