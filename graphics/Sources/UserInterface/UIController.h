// A per-frame controller registered with the UI manager for its whole life
// (from the start of its construction to the end of its destruction).
// Render thread only; no controller may be made or destroyed from inside
// another's VirtualUpdate.
#pragma once

#include "utility/Sources/Activatable.h"
#include "utility/Sources/SmartPointer.h"

namespace Global
{
namespace UI
{
    class UIManager;

    class UIController : public virtual SmartPointer, public virtual Activatable
    {
    public:
        explicit UIController(UIManager* parUIManager);
        virtual ~UIController();

        // Runs VirtualUpdate while the controller is active.
        void Update();

    protected:
        virtual void VirtualUpdate() = 0;

        safeptr<UIManager> FUIManager;

    private:
        friend class UIManager;
        // The manager died first (reported there): nothing left to leave.
        void ForgetManager();
        bool FManagerGone = false;
    };
} // namespace UI
} // namespace Global
