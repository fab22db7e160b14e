// The window and its context: creation, the size and mode checks, a failed
// creation, fullscreen and back, cursor mapping and shapes; input capture
// from the callbacks and from real X events.
#include "Reports.h"
#include "WindowFixture.h"

#include "graphics/Sources/ColorHelper.h"
#include "graphics/Sources/Inputs/InputCallbacks.h"
#include "graphics/Sources/RectangleVAO.h"
#include "graphics/Sources/ShaderProgram.h"
#include "graphics/Sources/SimpleTextureVAO.h"
#include "graphics/Sources/Texture.h"
#include "utility/Sources/NewOverload.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace WindowTests
{
namespace
{
    // Each report records the source file that raised it, and Expect compares against these two
    // names. WindowFile is used for checks in the window itself; OpenglFile is used for checks in
    // the manager that owns the window.
    char const* const WindowFile = "Sources/WindowManager.cpp";
    char const* const OpenglFile = "Sources/OpenglManager.cpp";
    using Pixel = std::array<int, 4>;
} // namespace

class WindowTest : public WindowFixture
{
protected:
    // ResetCursor runs first, and only while a GLFW window exists. CloseWindow reports a window
    // that still has cursors loaded (see ClosingWithCursorsOrWindowLeftIsReported). The base
    // TearDown runs last, so the shader and VAO managers are deleted only after the window has
    // closed.
    void TearDown() override
    {
        if (FOpengl.GetWindow() != nullptr)
        {
            if (FOpengl.GetWindow()->HasWindow())
                FOpengl.GetWindow()->ResetCursor();
            FOpengl.CloseWindow();
        }
        WindowFixture::TearDown();
    }

    // Nothing is checked here, so this requires InitWindow to have been called on FOpengl first. A
    // failed creation still leaves a window manager, so only HasWindow tells whether a GLFW window
    // exists.
    WindowManager& Window() { return *FOpengl.GetWindow(); }

    OpenglManager FOpengl;
};

TEST_F(WindowTest, OpensA1600x900CoreContextWithoutReports)
{
    auto const reports = CaptureReports([&] { FOpengl.InitWindow(Windowed(1600, 900)); });
    EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
    ASSERT_TRUE(Window().HasWindow());

    GLint major = 0;
    GLint minor = 0;
    GLint profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // The version is packed into one number so a single comparison works. For example, 4.1 gives
    // 41 and 4.6 gives 46, both accepted; 3.3 gives 33 and fails.
    EXPECT_GE(major * 10 + minor, 41);
    EXPECT_NE(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0);

    GLFWwindow* const window = Window().GetWindow();
    int width = 0;
    int height = 0;
    glfwGetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 1600);
    EXPECT_EQ(height, 900);
    EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_DECORATED), GLFW_TRUE);
    EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_RESIZABLE), GLFW_FALSE);
    GLFWvidmode const* const mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
    int x = 0;
    int y = 0;
    glfwGetWindowPos(window, &x, &y);
    // The window is expected to be centred on the primary monitor. On a 1920x1080 mode that means
    // x = (1920 - 1600) / 2 = 160 and y = (1080 - 900) / 2 = 90.
    EXPECT_EQ(x, (mode->width - 1600) / 2);
    EXPECT_EQ(y, (mode->height - 900) / 2);
    EXPECT_FALSE(FOpengl.WindowShouldClose());
    EXPECT_EQ(Window().GetProperties().title, "Clavina tests");
}

TEST_F(WindowTest, OversizedWindowedRequestIsReported)
{
    GLFWvidmode const* mode = nullptr;
    auto const reports = CaptureReports([&] {
        FOpengl.InitWindow(Windowed(4000, 3000));
        mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
    });
    ASSERT_NE(mode, nullptr);
    // The test only means something when the monitor really is smaller than the request, so it
    // stops here otherwise.
    ASSERT_LT(mode->width, 4000);
    ExpectReports(reports, {Expect("Error", WindowFile, "mode->width >= static_cast<signed>(parProperties.width)"),
                            Expect("Error", WindowFile, "mode->height >= static_cast<signed>(parProperties.height)")});
    // The size checks are only reported, not enforced. The window is still created and centred,
    // which gives negative positions: on 1920x1080, x = (1920 - 4000) / 2 = -1040 and y = (1080 -
    // 3000) / 2 = -960.
    ASSERT_TRUE(Window().HasWindow());
    int x = 0;
    int y = 0;
    glfwGetWindowPos(Window().GetWindow(), &x, &y);
    EXPECT_EQ(x, (mode->width - 4000) / 2);
    EXPECT_EQ(y, (mode->height - 3000) / 2);
}

TEST_F(WindowTest, FailedCreationKeepsTheWindowOrLeavesNone)
{
    // At first creation: no window, reported, and the loop is told to close.
    auto reports = CaptureReports([&] { FOpengl.InitWindow(Windowed(0, 0)); });
    // A 0x0 request yields two reports: the GLFW error, forwarded by the OpenGL manager, and the
    // window's own Fatal check that no window came back.
    ExpectReports(reports, {Expect("Error", OpenglFile, "false", "OpenglError: 65540 - Invalid window size 0x0"),
                            Expect("Fatal", WindowFile, "newWindow != nullptr")});
    EXPECT_FALSE(Window().HasWindow());
    // With no window, WindowShouldClose answers true so a render loop stops. RenderWindow still
    // goes through to the window, which reports its null GLFW handle.
    reports = CaptureReports([&] {
        EXPECT_TRUE(FOpengl.WindowShouldClose());
        FOpengl.RenderWindow();
    });
    ExpectReports(reports, {Expect("Fatal", WindowFile, "FWindow != nullptr")});

    // Later: the window in use stays, with its context and its input.
    Window().InitWindow(Windowed(640, 480));
    GLFWwindow* const window = Window().GetWindow();
    // A failed re-creation yields the same two reports as before. The checks below show that the
    // window in use is left alone: the same handle, still the current context, the same
    // properties, and the same key callback.
    reports = CaptureReports([&] { Window().InitWindow(Windowed(0, 0)); });
    ExpectReports(reports, {Expect("Error", OpenglFile, "false", "OpenglError: 65540 - Invalid window size 0x0"),
                            Expect("Fatal", WindowFile, "newWindow != nullptr")});
    EXPECT_EQ(Window().GetWindow(), window);
    EXPECT_EQ(glfwGetCurrentContext(), window);
    EXPECT_EQ(Window().GetProperties().width, 640u);
    // glfwSetKeyCallback returns the callback it replaces. Setting nullptr here removes the
    // callback, which is harmless because the test ends.
    EXPECT_EQ(glfwSetKeyCallback(window, nullptr), &KeyCallback);
}

namespace
{
    // A red rectangle and a blue textured quad, in window pixels.
    struct Picture
    {
        // These pointers are borrowed. The test's refptr and scopedptr objects own what they point
        // to and must outlive every Draw.
        ShaderProgram* rectangleProgram;
        ShaderProgram* textureProgram;
        RectangleVAO* rectangle;
        Texture* texture;
        SimpleTextureVAO* quad;

        void Draw(int parWidth, int parHeight) const
        {
            glClearColor(0.f, 0.f, 0.f, 1.f);
            glClear(GL_COLOR_BUFFER_BIT);
            // The frame spans the whole window from (0, 0), so the bounding boxes given to the
            // VAOs are in window pixels.
            float const frame[2] = {float(parWidth), float(parHeight)};
            float const origin[2] = {0.f, 0.f};
            float const size[2] = {200.f, 100.f};
            rectangleProgram->Use();
            rectangleProgram->UpdateUniform2fv("uFramePosition", 1, origin);
            rectangleProgram->UpdateUniform2fv("uFrameSize", 1, frame);
            rectangleProgram->UpdateUniform1f("uTransparency", 1.f);
            rectangleProgram->UpdateUniform1ui("uBorderSize", 0);
            rectangleProgram->UpdateUniform4f("uBorderColor", 0.f, 0.f, 0.f, 0.f);
            rectangleProgram->UpdateUniform2fv("uSize", 1, size);
            rectangle->Render();
            textureProgram->Use();
            // The texture is bound before quad->Render, so the quad samples from it.
            texture->Bind();
            textureProgram->UpdateUniform2fv("uFramePosition", 1, origin);
            textureProgram->UpdateUniform2fv("uFrameSize", 1, frame);
            textureProgram->UpdateUniform1f("uTransparency", 1.f);
            textureProgram->UpdateUniform4f("uColor", 0.f, 0.f, 0.f, 0.f);
            textureProgram->UpdateUniform4f("uColorFilter", 0.f, 0.f, 0.f, 0.f);
            quad->Render();
        }
    };
} // namespace

TEST_F(WindowTest, FullscreenAndBackKeepThePictureAndTheInput)
{
    FOpengl.InitWindow(Windowed(1600, 900));
    // The box maps the 1600x900 window onto 2560x1440, a factor of 1.6. The box is kept across the
    // fullscreen switch below: a quarter of the monitor still maps to 640,360.
    Window().SetBBoxForCursorPos(BoundingBox(float2(0.f, 0.f), float2(2560.f, 1440.f)));
    refptr<ShaderProgram> rectangleProgram =
        ShaderProgramManager::GetInstance()->LoadShaderProgram("common", "rectangle");
    refptr<ShaderProgram> textureProgram =
        ShaderProgramManager::GetInstance()->LoadShaderProgram("common", "simpletexture");
    scopedptr<RectangleVAO> rectangle = TRACKED_NEW RectangleVAO(
        rectangleProgram->GetID(), BoundingBox(float2(100.f, 100.f), float2(200.f, 100.f)), ColorRGBAf(0xFF0000FF));
    // Each group of four bytes is 0,0,255,255, so all four texels of the 2x2 texture are opaque
    // blue.
    unsigned char* texels = TRACKED_NEW unsigned char[16];
    for (int i = 0; i < 16; ++i)
        texels[i] = (i % 4 == 2 || i % 4 == 3) ? 255 : 0;
    refptr<Texture> texture = TRACKED_NEW Texture(texels, 2, 2, GL_RGBA, GL_RGBA);
    scopedptr<SimpleTextureVAO> quad =
        TRACKED_NEW SimpleTextureVAO(textureProgram->GetID(), BoundingBox(float2(400.f, 100.f), float2(100.f, 100.f)));
    Picture const picture{rectangleProgram.Get(), textureProgram.Get(), rectangle.Get(), texture.Get(), quad.Get()};

    auto expectPicture = [&](int parWidth, int parHeight) {
        picture.Draw(parWidth, parHeight);
        // The rectangle covers x 100 to 300 and y 100 to 200, so (200, 150) is red. The quad
        // covers x 400 to 500, so (450, 150) is blue. (50, 50) lies outside both and keeps the
        // black clear colour.
        EXPECT_EQ(ReadPixel(200, 150, parHeight), (Pixel{255, 0, 0, 255}));
        EXPECT_EQ(ReadPixel(450, 150, parHeight), (Pixel{0, 0, 255, 255}));
        EXPECT_EQ(ReadPixel(50, 50, parHeight), (Pixel{0, 0, 0, 255}));
    };
    expectPicture(1600, 900);

    // A cursor seen on the old window is where the first move on the new one starts.
    glfwSetCursorPos(Window().GetWindow(), 800.0, 450.0);
    // The callback's arguments are not what gets logged. The pass reads the real cursor, here
    // 800,450 x 1.6 = 1280,720. The recorder created after the callback still sees this move,
    // starting from 0,0.
    CursorPositionCallback(Window().GetWindow(), 800.0, 450.0);
    Log log;
    MouseRecorder mouse("M", 0, log);
    RunRenderQueue();
    ASSERT_EQ(log, Log{"M:move 0,0->1280,720"});

    GLFWwindow* const windowed = Window().GetWindow();
    // Switching to fullscreen must produce no reports. Fullscreen() sets no size, so the
    // properties take the monitor mode's width and height.
    auto reports = CaptureReports([&] { Window().InitWindow(Fullscreen()); });
    EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
    GLFWvidmode const* const mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
    GLFWwindow* const full = Window().GetWindow();
    EXPECT_NE(full, windowed);
    EXPECT_TRUE(Window().GetProperties().fullscreen);
    EXPECT_EQ(Window().GetProperties().width, unsigned(mode->width));
    EXPECT_EQ(Window().GetProperties().height, unsigned(mode->height));
    EXPECT_EQ(glfwGetWindowAttrib(full, GLFW_DECORATED), GLFW_FALSE);
    // The shaders, VAOs and texture created on the windowed context still draw correctly in the
    // new fullscreen window.
    expectPicture(mode->width, mode->height);

    // Input comes from the new window only.
    EXPECT_EQ(glfwSetKeyCallback(full, nullptr), &KeyCallback);
    glfwSetKeyCallback(full, KeyCallback);
    log.clear();
    glfwSetCursorPos(full, mode->width / 4.0, mode->height / 4.0);
    CursorPositionCallback(full, 0.0, 0.0);
    RunRenderQueue();
    // The move starts from 1280,720, the last position seen on the old window. It ends at a
    // quarter of the monitor mapped through the same box: 2560 / 4 = 640 and 1440 / 4 = 360.
    EXPECT_EQ(log, Log{"M:move 1280,720->640,360"});

    reports = CaptureReports([&] { Window().InitWindow(Windowed(1600, 900)); });
    EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
    EXPECT_FALSE(Window().GetProperties().fullscreen);
    EXPECT_EQ(glfwGetWindowAttrib(Window().GetWindow(), GLFW_DECORATED), GLFW_TRUE);
    expectPicture(1600, 900);

    // Everything is released here, while the window and the managers still exist. The VAOs go
    // first, then the texture and the programs they were built with.
    quad = nullptr;
    rectangle = nullptr;
    texture = nullptr;
    textureProgram = nullptr;
    rectangleProgram = nullptr;
}

TEST_F(WindowTest, CursorPositionMapsIntoTheCursorBox)
{
    FOpengl.InitWindow(Windowed(1600, 900));
    GLFWwindow* const window = Window().GetWindow();
    glfwSetCursorPos(window, 800.0, 450.0);
    float2 position = Window().GetCursorPosition();
    // Until a box is set, the position is 0,0 wherever the real cursor is.
    EXPECT_FLOAT_EQ(position.x(), 0.f) << "no box yet";
    EXPECT_FLOAT_EQ(position.y(), 0.f);

    Window().SetBBoxForCursorPos(BoundingBox(float2(0.f, 0.f), float2(2560.f, 1440.f)));
    position = Window().GetCursorPosition();
    EXPECT_FLOAT_EQ(position.x(), 1280.f);
    EXPECT_FLOAT_EQ(position.y(), 720.f);
    // The y axis is not flipped. The window's bottom edge, y = 900, maps to the box's bottom, 900
    // x 1.6 = 1440.
    glfwSetCursorPos(window, 0.0, 900.0);
    position = Window().GetCursorPosition();
    EXPECT_FLOAT_EQ(position.x(), 0.f);
    EXPECT_FLOAT_EQ(position.y(), 1440.f);

    // Both corners of the box count as inside. Going past an edge by 0.01 counts as outside.
    EXPECT_TRUE(Window().IsPositionInsideWindow(float2(0.f, 0.f)));
    EXPECT_TRUE(Window().IsPositionInsideWindow(float2(2560.f, 1440.f)));
    EXPECT_FALSE(Window().IsPositionInsideWindow(float2(2560.01f, 10.f)));
    EXPECT_FALSE(Window().IsPositionInsideWindow(float2(10.f, -0.01f)));
}

TEST_F(WindowTest, CursorShapes)
{
    FOpengl.InitWindow(Windowed(320, 200));
    auto reports = CaptureReports([&] {
        Window().LoadCursor(GLFW_ARROW_CURSOR);
        Window().LoadCursor(GLFW_IBEAM_CURSOR);
        Window().SetCursor(GLFW_IBEAM_CURSOR);
        Window().HideCursor();
        Window().ShowCursor();
    });
    EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
    // Hiding and then showing the cursor leaves GLFW in its normal cursor mode.
    EXPECT_EQ(glfwGetInputMode(Window().GetWindow(), GLFW_CURSOR), GLFW_CURSOR_NORMAL);

    reports = CaptureReports([&] {
        Window().LoadCursor(GLFW_ARROW_CURSOR);
        Window().SetCursor(GLFW_HAND_CURSOR);
        Window().UnloadCursor(GLFW_HAND_CURSOR);
    });
    // Three kinds of misuse are each reported: loading a shape that is already loaded, setting a
    // shape that is not loaded, and unloading a shape that is not loaded.
    ExpectReports(reports, {Expect("Fatal", WindowFile, "FCursorMap.find(parShape) == FCursorMap.end()"),
                            Expect("Fatal", WindowFile, "FCursorMap.find(parShape) != FCursorMap.end()"),
                            Expect("Fatal", WindowFile, "it != FCursorMap.end()")});
    // The shape in use is reset before the loaded shapes are unloaded. This leaves the cursor map
    // empty, so closing the window in TearDown has nothing to report.
    Window().ResetCursor();
    Window().UnloadCursor(GLFW_ARROW_CURSOR);
    Window().UnloadCursor(GLFW_IBEAM_CURSOR);

    // Without a window an unloaded shape is still reported.
    Window().DestroyWindow();
    // The check on the cursor map does not depend on the window, so it still fires after
    // DestroyWindow.
    ExpectReports(CaptureReports([&] { Window().SetCursor(GLFW_ARROW_CURSOR); }),
                  {Expect("Fatal", WindowFile, "FCursorMap.find(parShape) != FCursorMap.end()")});
}

TEST_F(WindowTest, ClosingWithCursorsOrWindowLeftIsReported)
{
    // A separate manager is used so that the fixture's FOpengl and its TearDown are left out of
    // these double closes.
    auto* opengl = new OpenglManager();
    opengl->InitWindow(Windowed(320, 200));
    opengl->GetWindow()->LoadCursor(GLFW_ARROW_CURSOR);
    ExpectReports(CaptureReports([&] { opengl->CloseWindow(); }), {Expect("Error", WindowFile, "FCursorMap.empty()")});
    // The first close did go through despite its Error. A second close, or a render afterwards,
    // finds no window at the manager's own level.
    ExpectReports(CaptureReports([&] { opengl->CloseWindow(); }), {Expect("Fatal", OpenglFile, "FWindow != nullptr")});
    ExpectReports(CaptureReports([&] { opengl->RenderWindow(); }), {Expect("Error", OpenglFile, "FWindow != nullptr")});
    delete opengl;
}

// ---- input capture ----------------------------------------------------------

TEST_F(WindowTest, CallbacksReachTheListenersAtTheNextPassInOrder)
{
    FOpengl.InitWindow(Windowed(1600, 900));
    Window().SetBBoxForCursorPos(BoundingBox(float2(0.f, 0.f), float2(2560.f, 1440.f)));
    GLFWwindow* const window = Window().GetWindow();
    Log log;
    MouseRecorder mouse("M", 0, log);
    // Escape is listened to for action 1, 2 and 0. These show in the log as K:esc/1, /2 and /0 for
    // press, repeat and release.
    KeyRecorder keys("K", 1, {{GLFW_KEY_ESCAPE, 1}, {GLFW_KEY_ESCAPE, 2}, {GLFW_KEY_ESCAPE, 0}}, log);
    keys.RegisterInputs();
    CharacterRecorder text(log);
    text.EnableCharacterInput();

    glfwSetCursorPos(window, 400.0, 225.0);
    KeyCallback(window, GLFW_KEY_ESCAPE, 9, GLFW_PRESS, 0);
    CursorPositionCallback(window, 1.0, 1.0);
    // The code point 0x00e9 is logged in decimal as char:233. The modifier does not appear in the
    // log.
    CharacterCallback(window, 0x00e9, GLFW_MOD_SHIFT);
    KeyCallback(window, GLFW_KEY_ESCAPE, 9, GLFW_REPEAT, 0);
    MouseButtonCallback(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    glfwSetCursorPos(window, 800.0, 450.0);
    CursorPositionCallback(window, 2.0, 2.0);
    ScrollCallback(window, 0.0, -1.0);
    KeyCallback(window, GLFW_KEY_ESCAPE, 9, GLFW_RELEASE, 0);
    EXPECT_TRUE(log.empty()) << "nothing before the frame's pass";

    // All motion collapses into one move, logged first, to where the cursor is at the pass:
    // 800,450 gives 1280,720. The button was pressed while the cursor was at 400,225, so it logs
    // 640,360.
    RunRenderQueue();
    std::string const esc = std::to_string(GLFW_KEY_ESCAPE);
    // One move, first, to where the cursor is at the pass; the button keeps
    // the position read when it was pressed.
    EXPECT_EQ(log, (Log{"M:move 0,0->1280,720", "K:" + esc + "/1", "char:233", "K:" + esc + "/2",
                        "M:button 0/1 at 640,360", "M:scroll -1", "K:" + esc + "/0"}));

    log.clear();
    // With no motion since the last pass, a second pass logs nothing.
    RunRenderQueue();
    EXPECT_TRUE(log.empty()) << "no move without motion";
    // The recorders are taken out of the input system before they go out of scope.
    keys.UnRegisterInputsIFN();
    text.DisableCharacterInput();
}

TEST_F(WindowTest, RealKeysTypingPointerAndWheelFromX)
{
    FOpengl.InitWindow(Windowed(1600, 900));
    Window().SetBBoxForCursorPos(BoundingBox(float2(0.f, 0.f), float2(2560.f, 1440.f)));
    GLFWwindow* const window = Window().GetWindow();
    Log log;
    MouseRecorder mouse("M", 0, log);
    KeyRecorder keys("K", 1, {{GLFW_KEY_ESCAPE, 1}, {GLFW_KEY_ESCAPE, 0}, {GLFW_KEY_A, 1}}, log);
    keys.RegisterInputs();
    CharacterRecorder text(log);
    text.EnableCharacterInput();

    // Let the window be mapped and focused, and the pointer rest outside it.
    for (int i = 0; i < 20; ++i)
        FOpengl.RenderWindow();
    int x = 0;
    int y = 0;
    glfwGetWindowPos(window, &x, &y);
    // xdotool works in screen coordinates, so the window's position is added. The target 400,225
    // maps to 640,360 in the box. Button 5 is the X wheel-down button, which the test expects as
    // scroll -1. The second xdotool runs only if the first succeeded.
    std::string const command = "xdotool mousemove " + std::to_string(x + 400) + " " + std::to_string(y + 225) +
                                " key a key Escape type Hi && xdotool click 1 click 5";
    // This needs xdotool and a running X display. A non-zero exit status fails the test.
    ASSERT_EQ(std::system(command.c_str()), 0);

    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The loop polls for at most five seconds. Each round gives the window a RenderWindow and then
    // runs one pass of the queue, until the final scroll has been logged.
    while ((log.empty() || log.back() != "M:scroll -1") && std::chrono::steady_clock::now() < deadline)
    {
        FOpengl.RenderWindow();
        RunRenderQueue();
    }
    std::string const esc = std::to_string(GLFW_KEY_ESCAPE);
    // The letter a reaches the text, not its key binding.
    Log const expected = {"char:97",  "K:" + esc + "/1",         "K:" + esc + "/0",         "char:72",
                          "char:105", "M:button 0/1 at 640,360", "M:button 0/0 at 640,360", "M:scroll -1"};
    ASSERT_FALSE(log.empty());
    // The single move comes first and is checked on its own; the other entries must then follow in
    // exactly this order.
    EXPECT_EQ(log.front(), "M:move 0,0->640,360");
    Log rest(log.begin() + 1, log.end());
    EXPECT_EQ(rest, expected);
    keys.UnRegisterInputsIFN();
    text.DisableCharacterInput();
}
} // namespace WindowTests
