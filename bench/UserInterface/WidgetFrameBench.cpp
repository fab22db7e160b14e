// CPU time per frame of the render loop (queues, controllers, clear, layers,
// swap and event poll) with an empty UI and with a screen of 50 buttons with
// captions and one text entry, in a 1600 x 900 window over the 2560 x 1440 UI
// space. Compare the two in the same run: the difference is what the widgets
// cost once laid out.
#include "graphics/Sources/ARenderer.h"
#include "graphics/Sources/ShaderProgramManager.h"
#include "graphics/Sources/Text/FontManager.h"
#include "graphics/Sources/UserInterface/UIGenericButton.h"
#include "graphics/Sources/UserInterface/UIManager.h"
#include "graphics/Sources/UserInterface/UIRectangle.h"
#include "graphics/Sources/UserInterface/UITextComponent.h"
#include "graphics/Sources/UserInterface/UITextEntry.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/ThreadManager.h"

#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Global;

class BenchRenderer : public ARenderer
{
public:
    bool Frame() { return Render(); }
    WindowManager* GetWindow() const { return FOpenglManager->GetWindow(); }

protected:
    void VirtualInit() override
    {
        ShaderProgramManager::GetInstance()->AddShaderPath("common", "common/shaders");
        FontManager::GetInstance()->Init("common/Fonts");
        WindowProperties properties;
        properties.title = "Clavina widget benchmark";
        properties.width = 1600;
        properties.height = 900;
        properties.fullscreen = false;
        FOpenglManager->InitWindow(properties);
        BoundingBox const space(float2(0.f, 0.f), float2(2560.f, 1440.f));
        FOpenglManager->GetWindow()->SetBBoxForCursorPos(space);
        FOpenglManager->GetWindow()->LoadCursor(GLFW_ARROW_CURSOR);
        FOpenglManager->GetWindow()->LoadCursor(GLFW_IBEAM_CURSOR);
        UI::gPixelRatio = 900.f / 1440.f;
        FUIManager->Init(2, 5, space);
    }

    void VirtualStop() override
    {
        FOpenglManager->GetWindow()->UnloadCursor(GLFW_ARROW_CURSOR);
        FOpenglManager->GetWindow()->UnloadCursor(GLFW_IBEAM_CURSOR);
        FOpenglManager->CloseWindow();
    }
};

class NoQuit : public IListener
{
public:
    void Call() override {}
};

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

void RunFrames(benchmark::State& parState, bool parWithScreen)
{
    SetGlobalPath(CLAVINA_SOURCE_DIR "/resources");
    ThreadManager::CreateInstance();
    ThreadManager::GetInstance()->AddThread(ThreadType::Render, std::this_thread::get_id());
    {
        refptr<IListener> quit = TRACKED_NEW NoQuit();
        auto renderer = std::make_unique<BenchRenderer>();
        renderer->Init(TRACKED_NEW OpenglManager(), quit.Get(), 2);
        {
            std::unique_ptr<Screen> screen;
            if (parWithScreen)
                screen = std::make_unique<Screen>(*renderer);
            renderer->Frame(); // lays out and renders every text once
            for (auto _ : parState)
                benchmark::DoNotOptimize(renderer->Frame());
        }
        renderer->Stop();
    }
    Singleton<ThreadManager>::DeleteInstance();
}

void BM_FrameEmptyUI(benchmark::State& parState)
{
    RunFrames(parState, false);
}
void BM_Frame50ButtonsAndATextEntry(benchmark::State& parState)
{
    RunFrames(parState, true);
}

BENCHMARK(BM_FrameEmptyUI)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame50ButtonsAndATextEntry)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
