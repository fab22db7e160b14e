// Vertical and horizontal lists: containers that stack their items along one
// axis with a fixed spacing and size themselves to them.
//
// Each item sits in an item container of its own that the list creates and
// deletes (held by an observing pointer): the list places and sizes the
// wrapper, the item keeps its own frame properties inside it. Layout follows
// the list order (FContainerList), drawing follows the order of insertion
// (the container's child list). The list never deletes an item; its owner
// removes every item before destroying it. Render thread only.
#pragma once

#include "graphics/Sources/UserInterface/UIContainer.h"

#include <vector>

namespace Global
{
namespace UI
{
    struct ListAxis
    {
        enum Type
        {
            Vertical = 0,
            Horizontal = 1
        };
    };

    // The stacking shared by both lists; parAxis is the axis the items follow.
    template <ListAxis::Type parAxis>
    class UIGenericList : public UIContainer
    {
    public:
        UIGenericList(UIFrameProperties const& properties, unsigned int spacing);
        ~UIGenericList() override;

        // Appends the component as the last item.
        void InsertComponent(UIComponent* component);
        // The component becomes item parIndex (0 to the number of items); the
        // items from parIndex on move one place along.
        void InsertComponent(UIComponent* component, unsigned int parIndex);
        // Removes item parIndex, which must be component: its item container
        // is deleted, the component is detached but not deleted.
        void RemoveComponent(UIComponent* component, unsigned int parIndex);

        UIFrameProperties GetDefaultContainerProperties() const;
        unsigned int GetItemCount() const { return static_cast<unsigned int>(FContainerList.size()); }

    protected:
        void VirtualUpdatePlacement() override;

        unsigned int FSpacing; // UI units between two consecutive items
        std::vector<safeptr<UIContainer>> FContainerList;
    };

    // Stacks its items from top to bottom (item 0 at the top).
    class UIVerticalList : public UIGenericList<ListAxis::Vertical>
    {
    public:
        using UIGenericList<ListAxis::Vertical>::UIGenericList;
    };

    // Stacks its items from left to right (item 0 on the left).
    class UIHorizontalList : public UIGenericList<ListAxis::Horizontal>
    {
    public:
        using UIGenericList<ListAxis::Horizontal>::UIGenericList;
    };

    extern template class UIGenericList<ListAxis::Vertical>;
    extern template class UIGenericList<ListAxis::Horizontal>;
} // namespace UI
} // namespace Global
