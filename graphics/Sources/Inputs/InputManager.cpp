// Input manager: registration, layered dispatch, and the deferred changes
// made from inside a dispatch.
//   1. creation and layer count
//   2. key bindings (and their hand-over from the update thread)
//   3. listener lists
//   4. dispatch
//   5. flush of the changes made during a dispatch
#include "graphics/Sources/Inputs/InputManager.h"

#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/SynchronisationItem.h"
#include "utility/Sources/Thread/SynchronisationManager.h"
#include "utility/Sources/Thread/ThreadManager.h"

#include <GLFW/glfw3.h> // for glfwGetKeyName

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace Global
{
namespace
{
    // Runs a registration change on the render thread for a caller on the
    // update thread; the caller waits for it. The item also signals when the
    // queue discards it without running it, so the caller never waits forever
    // on a queue that is being deleted.
    class InputRegistrationItem : public IPrioritySynchronisationItemToRender
    {
    public:
        // Lives on the waiting caller's stack; the item holds only a reference to it.
        struct Completion
        {
            std::mutex mutex;
            std::condition_variable done;
            // Set once, under the mutex, by the item's destructor; the wait predicate reads it so
            // spurious wake-ups are ignored.
            bool finished = false;
        };

        InputRegistrationItem(std::function<void()> const& parWork, Completion& parCompletion)
            : FWork(parWork)
            , FCompletion(parCompletion)
        {
        }

        // Signalling from the destructor wakes the waiter whether the item ran or was discarded.
        // Notifying under the lock means the waiter cannot return and destroy the Completion
        // before this lock_guard has released its mutex.
        ~InputRegistrationItem() override
        {
            std::lock_guard<std::mutex> lock(FCompletion.mutex);
            FCompletion.finished = true;
            FCompletion.done.notify_all();
        }

        // Runs the registration on the render thread while the update thread is blocked in
        // RunOnRenderThread.
        void VirtualExecute() override { FWork(); }

    private:
        std::function<void()> FWork;
        Completion& FCompletion;
    };

    // Matches by raw pointer identity; returns parList.end() when the listener is absent.
    template <typename T>
    typename std::vector<safeptr<T>>::iterator FindListener(std::vector<safeptr<T>>& parList, T const* parListener)
    {
        return std::find_if(parList.begin(), parList.end(),
                            [parListener](safeptr<T> const& parEntry) { return parEntry.Get() == parListener; });
    }
} // namespace

// ---- 1. creation and layer count ----------------------------------------

void InputManager::CreateInstance()
{
    ASSERT_ERROR(FInstance == nullptr);
    FInstance = TRACKED_NEW InputManager();
}

// FLayerNb 0 means no layers: every add checks parLayer < FLayerNb, so nothing registers before
// SetLayerNb.
InputManager::InputManager()
    : FLayerNb(0)
    , FDispatchDepth(0)
    , FHasMarkedRemovals(false)
{
}

InputManager::~InputManager()
{
    // Listeners are expected to remove their bindings first; leftovers are reported, then erased
    // anyway.
    ASSERT_ERROR(FKeyActions.empty());
    while (!FKeyActions.empty())
        FKeyActions.erase(FKeyActions.begin());
    FPendingKeyBindings.clear();
    FPendingMouseButtonListeners.clear();
    FPendingCursorMoveListeners.clear();
    FPendingScrollListeners.clear();
    FMouseButtonListeners.clear();
    FCursorMoveListeners.clear();
    FScrollListeners.clear();
    FCharacterInputListener = nullptr;
}

void InputManager::SetLayerNb(unsigned int parLayerNb)
{
    // Called once with a non-zero count, e.g. SetLayerNb(3) gives each list kind three empty layer
    // lists; key slots take the count when first bound.
    ASSERT_ERROR(FLayerNb == 0);
    ASSERT_ERROR(parLayerNb != 0);
    FLayerNb = parLayerNb;
    FMouseButtonListeners.resize(parLayerNb);
    FCursorMoveListeners.resize(parLayerNb);
    FScrollListeners.resize(parLayerNb);
}

void InputManager::SetCharacterInputListener(ACharacterInputListener* parCharacterInputListener)
{
    // Reports setting the same listener again and replacing one listener by another without
    // clearing it first; the assignment happens in every case.
    ASSERT_WARNING(FCharacterInputListener.Get() != parCharacterInputListener);
    if (parCharacterInputListener != nullptr)
        ASSERT_WARNING(parCharacterInputListener == nullptr || FCharacterInputListener == nullptr,
                       "Il faut desactiver manuellement le precedent listener.");
    FCharacterInputListener = parCharacterInputListener;
}

// ---- 2. key bindings ------------------------------------------------------

void InputManager::RunOnRenderThread(std::function<void()> const& parWork)
{
    // Only update-thread callers are forwarded; any other thread, or no priority queue, runs the
    // work inline.
    bool const fromUpdateThread =
        ThreadManager::HasInstance() && ThreadManager::GetInstance()->IsThread(ThreadType::Update);
    if (!fromUpdateThread || !PrioritySynchronisationManagerToRender::HasInstance())
    {
        parWork();
        return;
    }
    // The render loop drains its priority queue every frame, paused or not,
    // and does not end while the queue holds an item.
    InputRegistrationItem::Completion completion;
    // The Completion outlives the item's use of it because this call waits for the destructor's
    // signal before returning.
    ISynchronisationItem::Post(TRACKED_NEW InputRegistrationItem(parWork, completion));
    std::unique_lock<std::mutex> lock(completion.mutex);
    // Blocks until finished is set, after the work ran or the item was discarded.
    completion.done.wait(lock, [&completion] { return completion.finished; });
}

void InputManager::AddKeyInputListener(int parKey, signed char parAction, AKeyInputListener* parListener,
                                       unsigned int parLayer)
{
    // Arguments are copied into the lambda so it can run later on the render thread.
    RunOnRenderThread([=, this] { DoAddKeyInputListener(parKey, parAction, parListener, parLayer); });
}

void InputManager::RemoveKeyInputListener(int parKey, signed char parAction, unsigned int parLayer)
{
    RunOnRenderThread([=, this] { DoRemoveKeyInputListener(parKey, parAction, parLayer); });
}

// A binding counts only when the action's slot vector has the full FLayerNb length: for action 1
// with three layers, second.size() must exceed 1 and second[1].size() be 3. A negative action
// converts to a huge unsigned and reads false.
bool InputManager::IsKeyBound(int parKey, signed char parAction, unsigned int parLayer) const
{
    auto const found = FKeyActions.find(parKey);
    if (found == FKeyActions.end())
        return false;
    auto const action = static_cast<unsigned>(parAction);
    return found->second.size() > action && found->second[action].size() == FLayerNb &&
           found->second[action][parLayer] != nullptr;
}

void InputManager::DoAddKeyInputListener(int parKey, signed char parAction, AKeyInputListener* parListener,
                                         unsigned int parLayer)
{
    if (!ASSERT_ERROR(parLayer < FLayerNb))
        return;
    // A negative action would widen to an index of about four billion.
    if (!ASSERT_ERROR(parAction >= 0))
        return;
    // During a dispatch the binding is queued for EndDispatch, so the slot vectors being walked
    // stay unchanged.
    if (IsDispatching())
    {
        FPendingKeyBindings.push_back({parKey, parAction, parLayer, safeptr<AKeyInputListener>(parListener)});
        return;
    }
    // The slot test below must not index a layer vector made under an older,
    // smaller layer count.
    auto const action = static_cast<unsigned>(parAction);
    auto const existing = FKeyActions.find(parKey);
    // True when the slot can be read without passing the layer vector's end: no key, no action,
    // empty slots, or a layer inside the vector.
    bool const slotReadable = existing == FKeyActions.end() || existing->second.size() <= action ||
                              existing->second[action].empty() || parLayer < existing->second[action].size();
    // A layer already bound is reported; the assignment below still replaces its listener.
    if (slotReadable)
        ASSERT_ERROR(FKeyActions.find(parKey) == FKeyActions.end() ||
                     FKeyActions[parKey].size() <= static_cast<unsigned>(parAction) ||
                     FKeyActions[parKey][static_cast<unsigned>(parAction)].empty() ||
                     FKeyActions[parKey][static_cast<unsigned>(parAction)][parLayer] == nullptr);
    // operator[] creates an empty action list for a new key.
    std::vector<KeyLayerSlots>& actions = FKeyActions[parKey];
    // Grows to reach the action index, e.g. action 2 on a new key gives three slot vectors, the
    // first two empty.
    if (actions.size() < action + 1)
        actions.resize(action + 1);
    // Only empty slot vectors get the current layer count; non-empty ones keep the length they
    // were made with.
    if (actions[action].empty())
        actions[action].resize(FLayerNb);
    // A layer vector made under another layer count may be too short.
    if (parLayer < actions[action].size())
        actions[action][parLayer] = parListener;
}

void InputManager::DoRemoveKeyInputListener(int parKey, signed char parAction, unsigned int parLayer)
{
    if (!ASSERT_ERROR(parLayer < FLayerNb))
        return;
    // A binding added during this dispatch and not yet in the map.
    auto const pending = std::remove_if(
        FPendingKeyBindings.begin(), FPendingKeyBindings.end(), [&](PendingKeyBinding const& parBinding) {
            return parBinding.key == parKey && parBinding.action == parAction && parBinding.layer == parLayer;
        });
    bool const wasPending = pending != FPendingKeyBindings.end();
    FPendingKeyBindings.erase(pending, FPendingKeyBindings.end());
    // If the binding existed only in the queue, dropping it there is enough; if the map holds it
    // too, its slot is cleared below.
    if (wasPending && !IsKeyBound(parKey, parAction, parLayer))
        return;

    // The binding must be in the map with a full-length layer vector; anything else is reported
    // and left as is.
    if (!ASSERT_FATAL(FKeyActions.find(parKey) != FKeyActions.end() &&
                      FKeyActions[parKey].size() > static_cast<unsigned>(parAction) &&
                      FKeyActions[parKey][parAction].size() == FLayerNb &&
                      FKeyActions[parKey][parAction][parLayer] != nullptr))
        return;
    FKeyActions[parKey][static_cast<unsigned>(parAction)][parLayer] = nullptr;
    // The dispatch may be walking this key's slots: tidy the map afterwards.
    if (IsDispatching())
        FHasMarkedRemovals = true;
    else
        CleanKeyEntry(parKey, parAction);
}

// Tidies one key: an action whose every layer slot is null is cleared, then the key is erased once
// every action is empty. E.g. {[], [null,null,null]} becomes {[], []} and the key goes.
void InputManager::CleanKeyEntry(int parKey, signed char parAction)
{
    auto const found = FKeyActions.find(parKey);
    if (found == FKeyActions.end())
        return;
    std::vector<KeyLayerSlots>& actions = found->second;
    auto const action = static_cast<unsigned>(parAction);
    if (action < actions.size() &&
        std::all_of(actions[action].begin(), actions[action].end(),
                    [](safeptr<AKeyInputListener> const& parSlot) { return parSlot == nullptr; }))
        actions[action].clear();
    if (std::all_of(actions.begin(), actions.end(), [](KeyLayerSlots const& parSlots) { return parSlots.empty(); }))
        FKeyActions.erase(found);
}

// ---- 3. listener lists ----------------------------------------------------

template <typename T>
void InputManager::AddToList(LayerLists<T>& parLists, std::vector<safeptr<T>>& parPending,
                             std::vector<unsigned int>& parPendingLayers, T* parListener, unsigned int parLayer)
{
    // Queued in parallel vectors, a listener and its layer at the same index, until EndDispatch
    // appends them.
    if (IsDispatching())
    {
        parPending.push_back(safeptr<T>(parListener));
        parPendingLayers.push_back(parLayer);
        return;
    }
    // Outside a dispatch the listener goes straight to the end of its layer's list, so earlier
    // listeners are called first.
    parLists[parLayer].push_back(safeptr<T>(parListener));
}

// Drops a listener added during the running dispatch; false when none.
template <typename T>
bool InputManager::RemovePending(std::vector<safeptr<T>>& parPending, std::vector<unsigned int>& parPendingLayers,
                                 T const* parListener, unsigned int parLayer)
{
    // Removes only the first matching pending entry and keeps both vectors aligned.
    for (size_t i = 0; i < parPending.size(); ++i)
    {
        if (parPending[i].Get() == parListener && parPendingLayers[i] == parLayer)
        {
            parPending.erase(parPending.begin() + static_cast<std::ptrdiff_t>(i));
            parPendingLayers.erase(parPendingLayers.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

template <typename T>
void InputManager::EraseEntry(std::vector<safeptr<T>>& parList, typename std::vector<safeptr<T>>::iterator parIt)
{
    // Dispatch loops walk by index and re-read size(), so nulling keeps indices and length
    // unchanged.
    if (IsDispatching())
    {
        *parIt = nullptr; // skipped by the running walk, erased afterwards
        FHasMarkedRemovals = true;
    }
    else
        parList.erase(parIt);
}

void InputManager::AddMouseButtonListener(AMouseButtonListener* parListener, unsigned int parLayer)
{
    if (!ASSERT_ERROR(parLayer < FLayerNb) || !ASSERT_ERROR(parLayer < FMouseButtonListeners.size()))
        return;
    AddToList(FMouseButtonListeners, FPendingMouseButtonListeners, FPendingMouseButtonLayers, parListener, parLayer);
}

void InputManager::AddCursorMoveListener(ACursorMoveListener* parListener, unsigned int parLayer)
{
    if (!ASSERT_ERROR(parLayer < FLayerNb) || !ASSERT_ERROR(parLayer < FCursorMoveListeners.size()))
        return;
    AddToList(FCursorMoveListeners, FPendingCursorMoveListeners, FPendingCursorMoveLayers, parListener, parLayer);
}

void InputManager::AddScrollListener(AScrollListener* parListener, unsigned int parLayer)
{
    if (!ASSERT_ERROR(parLayer < FLayerNb) || !ASSERT_ERROR(parLayer < FScrollListeners.size()))
        return;
    AddToList(FScrollListeners, FPendingScrollListeners, FPendingScrollLayers, parListener, parLayer);
}

void InputManager::RemoveMouseButtonListener(AMouseButtonListener* parListener, unsigned int parLayer)
{
    if (!ASSERT_ERROR(parLayer < FLayerNb) || !ASSERT_ERROR(parLayer < FMouseButtonListeners.size()))
        return;
    std::vector<safeptr<AMouseButtonListener>>& list = FMouseButtonListeners[parLayer];
    auto const it = FindListener(list, static_cast<AMouseButtonListener const*>(parListener));
    // A listener added during the running dispatch is only in the pending vectors; dropping it
    // there completes the removal.
    if (it == list.end() && RemovePending(FPendingMouseButtonListeners, FPendingMouseButtonLayers,
                                          static_cast<AMouseButtonListener const*>(parListener), parLayer))
        return;
    // Neither in the layer list nor pending: reported and ignored.
    if (!ASSERT_ERROR(it != FMouseButtonListeners[parLayer].end()))
        return;
    EraseEntry(list, it);
}

void InputManager::RemoveCursorMoveListener(ACursorMoveListener* parListener, unsigned int parLayer)
{
    if (!ASSERT_ERROR(parLayer < FLayerNb) || !ASSERT_ERROR(parLayer < FCursorMoveListeners.size()))
        return;
    std::vector<safeptr<ACursorMoveListener>>& list = FCursorMoveListeners[parLayer];
    auto const it = FindListener(list, static_cast<ACursorMoveListener const*>(parListener));
    if (it == list.end() && RemovePending(FPendingCursorMoveListeners, FPendingCursorMoveLayers,
                                          static_cast<ACursorMoveListener const*>(parListener), parLayer))
        return;
    if (!ASSERT_ERROR(it != FCursorMoveListeners[parLayer].end()))
        return;
    EraseEntry(list, it);
}

void InputManager::RemoveScrollListener(AScrollListener* parListener, unsigned int parLayer)
{
    if (!ASSERT_ERROR(parLayer < FLayerNb) || !ASSERT_ERROR(parLayer < FScrollListeners.size()))
        return;
    std::vector<safeptr<AScrollListener>>& list = FScrollListeners[parLayer];
    auto const it = FindListener(list, static_cast<AScrollListener const*>(parListener));
    if (it == list.end() && RemovePending(FPendingScrollListeners, FPendingScrollLayers,
                                          static_cast<AScrollListener const*>(parListener), parLayer))
        return;
    if (!ASSERT_ERROR(it != FScrollListeners[parLayer].end()))
        return;
    EraseEntry(list, it);
}

// ---- 4. dispatch ----------------------------------------------------------

void InputManager::OnKeyEvent(int parKey, signed char parAction)
{
    // Printable keys go to the character listener as text. GLFW_KEY_UNKNOWN
    // is not asked for: GLFW 3.3 would look up scancode 0 and raise an error.
    if (FCharacterInputListener != nullptr && parKey != GLFW_KEY_UNKNOWN && glfwGetKeyName(parKey, 0) != nullptr)
        return;

    auto const found = FKeyActions.find(parKey);
    if (found == FKeyActions.end())
        return;
    KeyEvent event{parKey, parAction, false};
    auto const actionIndex = static_cast<unsigned int>(static_cast<int>(parAction));
    // Keys bound for other actions only stop here; a negative action becomes a huge index through
    // the int-to-unsigned conversion and fails this test.
    if (actionIndex >= found->second.size() || found->second[actionIndex].size() != FLayerNb)
        return;

    // No addition reaches the map during the walk, so the entry stays put.
    BeginDispatch();
    KeyLayerSlots const& slots = found->second[actionIndex];
    // Layer 0 is asked first; a listener that consumes hides the key from every later layer.
    for (unsigned int layer = 0; layer < FLayerNb && layer < slots.size(); ++layer)
    {
        // A slot cleared by a removal during this walk reads null and is skipped.
        AKeyInputListener* const listener = slots[layer].Get();
        if (listener != nullptr)
            listener->OnKeyEvent(event);
        if (event.consumed)
            break;
    }
    EndDispatch();
}

void InputManager::CharacterEvent(unsigned int parCodePoint)
{
    // Without a character listener characters are dropped, and OnKeyEvent then lets printable keys
    // reach the key bindings.
    if (FCharacterInputListener == nullptr)
        return;
    BeginDispatch();
    FCharacterInputListener->OnCharacterInputEvent(parCodePoint);
    EndDispatch();
}

void InputManager::MouseButtonEvent(float2 const& parPosition, int parButton, signed char parAction)
{
    // Every listener of every layer gets the click; nothing stops the walk.
    BeginDispatch();
    for (auto const& layer : FMouseButtonListeners)
        for (size_t i = 0; i < layer.size(); ++i)
            if (AMouseButtonListener* const listener = layer[i].Get())
                listener->OnMouseButtonEvent(parPosition, parButton, parAction);
    EndDispatch();
}

void InputManager::CursorMoveEvent(float2 const& parPrevious, float2 const& parCurrent)
{
    BeginDispatch();
    for (auto const& layer : FCursorMoveListeners)
        for (size_t i = 0; i < layer.size(); ++i)
            if (ACursorMoveListener* const listener = layer[i].Get())
                listener->OnCursorMoveEvent(parPrevious, parCurrent);
    EndDispatch();
}

void InputManager::OnScrollEvent(float2 const& parPosition, float2 const& parOffset)
{
    ASSERT_ERROR(FScrollListeners.size() == FLayerNb);
    BeginDispatch();
    for (unsigned int layer = 0; layer < FLayerNb && layer < FScrollListeners.size(); ++layer)
    {
        // A fresh event per layer: all listeners of a layer see the scroll even after one consumes
        // it, and the walk ends after that layer. A consume in layer 1 reaches the rest of layer 1
        // but not layer 2.
        ScrollEvent event{parPosition, parOffset, false};
        auto const& listeners = FScrollListeners[layer];
        for (size_t i = 0; i < listeners.size(); ++i)
            if (AScrollListener* const listener = listeners[i].Get())
                listener->OnScrollEvent(event);
        if (event.consumed)
            break;
    }
    EndDispatch();
}

// ---- 5. flush -------------------------------------------------------------

template <typename T>
void InputManager::FlushList(LayerLists<T>& parLists, std::vector<safeptr<T>>& parPending,
                             std::vector<unsigned int>& parPendingLayers)
{
    // Nulls left by EraseEntry are erased first, then queued additions are appended in arrival
    // order.
    for (auto& list : parLists)
        list.erase(
            std::remove_if(list.begin(), list.end(), [](safeptr<T> const& parEntry) { return parEntry == nullptr; }),
            list.end());
    std::vector<safeptr<T>> pending;
    std::vector<unsigned int> layers;
    // Swapping empties the member vectors before the loop appends.
    pending.swap(parPending);
    layers.swap(parPendingLayers);
    for (size_t i = 0; i < pending.size(); ++i)
        if (layers[i] < parLists.size())
            parLists[layers[i]].push_back(pending[i]);
}

void InputManager::EndDispatch()
{
    // Deferred changes are applied only when the depth returns to zero, at the end of the
    // outermost dispatch.
    if (--FDispatchDepth != 0)
        return;
    if (FHasMarkedRemovals)
    {
        FHasMarkedRemovals = false;
        // Pairs are copied first because CleanKeyEntry may erase map entries, which would break
        // iteration over the map.
        std::vector<std::pair<int, signed char>> emptied;
        for (auto const& [key, actions] : FKeyActions)
            for (size_t action = 0; action < actions.size(); ++action)
                emptied.emplace_back(key, static_cast<signed char>(action));
        for (auto const& [key, action] : emptied)
            CleanKeyEntry(key, action);
    }
    // Removals are applied before additions, so a listener removed and re-added in one dispatch
    // ends in its list once.
    FlushList(FMouseButtonListeners, FPendingMouseButtonListeners, FPendingMouseButtonLayers);
    FlushList(FCursorMoveListeners, FPendingCursorMoveListeners, FPendingCursorMoveLayers);
    FlushList(FScrollListeners, FPendingScrollListeners, FPendingScrollLayers);

    // Applied after the cleaning above, so a binding removed and re-added during one dispatch
    // stays bound.
    std::vector<PendingKeyBinding> bindings;
    bindings.swap(FPendingKeyBindings);
    for (PendingKeyBinding const& binding : bindings)
        DoAddKeyInputListener(binding.key, binding.action, binding.listener.Get(), binding.layer);
}
} // namespace Global
