// Stand-in for the piano panel that the piano reports to: records each call
// for the tests to compare.
#include "ClavinaFixture.h"

#include <sstream>

namespace AudioTest
{
std::vector<std::string>& PanelCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

void PianoPanelRecorder::PlayNote(uint8_t parNoteId, float parVolume, Global::Music::NoteLabel::Type parNoteLabel)
{
    std::ostringstream call;
    call << "play " << int(parNoteId) << " " << parVolume << " " << int(parNoteLabel);
    PanelCalls().push_back(call.str());
}

void PianoPanelRecorder::StopNote(uint8_t parNoteId)
{
    PanelCalls().push_back("stop " + std::to_string(parNoteId));
}

void PianoPanelRecorder::SetSustain(bool parSustain)
{
    PanelCalls().push_back("sustain " + std::to_string(parSustain));
}
} // namespace AudioTest
