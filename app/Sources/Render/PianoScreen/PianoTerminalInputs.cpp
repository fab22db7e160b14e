// Terminal keys on the update thread.
#include "app/Sources/Render/PianoScreen/PianoTerminalInputs.h"

#include "app/Sources/Music/MusicManager.h"
#include "app/Sources/Music/MusicPlayer.h"
#include "app/Sources/Render/PianoScreen/PianoTerminalKeys.h"

namespace Global
{
PianoTerminalInputs::PianoTerminalInputs(AUpdater* parUpdater, Music::MusicManager* parMusicManager)
    : AUpdatable(parUpdater)
    , FMusicManager(parMusicManager)
{
}

PianoTerminalInputs::~PianoTerminalInputs()
{
    FMusicManager = nullptr;
}

bool PianoTerminalInputs::Update()
{
    // Reads at most one character per step. Any key other than q returns false, like no key, so
    // the result only tells the loop to quit.
    int const key = FReader.ReadKey();
    if (key == TerminalKeyReader::NoKey)
        return false;
    return TerminalKey::Perform(TerminalKey::ActionOf(key), FMusicManager.Get());
}
} // namespace Global
