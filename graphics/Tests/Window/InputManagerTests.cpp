// Input manager and listener bases: layered dispatch, consumption, flags,
// the printable-key rule, registration reports, changes made from inside a
// dispatch, and key bindings made from the update thread.
#include "InputFixture.h"
#include "Reports.h"

#include <GLFW/glfw3.h>

#include <atomic>
#include <memory>

namespace WindowTests
{
namespace
{
    // Report file names for the manager and for the listener bases.
    char const* const ManagerFile = "Inputs/InputManager.cpp";
    char const* const ListenerFile = "Inputs/InputListener.cpp";
} // namespace

class InputManagerTest : public RenderThreadFixture
{
};

// ---- key dispatch ---------------------------------------------------------

struct KeyDispatchCase
{
    char const* name;
    // Whether L0 marks the event consumed.
    bool layer0Consumes;
    // Flags applied to L0 after it registers, showing they are read at dispatch time, not at
    // binding time.
    bool layer0KeyInputEnabled;
    bool layer0Active;
    int key;
    signed char action;
    // Log entries expected, in dispatch order.
    Log expected;
};

class KeyDispatchTest : public RenderThreadFixture, public testing::WithParamInterface<KeyDispatchCase>
{
};

TEST_P(KeyDispatchTest, LayersConsumptionAndFlags)
{
    KeyDispatchCase const& c = GetParam();
    Log log;
    // Both layers bind press and repeat of S, so the cases differ only in L0's flags and the event
    // sent.
    KeyRecorder first("L0", 0, {{GLFW_KEY_S, GLFW_PRESS}, {GLFW_KEY_S, GLFW_REPEAT}}, log, c.layer0Consumes);
    KeyRecorder second("L1", 1, {{GLFW_KEY_S, GLFW_PRESS}, {GLFW_KEY_S, GLFW_REPEAT}}, log);
    first.RegisterInputs();
    second.RegisterInputs();
    if (!c.layer0KeyInputEnabled)
        first.DisableKeyInput();
    if (!c.layer0Active)
        first.Deactivate();

    // No case reports anything: disabled, inactive and unbound paths all drop silently.
    auto const reports = CaptureReports([&] { Input().OnKeyEvent(c.key, c.action); });

    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(log, c.expected);
}

std::string const S = std::to_string(GLFW_KEY_S);

// Each case is named by its name field; for example key_input_disabled_does_not_consume has L0
// asking to consume, but with key input disabled it is skipped and L1 gets the press.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyDispatchTest,
    testing::Values(
        KeyDispatchCase{"consumed_in_layer_0", true, true, true, GLFW_KEY_S, GLFW_PRESS, {"L0:" + S + "/1"}},
        KeyDispatchCase{"not_consumed_reaches_layer_1",
                        false,
                        true,
                        true,
                        GLFW_KEY_S,
                        GLFW_PRESS,
                        {"L0:" + S + "/1", "L1:" + S + "/1"}},
        KeyDispatchCase{"repeat_is_its_own_binding", true, true, true, GLFW_KEY_S, GLFW_REPEAT, {"L0:" + S + "/2"}},
        KeyDispatchCase{
            "key_input_disabled_does_not_consume", true, false, true, GLFW_KEY_S, GLFW_PRESS, {"L1:" + S + "/1"}},
        KeyDispatchCase{
            "inactive_listener_does_not_consume", true, true, false, GLFW_KEY_S, GLFW_PRESS, {"L1:" + S + "/1"}},
        KeyDispatchCase{"release_not_bound_is_dropped", false, true, true, GLFW_KEY_S, GLFW_RELEASE, {}},
        KeyDispatchCase{"unbound_key_is_dropped", false, true, true, GLFW_KEY_D, GLFW_PRESS, {}},
        KeyDispatchCase{"unknown_key_is_dropped", false, true, true, GLFW_KEY_UNKNOWN, GLFW_PRESS, {}}),
    [](testing::TestParamInfo<KeyDispatchCase> const& info) { return std::string(info.param.name); });

TEST_F(InputManagerTest, UnregisteringRemovesEveryBindingAndTheKey)
{
    Log log;
    KeyRecorder listener("L", 1, {{GLFW_KEY_G, GLFW_PRESS}, {GLFW_KEY_G, GLFW_REPEAT}}, log);
    listener.RegisterInputs();
    // Registration makes the key known to the manager.
    EXPECT_TRUE(Input().HasKeyBinding(GLFW_KEY_G));

    listener.UnRegisterInputsIFN();
    listener.UnRegisterInputsIFN(); // the second call does nothing
    // With both of G's actions removed, the key entry itself is gone.
    EXPECT_FALSE(Input().HasKeyBinding(GLFW_KEY_G));
    Input().OnKeyEvent(GLFW_KEY_G, GLFW_PRESS);
    EXPECT_TRUE(log.empty());

    // Registered again, it is served again; a second RegisterInputs reports
    // and keeps the bindings.
    listener.RegisterInputs();
    // The second RegisterInputs reports and adds nothing, so the repeat below is logged once, with
    // action 2 for GLFW_REPEAT.
    auto const reports = CaptureReports([&] { listener.RegisterInputs(); });
    ExpectReports(reports, {Expect("Error", ListenerFile, "!FIsRegistered")});
    Input().OnKeyEvent(GLFW_KEY_G, GLFW_REPEAT);
    EXPECT_EQ(log, Log{"L:" + std::to_string(GLFW_KEY_G) + "/2"});
}

TEST_F(InputManagerTest, TakenSlotReportsAndTheNewcomerWins)
{
    Log log;
    KeyRecorder first("first", 1, {{GLFW_KEY_R, GLFW_PRESS}}, log);
    KeyRecorder second("second", 1, {{GLFW_KEY_R, GLFW_PRESS}}, log);
    first.RegisterInputs();
    // Same key, action and layer: the taken slot is reported but overwritten, so only the newcomer
    // is served.
    auto reports = CaptureReports([&] { second.RegisterInputs(); });
    ExpectReports(reports, {Expect("Error", ManagerFile,
                                   "FKeyActions.find(parKey) == FKeyActions.end() || FKeyActions[parKey].size() <= "
                                   "static_cast<unsigned>(parAction) || "
                                   "FKeyActions[parKey][static_cast<unsigned>(parAction)].empty() || "
                                   "FKeyActions[parKey][static_cast<unsigned>(parAction)][parLayer] == nullptr")});
    Input().OnKeyEvent(GLFW_KEY_R, GLFW_PRESS);
    EXPECT_EQ(log, Log{"second:" + std::to_string(GLFW_KEY_R) + "/1"});

    // The first listener's removal clears the slot whoever holds it; the
    // second one's then finds nothing to remove.
    first.UnRegisterInputsIFN();
    // Removal clears the slot without checking who holds it, so the key vanishes while the second
    // listener still thinks it is bound.
    EXPECT_FALSE(Input().HasKeyBinding(GLFW_KEY_R));
    // That listener's removal finds no slot; the check reports at Fatal level, but execution
    // carries on.
    reports = CaptureReports([&] { second.UnRegisterInputsIFN(); });
    ExpectReports(reports, {Expect("Fatal", ManagerFile,
                                   "FKeyActions.find(parKey) != FKeyActions.end() && FKeyActions[parKey].size() > "
                                   "static_cast<unsigned>(parAction) && FKeyActions[parKey][parAction].size() == "
                                   "FLayerNb && FKeyActions[parKey][parAction][parLayer] != nullptr")});
}

TEST_F(InputManagerTest, RegistrationReports)
{
    Log log;
    // Layer 2 is out of range with two layers.
    KeyRecorder outOfRange("L", 2, {{GLFW_KEY_A, GLFW_PRESS}}, log);
    ExpectReports(CaptureReports([&] { outOfRange.RegisterInputs(); }),
                  {Expect("Error", ManagerFile, "parLayer < FLayerNb")});
    // The refused binding is not stored.
    EXPECT_FALSE(Input().HasKeyBinding(GLFW_KEY_A));
    // Unregistering reports the layer again, so the listener still counts as registered after the
    // refused binding.
    ExpectReports(CaptureReports([&] { outOfRange.UnRegisterInputsIFN(); }),
                  {Expect("Error", ManagerFile, "parLayer < FLayerNb")});

    // A negative action is refused with a report of its own.
    KeyRecorder negative("N", 0, {{GLFW_KEY_A, -1}}, log);
    ExpectReports(CaptureReports([&] { negative.RegisterInputs(); }), {Expect("Error", ManagerFile, "parAction >= 0")});
    EXPECT_FALSE(Input().HasKeyBinding(GLFW_KEY_A));
    // Its removal reports are captured and dropped.
    CaptureReports([&] { negative.UnRegisterInputsIFN(); });

    std::unique_ptr<MouseRecorder> mouse;
    // Three reports on construction and three on destruction, one per base list, all for layer 5.
    ExpectReports(CaptureReports([&] { mouse = std::make_unique<MouseRecorder>("M", 5, log); }),
                  {Expect("Error", ManagerFile, "parLayer < FLayerNb"),
                   Expect("Error", ManagerFile, "parLayer < FLayerNb"),
                   Expect("Error", ManagerFile, "parLayer < FLayerNb")});
    ExpectReports(CaptureReports([&] { mouse.reset(); }), {Expect("Error", ManagerFile, "parLayer < FLayerNb"),
                                                           Expect("Error", ManagerFile, "parLayer < FLayerNb"),
                                                           Expect("Error", ManagerFile, "parLayer < FLayerNb")});

    // Removing from layer 1 a listener that added itself to layer 0 reports "not found" once for
    // each list.
    MouseRecorder listed("M", 0, log);
    ExpectReports(CaptureReports([&] {
                      Input().RemoveMouseButtonListener(&listed, 1);
                      Input().RemoveCursorMoveListener(&listed, 1);
                      Input().RemoveScrollListener(&listed, 1);
                  }),
                  {Expect("Error", ManagerFile, "it != FMouseButtonListeners[parLayer].end()"),
                   Expect("Error", ManagerFile, "it != FCursorMoveListeners[parLayer].end()"),
                   Expect("Error", ManagerFile, "it != FScrollListeners[parLayer].end()")});
}

TEST_F(InputManagerTest, LayerCountReports)
{
    // A zero count is reported and still set; setting it again from zero is
    // then silent.
    ExpectReports(CaptureReports([&] { Input().SetLayerNb(0); }),
                  {Expect("Error", ManagerFile, "FLayerNb == 0"), Expect("Error", ManagerFile, "parLayerNb != 0")});
    // The count reads back as zero despite both reports.
    EXPECT_EQ(Input().GetLayerNb(), 0u);
    // Silent because the FLayerNb == 0 check now holds and 2 is non-zero.
    ExpectReports(CaptureReports([&] { Input().SetLayerNb(2); }), {});
}

TEST_F(InputManagerTest, SecondLayerCountLeavesOlderBindingsDropped)
{
    Log log;
    KeyRecorder before("before", 1, {{GLFW_KEY_A, GLFW_PRESS}}, log);
    before.RegisterInputs();
    // Only the "already set" check reports; the count still becomes 3.
    ExpectReports(CaptureReports([&] { Input().SetLayerNb(3); }), {Expect("Error", ManagerFile, "FLayerNb == 0")});

    // The lists follow the new count; the key's slots keep the former one,
    // so its events are dropped and its third layer is never written.
    auto mouse = std::make_unique<MouseRecorder>("M", 2, log);
    KeyRecorder after("after", 2, {{GLFW_KEY_A, GLFW_PRESS}}, log);
    auto reports = CaptureReports([&] {
        after.RegisterInputs();
        Input().OnKeyEvent(GLFW_KEY_A, GLFW_PRESS);
        Input().MouseButtonEvent(float2(1.f, 2.f), GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS);
    });
    EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
    // No report at all, yet only the mouse event reaches the log: neither key listener is served.
    EXPECT_EQ(log, Log{"M:button 0/1 at 1,2"});

    // Neither binding can be removed under the new count: both are reported.
    std::string const missing = "FKeyActions.find(parKey) != FKeyActions.end() && FKeyActions[parKey].size() > "
                                "static_cast<unsigned>(parAction) && FKeyActions[parKey][parAction].size() == "
                                "FLayerNb && FKeyActions[parKey][parAction][parLayer] != nullptr";
    // Both key removals fail the slot check, the mouse removal is silent, and deleting the manager
    // with A's entry left behind reports that the key map is not empty.
    reports = CaptureReports([&] {
        after.UnRegisterInputsIFN();
        before.UnRegisterInputsIFN();
        mouse.reset();
        Singleton<InputManager>::DeleteInstance();
        InputManager::CreateInstance(); // for the fixture's tear-down
        // A fresh two-layer manager is left for the fixture's tear-down.
        Input().SetLayerNb(2);
    });
    ExpectReports(reports, {Expect("Fatal", ManagerFile, missing), Expect("Fatal", ManagerFile, missing),
                            Expect("Error", ManagerFile, "FKeyActions.empty()")});
}

TEST_F(InputManagerTest, LayerCountZeroServesNothing)
{
    Singleton<InputManager>::DeleteInstance();
    // Recreated without SetLayerNb, so the count is zero.
    InputManager::CreateInstance();
    Log log;
    KeyRecorder key("K", 0, {{GLFW_KEY_A, GLFW_PRESS}}, log);
    // With no layers, every layer is out of range.
    ExpectReports(CaptureReports([&] { key.RegisterInputs(); }), {Expect("Error", ManagerFile, "parLayer < FLayerNb")});
    // Keys and scrolls both dispatch to nothing, with no report.
    ExpectReports(CaptureReports([&] {
                      Input().OnKeyEvent(GLFW_KEY_A, GLFW_PRESS);
                      Input().OnScrollEvent(float2(0.f, 0.f), float2(0.f, 1.f));
                  }),
                  {});
    EXPECT_TRUE(log.empty());
    // The registered flag is set, so unregistering reports the layer again.
    ExpectReports(CaptureReports([&] { key.UnRegisterInputsIFN(); }),
                  {Expect("Error", ManagerFile, "parLayer < FLayerNb")});
}

TEST_F(InputManagerTest, DestroyedWithBindingsReports)
{
    Log log;
    // Raw new so that the listener can outlive the manager it registered with and be deleted after
    // the replacement exists.
    auto* listener = new KeyRecorder("K", 1, {{GLFW_KEY_A, GLFW_PRESS}}, log);
    listener->RegisterInputs();
    auto const reports = CaptureReports([&] {
        Singleton<InputManager>::DeleteInstance();
        InputManager::CreateInstance(); // for the fixture's tear-down
        Input().SetLayerNb(2);
    });
    // Destroying a manager that still holds a binding reports that its key map is not empty.
    ExpectReports(reports, {Expect("Error", ManagerFile, "FKeyActions.empty()")});
    // Its bindings went with the old manager; the new one reports the removal.
    ExpectReports(CaptureReports([&] { delete listener; }),
                  {Expect("Fatal", ManagerFile,
                          "FKeyActions.find(parKey) != FKeyActions.end() && FKeyActions[parKey].size() > "
                          "static_cast<unsigned>(parAction) && FKeyActions[parKey][parAction].size() == "
                          "FLayerNb && FKeyActions[parKey][parAction][parLayer] != nullptr")});
}

// ---- characters and the printable-key rule ----------------------------------

TEST_F(InputManagerTest, CharacterListenerReplacementWarnings)
{
    Log log;
    CharacterRecorder first(log);
    CharacterRecorder second(log);
    // Disabling when no listener is set still warns once.
    ExpectReports(CaptureReports([&] { first.DisableCharacterInput(); }),
                  {Expect("Warning", ManagerFile, "FCharacterInputListener.Get() != parCharacterInputListener")});
    first.EnableCharacterInput();
    // Enabling the same listener twice warns twice: once for setting it again and once because a
    // listener is already set.
    ExpectReports(
        CaptureReports([&] { first.EnableCharacterInput(); }),
        {Expect("Warning", ManagerFile, "FCharacterInputListener.Get() != parCharacterInputListener"),
         Expect("Warning", ManagerFile, "parCharacterInputListener == nullptr || FCharacterInputListener == nullptr",
                "Il faut desactiver manuellement le precedent listener.")});
    // A different listener replaces the first with one warning; the event below is then delivered
    // once, to the newcomer.
    ExpectReports(
        CaptureReports([&] { second.EnableCharacterInput(); }),
        {Expect("Warning", ManagerFile, "parCharacterInputListener == nullptr || FCharacterInputListener == nullptr",
                "Il faut desactiver manuellement le precedent listener.")});
    Input().CharacterEvent(0x00e9);
    first.DisableCharacterInput(); // clears whichever listener is set
    // After clearing, this character reaches no one, so the log keeps a single entry.
    Input().CharacterEvent(0x41);
    EXPECT_EQ(log, Log{"char:233"});
    EXPECT_EQ(Input().GetCharacterInputListener(), nullptr);
}

TEST_F(InputManagerTest, PrintableKeysGoToTheCharacterListener)
{
    // GLFW is initialised first; the error callback set below turns any GLFW error raised during
    // the dispatch into a test failure.
    ASSERT_EQ(glfwInit(), GLFW_TRUE) << "needs an X display";
    Log log;
    // Keys that type a character, the keypad plus included, are withheld from key listeners while
    // a character listener is set.
    std::vector<int> const printable = {GLFW_KEY_A, GLFW_KEY_1, GLFW_KEY_MINUS, GLFW_KEY_KP_ADD};
    // Named keys still reach key listeners; the unknown key is bound here too, so it is served,
    // unlike the unbound case in the table.
    std::vector<int> const named = {GLFW_KEY_SPACE,  GLFW_KEY_ESCAPE, GLFW_KEY_ENTER,    GLFW_KEY_BACKSPACE,
                                    GLFW_KEY_DELETE, GLFW_KEY_LEFT,   GLFW_KEY_KP_ENTER, GLFW_KEY_UNKNOWN};
    std::vector<std::pair<int, signed char>> bindings;
    for (int key : printable)
        bindings.emplace_back(key, GLFW_PRESS);
    for (int key : named)
        bindings.emplace_back(key, GLFW_PRESS);
    KeyRecorder keys("K", 1, bindings, log);
    keys.RegisterInputs();
    CharacterRecorder text(log);
    text.EnableCharacterInput();

    glfwSetErrorCallback(
        [](int parCode, char const* parText) { ADD_FAILURE() << "GLFW error " << parCode << ": " << parText; });
    for (int key : printable)
        Input().OnKeyEvent(key, GLFW_PRESS);
    for (int key : named)
        Input().OnKeyEvent(key, GLFW_PRESS);
    // Cleared so that the failure hook does not outlive this test.
    glfwSetErrorCallback(nullptr);

    Log expected;
    for (int key : named)
        expected.push_back("K:" + std::to_string(key) + "/1");
    // Only the named keys are logged, in the order sent; the character listener logs nothing
    // because OnKeyEvent creates no character events.
    EXPECT_EQ(log, expected);

    // Without a character listener the printable keys are keys again.
    log.clear();
    // With no character listener set, printable keys are delivered as key events again.
    text.DisableCharacterInput();
    Input().OnKeyEvent(GLFW_KEY_A, GLFW_PRESS);
    EXPECT_EQ(log, Log{"K:" + std::to_string(GLFW_KEY_A) + "/1"});
    keys.UnRegisterInputsIFN();
}

// ---- mouse, cursor and scroll -----------------------------------------------

TEST_F(InputManagerTest, ButtonsAndMovesReachEveryLayerInOrder)
{
    Log log;
    MouseRecorder b("B", 1, log);
    // B is built first, but A sits in layer 0, so A is called before B; A consumes only scrolls.
    MouseRecorder a("A", 0, log, true);
    Input().AddMouseButtonListener(&a, 0); // listed twice: called twice
    Input().MouseButtonEvent(float2(10.f, 20.f), GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS);
    Input().CursorMoveEvent(float2(1.f, 2.f), float2(3.f, 4.f));
    // Buttons and moves reach every layer in order, and the duplicate entry is called twice.
    EXPECT_EQ(log, (Log{"A:button 0/1 at 10,20", "A:button 0/1 at 10,20", "B:button 0/1 at 10,20", "A:move 1,2->3,4",
                        "B:move 1,2->3,4"}));

    log.clear();
    Input().RemoveMouseButtonListener(&a, 0); // the first entry only
    Input().MouseButtonEvent(float2(0.f, 0.f), GLFW_MOUSE_BUTTON_RIGHT, GLFW_RELEASE);
    // Right button logs as 1 and release as 0.
    EXPECT_EQ(log, (Log{"A:button 1/0 at 0,0", "B:button 1/0 at 0,0"}));
}

TEST_F(InputManagerTest, ScrollConsumedStopsAfterItsLayer)
{
    Log log;
    // Two listeners in layer 0, the first one consuming, and one in layer 1.
    MouseRecorder consumer("A", 0, log, true);
    MouseRecorder sibling("B", 0, log);
    MouseRecorder below("C", 1, log);
    Input().OnScrollEvent(float2(5.f, 5.f), float2(0.f, -1.f));
    // B is still served because consumption ends dispatch only after the whole layer; C is not.
    EXPECT_EQ(log, (Log{"A:scroll -1", "B:scroll -1"}));

    log.clear();
    // With scroll input disabled, A is skipped, nothing consumes, and C receives the scroll.
    consumer.DisableScrollInput();
    Input().OnScrollEvent(float2(5.f, 5.f), float2(0.f, 2.f));
    EXPECT_EQ(log, (Log{"B:scroll 2", "C:scroll 2"}));
}

// ---- changes made from inside a dispatch ------------------------------------

TEST_F(InputManagerTest, ListenerDestroyedDuringAClickIsNotCalled)
{
    Log log;
    MouseRecorder closer("closer", 0, log);
    // Raw pointer so that closer's hook can delete it in the middle of a dispatch.
    auto* panel = new MouseRecorder("panel", 0, log);
    MouseRecorder after("after", 1, log);
    // Panel comes after closer in layer 0; once it is deleted it must be skipped, with no report
    // and no call on freed memory.
    closer.FOnButton = [&] {
        delete panel;
        panel = nullptr;
    };
    auto const reports =
        CaptureReports([&] { Input().MouseButtonEvent(float2(0.f, 0.f), GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS); });
    EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
    // Layer 1 is still served after the deletion.
    EXPECT_EQ(log, (Log{"closer:button 0/1 at 0,0", "after:button 0/1 at 0,0"}));

    log.clear();
    closer.FOnButton = nullptr;
    Input().MouseButtonEvent(float2(0.f, 0.f), GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE);
    // The next click finds panel's entry gone.
    EXPECT_EQ(log, (Log{"closer:button 0/0 at 0,0", "after:button 0/0 at 0,0"}));
}

TEST_F(InputManagerTest, ListenerBuiltDuringAClickJoinsAfterIt)
{
    Log log;
    MouseRecorder opener("opener", 0, log);
    std::unique_ptr<MouseRecorder> built;
    std::unique_ptr<MouseRecorder> builtAndGone;
    bool opened = false;
    // std::exchange lets the hook build only on its first call, so the release below creates
    // nothing new.
    opener.FOnButton = [&] {
        if (std::exchange(opened, true))
            return;
        built = std::make_unique<MouseRecorder>("built", 0, log);
        builtAndGone = std::make_unique<MouseRecorder>("gone", 1, log);
        builtAndGone.reset(); // made and destroyed within the same dispatch
    };
    auto const reports =
        CaptureReports([&] { Input().MouseButtonEvent(float2(0.f, 0.f), GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS); });
    EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
    // Listeners created during a click are not served by that click.
    EXPECT_EQ(log, Log{"opener:button 0/1 at 0,0"});

    log.clear();
    Input().MouseButtonEvent(float2(0.f, 0.f), GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE);
    // The next event reaches the listener built during the click; the one destroyed in the same
    // click never appears.
    EXPECT_EQ(log, (Log{"opener:button 0/0 at 0,0", "built:button 0/0 at 0,0"}));
}

TEST_F(InputManagerTest, KeyBindingsChangedDuringAKeyDispatch)
{
    Log log;
    KeyRecorder back("back", 0, {{GLFW_KEY_ESCAPE, GLFW_PRESS}}, log);
    auto* menu = new KeyRecorder("menu", 1, {{GLFW_KEY_ESCAPE, GLFW_PRESS}}, log);
    std::unique_ptr<KeyRecorder> built;
    back.RegisterInputs();
    menu->RegisterInputs();
    // The layer-0 listener leaves, removes the layer-1 one and binds a new
    // listener of the same key, all within one event.
    back.FOnEvent = [&](KeyEvent&) {
        // Back unregisters itself while its own slot is being served.
        back.UnRegisterInputsIFN();
        // Menu's layer-1 slot is cleared before dispatch reaches it, so menu is not called.
        delete menu;
        menu = nullptr;
        built = std::make_unique<KeyRecorder>(
            "built", 1, std::vector<std::pair<int, signed char>>{{GLFW_KEY_ESCAPE, GLFW_PRESS}}, log);
        // The new binding takes the same key and layer as menu, but is not served by the event in
        // progress.
        built->RegisterInputs();
    };
    auto const reports = CaptureReports([&] { Input().OnKeyEvent(GLFW_KEY_ESCAPE, GLFW_PRESS); });
    EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
    std::string const esc = std::to_string(GLFW_KEY_ESCAPE);
    EXPECT_EQ(log, Log{"back:" + esc + "/1"});

    log.clear();
    Input().OnKeyEvent(GLFW_KEY_ESCAPE, GLFW_PRESS);
    // The next press reaches only the new listener, since back is unbound.
    EXPECT_EQ(log, Log{"built:" + esc + "/1"});
    built.reset();
    // Destroying it unregisters it, and the key's entry goes with it.
    EXPECT_FALSE(Input().HasKeyBinding(GLFW_KEY_ESCAPE));
}

// ---- key bindings from the update thread ------------------------------------

TEST_F(InputManagerTest, UpdateThreadBindingsAreMadeOnTheRenderThread)
{
    Log log;
    std::unique_ptr<KeyRecorder> listener;
    // Stage steps the threads: 1 once registration has returned, 2 to let the update thread
    // unregister, 3 once it has left the registry.
    std::atomic<int> stage{0};
    std::thread update([&] {
        // Registered as the update thread, so RegisterInputs hands its binding to the render
        // thread instead of making it here.
        ThreadManager::GetInstance()->AddThread(ThreadType::Update, std::this_thread::get_id());
        listener = std::make_unique<KeyRecorder>(
            "music", 1, std::vector<std::pair<int, signed char>>{{GLFW_KEY_M, GLFW_PRESS}}, log);
        listener->RegisterInputs(); // returns once the render thread made it
        stage = 1;
        // Waits for the render thread to check dispatch before unbinding.
        while (stage != 2)
            std::this_thread::yield();
        listener->UnRegisterInputsIFN();
        // Removed before stage 3, so the registry holds no entry for the finished thread.
        ThreadManager::GetInstance()->RemoveThread(ThreadType::Update);
        stage = 3;
    });

    // The render thread's side: drain the priority queue, dispatch keys.
    while (stage != 1)
        PrioritySynchronisationManagerToRender::GetInstance()->ExecuteAll();
    // The binding exists only after the render thread has run the queued work, which the loop
    // above did until stage 1.
    Input().OnKeyEvent(GLFW_KEY_M, GLFW_PRESS);
    EXPECT_EQ(log, Log{"music:" + std::to_string(GLFW_KEY_M) + "/1"});
    stage = 2;
    // Unbinding is also carried out on this thread, so draining goes on until the update thread
    // reports stage 3.
    while (stage != 3)
        PrioritySynchronisationManagerToRender::GetInstance()->ExecuteAll();
    update.join();
    // Checked after the join, once the unbinding has been run here.
    EXPECT_FALSE(Input().HasKeyBinding(GLFW_KEY_M));
}
} // namespace WindowTests
