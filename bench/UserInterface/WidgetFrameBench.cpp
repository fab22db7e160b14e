// CPU time per frame of the render loop (queues, controllers, clear, layers,
// swap and event poll) with an empty UI and with a screen of 50 buttons with
// captions and one text entry, in a 1600 x 900 window over the 2560 x 1440 UI
// space. Compare the two in the same run: the difference is what the widgets
// cost once laid out.
#include "bench/Common/FrameBenchSupport.h"
#include "graphics/Sources/UserInterface/UIGenericButton.h"
#include "graphics/Sources/UserInterface/UIRectangle.h"
#include "graphics/Sources/UserInterface/UITextComponent.h"
#include "graphics/Sources/UserInterface/UITextEntry.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Global;
using namespace FrameBenchSupport;

WindowSetup const kSetup{"Clavina widget benchmark", false, true, true};

class NoCall : public UI::UIButtonListener
{
protected:
    void VirtualOnCall(int) override {}
};

using Button = UI::UIGenericButton<UI::UIRectangle>;

// The screen: 50 rectangle buttons of 200 x 80 UI units in 5 rows of 10, each
// with a centred caption, and one text entry holding a seed.
struct Screen
{
    NoCall listener;
    refptr<UI::ColorButtonFeedback<UI::UIRectangle> const> feedback;
    std::vector<std::unique_ptr<Button>> buttons;
    std::vector<std::unique_ptr<UI::UITextComponent>> captions;
    scopedptr<UI::UITextEntry> entry;

    Screen(BenchRenderer& parRenderer)
        : feedback(TRACKED_NEW UI::ColorButtonFeedback<UI::UIRectangle>(
              ColorRGBAf(0x20304088u), ColorRGBAf(0x406080AAu), ColorRGBAf(0x102030FFu)))
    {
        UI::UIManager* const ui = parRenderer.GetUIManager();
        Font* const arial = FontManager::GetInstance()->GetFont("Arial", 0);
        for (int i = 0; i < 50; ++i)
        {
            UI::UIFrameProperties properties;
            properties.FAbsolutePosition = float2(40.f + float(i % 10) * 240.f, 200.f + float(i / 10) * 120.f);
            properties.FAbsoluteSize = float2(200.f, 80.f);
            buttons.push_back(
                std::make_unique<Button>(properties, parRenderer.GetWindow(), 0, i, &listener, feedback.Get()));
            UI::UIFrameProperties face;
            face.FRelativeSize = float2(1.f, 1.f);
            UI::UIRectangle* const rectangle = TRACKED_NEW UI::UIRectangle(face, ColorRGBAf());
            rectangle->SetBorder(1, ColorRGBAf(0xFFFFFFFFu));
            buttons.back()->SetComponent(rectangle);

            TextProperties text;
            text.FText = L"Button " + std::to_wstring(i + 1);
            text.FFont = FontProperties(arial, 30, FontSize::Scaled);
            text.FColor = ColorRGBAu(0xFFFFFFFFu);
            UI::UIFrameProperties centre;
            centre.FRelativePosition = float2(0.5f, 0.5f);
            centre.FRelativeOrigin = float2(0.5f, 0.5f);
            captions.push_back(std::make_unique<UI::UITextComponent>(centre, text, ParagraphProperties()));
            rectangle->AddComponent_AssertNotContained(captions.back().get());
            ui->AddComponent(2, buttons.back().get());
        }
        UI::UIFrameProperties box;
        box.FAbsolutePosition = float2(1080.f, 60.f);
        box.FAbsoluteSize = float2(400.f, 60.f);
        entry = TRACKED_NEW UI::UITextEntry(parRenderer.GetWindow(), ui, box, 0, 30, L"1234 5678", 23);
        entry->SetInfoText(L"Seed");
        ui->AddComponent(2, entry.Get());
    }

    ~Screen()
    {
        entry = nullptr;
        captions.clear(); // before their rectangles, which the buttons own
        buttons.clear();
    }
};

void RunFrames(benchmark::State& parState)
{
    WithRenderer(kSetup, [&](BenchRenderer& parRenderer) {
        Screen screen(parRenderer);
        TimeFrames(parState, parRenderer);
    });
}

void BM_FrameEmptyUI(benchmark::State& parState)
{
    TimeEmptyFrames(parState, kSetup);
}
void BM_Frame50ButtonsAndATextEntry(benchmark::State& parState)
{
    RunFrames(parState);
}

BENCHMARK(BM_FrameEmptyUI)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame50ButtonsAndATextEntry)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
