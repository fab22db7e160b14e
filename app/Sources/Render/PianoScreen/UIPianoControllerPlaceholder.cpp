// Placeholder of the piano panel's notices until the panel itself exists:
// no panel is ever attached to the piano yet, so these are never reached.
#include "app/Sources/Render/PianoScreen/UIPianoController.h"

namespace Global
{
namespace UI
{
    void UIPianoController::PlayNote(uint8_t, float, Music::NoteLabel::Type) {}

    void UIPianoController::StopNote(uint8_t) {}

    void UIPianoController::SetSustain(bool) {}
} // namespace UI
} // namespace Global
