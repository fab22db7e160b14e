// The music manager of the piano screen: owns the two generators that
// compose a piece, the player that performs it, the M-key listener and the
// item that carries the piece's description to the "Music Infos" box. As an
// updatable of the update loop it steps the player once per step.
#pragma once

#include "app/Sources/Music/IMusicPanel.h"
#include "app/Sources/Music/MusicCommands.h"
#include "app/Sources/Music/MusicGenerator.h"
#include "app/Sources/Music/MusicNotices.h"
#include "app/Sources/Music/MusicPlayer.h"
#include "app/Sources/Music/PatternGenerator.h"
#include "graphics/Sources/AUpdater.h"
#include "utility/Sources/SmartPointer.h"

#include <string>

namespace Global
{
class Clavina; // the piano instrument (Audio/Clavina.h)

namespace Music
{
    // Threads: construction, Init, Update, the commands and the deletion on
    // the update thread; SetMusicController and Terminate on the thread of
    // the piano screen's load or unload step; GenerateMusic on the thread of
    // the load step for the first piece, on the update thread afterwards.
    // GetMusicPlayer is read on the render thread too: the player changes
    // only in Init and Terminate.
    class MusicManager : public AUpdatable
    {
    public:
        explicit MusicManager(AUpdater* parUpdater);
        ~MusicManager() override;

        // parAlgorithm: 0 Random, 1 PatternRepeat. Before Init.
        void SetAlgoType(unsigned char parAlgorithm, std::wstring const& parSeed);
        // Creates the generators, the player bound to parPiano and the M-key
        // listener. From the update thread the key binding waits for the
        // render thread: call it from no work that the render thread waits for.
        void Init(Clavina* parPiano);
        // Null clears the panel.
        void SetMusicController(IMusicPanel* parMusicController);
        // Composes a new piece, prints the two timings and starts it.
        void GenerateMusic();
        // The minor variant of the current piece, started like a new one.
        void MinorMusic();
        // Steps the player; never asks to quit.
        bool Update() override;
        // Null before Init and after Terminate.
        MusicPlayer* GetMusicPlayer() const { return FMusicPlayer.Get(); }
        // Releases the listener, the player and the generators.
        void Terminate();

    private:
        // What GenerateMusic and MinorMusic share; parMinor picks the step
        // that changes the structure.
        void Compose(bool parMinor);

        unsigned char FAlgoType;
        std::wstring FSeed;
        scopedptr<PatternGenerator> FPatternGenerator;
        scopedptr<MusicGenerator> FMusicGenerator;
        scopedptr<MusicPlayer> FMusicPlayer;
        scopedptr<MusicInputListener> FMusicInputListener;
        // Present exactly while a panel is set.
        scopedptr<MusicInfoSynchronisationItem> FMusicInfosSynchroItem;
    };
} // namespace Music
} // namespace Global
