// Root of the user interface: a fixed stack of layer containers over one
// main box (background layers first, then foreground layers, one
// numbering), the registered controllers, and the hint manager.
// Render thread only.
#pragma once

#include "graphics/Sources/BoundingBox.h"
#include "graphics/Sources/UserInterface/UIContainer.h"
#include "graphics/Sources/UserInterface/UIController.h"
#include "utility/Sources/SmartPointer.h"

#include <vector>

namespace Global
{
namespace UI
{
    class UIHintManager;

    class UIManager : public virtual SmartPointer
    {
    public:
        UIManager();
        ~UIManager();

        void Init(unsigned int parBgLayers, unsigned int parFgLayers, BoundingBox const& box);
        unsigned int GetNbLayers() const { return FBgLayers + FFgLayers; }
        unsigned int GetBgLayers() const { return FBgLayers; }
        unsigned int GetFgLayers() const { return FFgLayers; }
        BoundingBox const& GetMainBox() const { return FMainBox; }

        void AddComponent(unsigned int parLayer, UIComponent* component);
        void RemoveComponent(unsigned int parLayer, UIComponent* component);

        void DrawBackground();
        void DrawForeground();
        void UpdateControllers();
        // After a change of gPixelRatio: every component is placed again.
        void InvalidateMainBoxes();

        // The hint manager, a controller the UI manager owns, with its cursor
        // listener on input layer n. A second one replaces the first.
        void InitHintManager(unsigned int n);
        void DeleteHintManager();
        // Null before InitHintManager and after DeleteHintManager.
        UIHintManager* GetHintManager() const { return FHintManager.Get(); }

        void AddController_AssertNotContained(UIController* parController);
        void RemoveController_AssertContained(UIController* parController);

    private:
        void DrawLayers(unsigned int parFirst, unsigned int parEnd);

        BoundingBox FMainBox;
        unsigned int FBgLayers;
        unsigned int FFgLayers;
        std::vector<safeptr<UIContainer>> FContainerList;
        std::vector<safeptr<UIController>> FControllerList;
        scopedptr<UIHintManager> FHintManager;
    };
} // namespace UI
} // namespace Global
