/*
 * Keeps the UI's layer containers, its controllers and its hint manager, and drives them each
 * frame. Init builds every layer over the main box; components go into a layer by index, and the
 * draw calls walk layers in index order, so later layers cover earlier ones. Controllers join and
 * leave through the Add/Remove pair, which keep each controller listed once, and UpdateControllers
 * runs them in registration order. Teardown goes hint manager, then layers, then any leftover
 * controllers.
 */
#include "graphics/Sources/UserInterface/UIManager.h"

#include "graphics/Sources/UserInterface/UIHintManager.h"

#include "utility/Sources/Assert.h"
#include "utility/Sources/NewOverload.h"

#include <algorithm>

namespace Global
{
namespace UI
{
    // Zero layer counts mark a manager not yet initialised; Init asserts on them.
    UIManager::UIManager()
        : FBgLayers(0)
        , FFgLayers(0)
    {
    }

    UIManager::~UIManager()
    {
        ASSERT_ERROR(FHintManager == nullptr);
        // The hint manager's box lives in a layer: it goes first.
        FHintManager = nullptr;
        for (safeptr<UIContainer>& layer : FContainerList)
        {
            // The list entry is cleared before the temporary scopedptr deletes the layer, so the
            // list never points at a container being destroyed.
            scopedptr<UIContainer> owner(layer.Get());
            layer = nullptr;
            owner = nullptr;
        }
        FContainerList.clear();
        ASSERT_ERROR(FControllerList.empty());
        // Controllers left behind must not reach back into a dead manager.
        std::vector<safeptr<UIController>> controllers;
        // Swapping first leaves FControllerList empty while each leftover controller is told to
        // forget the manager.
        controllers.swap(FControllerList);
        for (safeptr<UIController>& controller : controllers)
            controller->ForgetManager();
    }

    void UIManager::Init(unsigned int parBgLayers, unsigned int parFgLayers, BoundingBox const& box)
    {
        ASSERT_ERROR(FBgLayers == 0);
        ASSERT_ERROR(FFgLayers == 0);
        ASSERT_ERROR(FContainerList.empty());
        ASSERT_ERROR(parBgLayers != 0 || parFgLayers != 0);
        // A second Init keeps the layers already made (components may be in them).
        if (!FContainerList.empty())
            return;
        FBgLayers = parBgLayers;
        FFgLayers = parFgLayers;
        FContainerList.reserve(parBgLayers + parFgLayers);
        FMainBox = box;
        UIFrameProperties layer;
        layer.FAbsolutePosition = box.GetPosition();
        layer.FAbsoluteSize = box.GetSize();
        // Every layer starts as a container covering the whole main box; for example, Init(2, 3,
        // box) makes five layers: 0 and 1 are background, and 2 to 4 are foreground.
        for (unsigned int i = 0; i < parBgLayers + parFgLayers; ++i)
            FContainerList.push_back(safeptr<UIContainer>(TRACKED_NEW UIContainer(layer)));
    }

    void UIManager::AddComponent(unsigned int parLayer, UIComponent* component)
    {
        // An out-of-range layer reports an error, and the component is not added.
        if (!ASSERT_ERROR(parLayer < FBgLayers + FFgLayers) || !ASSERT_ERROR(parLayer < FContainerList.size()))
            return;
        FContainerList[parLayer]->AddComponent_AssertNotContained(component);
    }

    void UIManager::RemoveComponent(unsigned int parLayer, UIComponent* component)
    {
        if (!ASSERT_ERROR(parLayer < FBgLayers + FFgLayers) || !ASSERT_ERROR(parLayer < FContainerList.size()))
            return;
        FContainerList[parLayer]->RemoveComponent_AssertContained(component);
    }

    void UIManager::DrawLayers(unsigned int parFirst, unsigned int parEnd)
    {
        // The context points at FMainBox, a member, so it stays valid for the whole draw.
        UIRenderContext const context{&FMainBox};
        for (unsigned int i = parFirst; i < parEnd && i < FContainerList.size(); ++i)
            FContainerList[i]->OnDraw(context);
    }

    void UIManager::DrawBackground()
    {
        DrawLayers(0, FBgLayers);
    }

    void UIManager::DrawForeground()
    {
        DrawLayers(FBgLayers, FBgLayers + FFgLayers);
    }

    void UIManager::UpdateControllers()
    {
        // Indexing and re-reading size() on each pass lets a controller registered during an
        // Update be updated in the same pass, where an iterator would be invalidated by the
        // push_back.
        for (size_t i = 0; i < FControllerList.size(); ++i)
            FControllerList[i]->Update();
    }

    void UIManager::InvalidateMainBoxes()
    {
        for (safeptr<UIContainer>& layer : FContainerList)
            layer->InvalidatePlacement();
    }

    void UIManager::InitHintManager(unsigned int n)
    {
        ASSERT_ERROR(FHintManager == nullptr);
        // The new manager registers as a controller before the old one is
        // deleted and leaves the list.
        FHintManager = TRACKED_NEW UIHintManager(this, n);
    }

    void UIManager::DeleteHintManager()
    {
        if (!ASSERT_ERROR(FHintManager != nullptr))
            return;
        // Resetting the scopedptr deletes the hint manager; called with none, it reports an error
        // and changes nothing.
        FHintManager = nullptr;
    }

    void UIManager::AddController_AssertNotContained(UIController* parController)
    {
        auto const found =
            std::find_if(FControllerList.begin(), FControllerList.end(),
                         [parController](safeptr<UIController> const& entry) { return entry.Get() == parController; });
        // Registered once: a second entry would outlive the controller, whose
        // destructor removes only the first.
        if (found != FControllerList.end())
        {
            ASSERT_ERROR(false);
            return;
        }
        FControllerList.push_back(safeptr<UIController>(parController));
    }

    void UIManager::RemoveController_AssertContained(UIController* parController)
    {
        auto const found =
            std::find_if(FControllerList.begin(), FControllerList.end(),
                         [parController](safeptr<UIController> const& entry) { return entry.Get() == parController; });
        if (found == FControllerList.end())
        {
            ASSERT_ERROR(false);
            return;
        }
        // Only the first matching entry is erased; an unregistered controller reports an error.
        FControllerList.erase(found);
    }
} // namespace UI
} // namespace Global
