// Input manager: routes keys, typed characters, mouse buttons, cursor moves
// and wheel movements to the listeners of a fixed number of input layers.
// Layer 0 is served first; a key or scroll event that a listener consumes
// goes no further than its layer.
//
// Threads: dispatch and registration run on the render thread. Key bindings
// made or removed from the update thread are handed to the render thread as
// a priority work item, and the call returns once the change is made there;
// the render loop must therefore be running (it drains its priority queue
// every frame, paused or not), as it is while screens load and unload.
//
// Listeners may be added or removed from inside a dispatch (a click that
// builds or destroys a panel): removed entries are only marked and skipped,
// added ones join the lists once the outermost dispatch has returned.
#pragma once

#include "graphics/Sources/Inputs/InputListener.h"
#include "utility/Sources/Singleton.h"

#include <functional>
#include <unordered_map>
#include <vector>

namespace Global
{
class InputManager : public Singleton<InputManager>
{
public:
    static void CreateInstance();

    InputManager();
    ~InputManager();

    void SetLayerNb(unsigned int parLayerNb);
    unsigned int GetLayerNb() const { return FLayerNb; }

    // Registration, called by the listener bases.
    void SetCharacterInputListener(ACharacterInputListener* parCharacterInputListener);
    void AddKeyInputListener(int parKey, signed char parAction, AKeyInputListener* parListener, unsigned int parLayer);
    void RemoveKeyInputListener(int parKey, signed char parAction, unsigned int parLayer);
    void AddMouseButtonListener(AMouseButtonListener* parListener, unsigned int parLayer);
    void AddCursorMoveListener(ACursorMoveListener* parListener, unsigned int parLayer);
    void AddScrollListener(AScrollListener* parListener, unsigned int parLayer);
    void RemoveMouseButtonListener(AMouseButtonListener* parListener, unsigned int parLayer);
    void RemoveCursorMoveListener(ACursorMoveListener* parListener, unsigned int parLayer);
    void RemoveScrollListener(AScrollListener* parListener, unsigned int parLayer);

    // Dispatch, called by the input work items at the start of a frame.
    void OnKeyEvent(int parKey, signed char parAction);
    void CharacterEvent(unsigned int parCodePoint);
    void MouseButtonEvent(float2 const& parPosition, int parButton, signed char parAction);
    void CursorMoveEvent(float2 const& parPrevious, float2 const& parCurrent);
    void OnScrollEvent(float2 const& parPosition, float2 const& parOffset);

    // Inspection, for the listeners' owners and the tests.
    bool HasKeyBinding(int parKey) const { return FKeyActions.find(parKey) != FKeyActions.end(); }
    ACharacterInputListener* GetCharacterInputListener() const { return FCharacterInputListener.Get(); }

private:
    template <typename T>
    using LayerLists = std::vector<std::vector<safeptr<T>>>;
    using KeyLayerSlots = std::vector<safeptr<AKeyInputListener>>;

    bool IsDispatching() const { return FDispatchDepth != 0; }
    void BeginDispatch() { ++FDispatchDepth; }
    void EndDispatch();

    // Runs parWork here, or on the render thread when called from the update
    // thread (see the header comment).
    void RunOnRenderThread(std::function<void()> const& parWork);

    void DoAddKeyInputListener(int parKey, signed char parAction, AKeyInputListener* parListener,
                               unsigned int parLayer);
    void DoRemoveKeyInputListener(int parKey, signed char parAction, unsigned int parLayer);
    bool IsKeyBound(int parKey, signed char parAction, unsigned int parLayer) const;
    void CleanKeyEntry(int parKey, signed char parAction);

    template <typename T>
    void AddToList(LayerLists<T>& parLists, std::vector<safeptr<T>>& parPending,
                   std::vector<unsigned int>& parPendingLayers, T* parListener, unsigned int parLayer);
    template <typename T>
    bool RemovePending(std::vector<safeptr<T>>& parPending, std::vector<unsigned int>& parPendingLayers,
                       T const* parListener, unsigned int parLayer);
    template <typename T>
    void EraseEntry(std::vector<safeptr<T>>& parList, typename std::vector<safeptr<T>>::iterator parIt);
    template <typename T>
    void FlushList(LayerLists<T>& parLists, std::vector<safeptr<T>>& parPending,
                   std::vector<unsigned int>& parPendingLayers);

    unsigned int FLayerNb;
    std::unordered_map<int, std::vector<KeyLayerSlots>> FKeyActions;
    safeptr<ACharacterInputListener> FCharacterInputListener;
    LayerLists<AMouseButtonListener> FMouseButtonListeners;
    LayerLists<ACursorMoveListener> FCursorMoveListeners;
    LayerLists<AScrollListener> FScrollListeners;

    // Deferred changes made from inside a dispatch.
    struct PendingKeyBinding
    {
        int key;
        signed char action;
        unsigned int layer;
        safeptr<AKeyInputListener> listener;
    };
    unsigned int FDispatchDepth;
    bool FHasMarkedRemovals;
    std::vector<safeptr<AMouseButtonListener>> FPendingMouseButtonListeners; // by layer order of the call
    std::vector<unsigned int> FPendingMouseButtonLayers;
    std::vector<safeptr<ACursorMoveListener>> FPendingCursorMoveListeners;
    std::vector<unsigned int> FPendingCursorMoveLayers;
    std::vector<safeptr<AScrollListener>> FPendingScrollListeners;
    std::vector<unsigned int> FPendingScrollLayers;
    std::vector<PendingKeyBinding> FPendingKeyBindings;
};
} // namespace Global
