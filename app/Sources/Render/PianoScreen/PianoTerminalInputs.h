// The terminal keys of the piano screen, read once per update step while the
// screen is loaded: g, m, p, r and s drive the music manager's player, q asks
// the program to quit (see PianoTerminalKeys.h). One character per step; once
// the standard input has ended the reader stops polling it.
//
// Made and destroyed by the piano screen's update half; Update runs on the
// update thread, inside the update loop's step.
#pragma once

#include "app/Sources/Render/PianoScreen/TerminalKeyReader.h"
#include "graphics/Sources/AUpdater.h"
#include "utility/Sources/SmartPointer.h"

namespace Global
{
namespace Music
{
    class MusicManager;
}

class PianoTerminalInputs : public AUpdatable
{
public:
    // parMusicManager may be null (the piano alone): then only q acts.
    PianoTerminalInputs(AUpdater* parUpdater, Music::MusicManager* parMusicManager);
    ~PianoTerminalInputs() override;

    // True for the key q.
    bool Update() override;

private:
    safeptr<Music::MusicManager> FMusicManager;
    TerminalKeyReader FReader;
};
} // namespace Global
