// Stand-in for the piano panel's three operations that the piano calls:
// records each call for the tests to compare.
#include "ClavinaFixture.h"

#include <sstream>

namespace AudioTest
{
std::vector<std::string>& PanelCalls()
{
    static std::vector<std::string> calls;
    return calls;
}
} // namespace AudioTest

namespace Global::UI
{
void UIPianoController::PlayNote(uint8_t parNoteId, float parVolume, Music::NoteLabel::Type parNoteLabel)
{
    std::ostringstream call;
    call << "play " << int(parNoteId) << " " << parVolume << " " << int(parNoteLabel);
    AudioTest::PanelCalls().push_back(call.str());
}

void UIPianoController::StopNote(uint8_t parNoteId)
{
    AudioTest::PanelCalls().push_back("stop " + std::to_string(parNoteId));
}

void UIPianoController::SetSustain(bool parSustain)
{
    AudioTest::PanelCalls().push_back("sustain " + std::to_string(parSustain));
}
} // namespace Global::UI
