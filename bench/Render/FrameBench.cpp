// CPU time per frame of the render loop (queues, controllers, clear, layers,
// swap and event poll) with an empty UI and with 1000 solid rectangles, in a
// 1600 x 900 window over the 2560 x 1440 UI space.
#include "bench/Common/FrameBenchSupport.h"
#include "graphics/Sources/ColorHelper.h"
#include "graphics/Sources/RectangleVAO.h"
#include "graphics/Sources/ShaderProgram.h"

#include <memory>
#include <vector>

namespace
{
using namespace Global;
using namespace FrameBenchSupport;

// A solid rectangle drawn from its box, as the UI's rectangles are.
class Rectangle : public UI::UIComponent
{
public:
    Rectangle(UI::UIFrameProperties const& parProperties, ShaderProgram* parProgram)
        : UIComponent(parProperties)
        , FProgram(parProgram)
    {
    }

protected:
    void VirtualUpdateContent() override
    {
        // Each content update works in pixel coordinates. The first update creates the VAO with
        // its one fixed colour; later updates only move it to the new box.
        BoundingBox const pixels = FBoundingBox.PixelCoords();
        if (FVAO == nullptr)
            FVAO = TRACKED_NEW RectangleVAO(FProgram->GetID(), pixels, ColorRGBAf(0x3060C0FF));
        else
            FVAO->SetBBox(pixels);
        UIComponent::VirtualUpdateContent();
    }

    void VirtualOnDraw(UI::UIRenderContext const& parContext) override
    {
        // Uniforms are set on every draw because the one program is shared by all the rectangles.
        // Border size 0 with a transparent border colour gives a plain solid fill.
        BoundingBox const frame = parContext.FMainBox->PixelCoords();
        BoundingBox const pixels = FBoundingBox.PixelCoords();
        FProgram->Use();
        FProgram->UpdateUniform2fv("uFramePosition", 1, &frame.GetPosition()[0]);
        FProgram->UpdateUniform2fv("uFrameSize", 1, &frame.GetSize()[0]);
        FProgram->UpdateUniform1f("uTransparency", FTransparency);
        FProgram->UpdateUniform1ui("uBorderSize", 0);
        FProgram->UpdateUniform4f("uBorderColor", 0.f, 0.f, 0.f, 0.f);
        FProgram->UpdateUniform2fv("uSize", 1, &pixels.GetSize()[0]);
        // Relies on VirtualUpdateContent having run at least once before the first draw, since
        // FVAO starts out null.
        FVAO->Render();
    }

private:
    // Shares the program loaded once in RunFrames with every other rectangle.
    refptr<ShaderProgram> FProgram;
    scopedptr<RectangleVAO> FVAO;
};

void RunFrames(benchmark::State& parState, int parRectangles)
{
    WithRenderer({}, [&](BenchRenderer& parRenderer) {
        refptr<ShaderProgram> program = ShaderProgramManager::GetInstance()->LoadShaderProgram("common", "rectangle");
        std::vector<std::unique_ptr<Rectangle>> rectangles;
        for (int i = 0; i < parRectangles; ++i)
        {
            UI::UIFrameProperties properties;
            // Rectangles sit in rows of 50, spaced 50 apart across and 70 down. For example, i =
            // 999 lands at (2450, 1330) and ends at (2490, 1390), which is inside the 2560 x 1440
            // UI space.
            properties.FAbsolutePosition = float2(float(i % 50) * 50.f, float(i / 50) * 70.f);
            properties.FAbsoluteSize = float2(40.f, 60.f);
            rectangles.push_back(std::make_unique<Rectangle>(properties, program.Get()));
            // The manager gets a raw pointer on layer 2, while the vector keeps ownership.
            parRenderer.GetUIManager()->AddComponent(2, rectangles.back().get());
        }
        TimeFrames(parState, parRenderer);
        // The rectangles are destroyed inside the callback, so their VAOs go before WithRenderer
        // returns.
        rectangles.clear();
    });
}

void BM_FrameEmptyUI(benchmark::State& parState)
{
    // Zero rectangles gives the baseline cost of the loop alone.
    RunFrames(parState, 0);
}
void BM_Frame1000Rectangles(benchmark::State& parState)
{
    RunFrames(parState, 1000);
}

BENCHMARK(BM_FrameEmptyUI)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame1000Rectangles)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
