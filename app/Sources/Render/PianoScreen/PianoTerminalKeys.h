// The terminal keys of the piano screen: g (new piece), m (minor version),
// p (pause or continue), q (quit), r (replay) and s (stop). Upper case and
// every other character do nothing. The five player keys are the player
// commands of the transport row and carry them out the same way.
//
// Perform is written for any manager and player with the music manager's and
// player's operations, so that tests drive it with stand-ins. Update thread.
#pragma once

#include "app/Sources/Music/MusicCommands.h"
#include "utility/Sources/Assert.h"

#include <type_traits>

namespace Global
{
namespace TerminalKey
{
    // A key's action: a player command, or one of the two that only the
    // terminal has.
    enum Type : int32_t
    {
        PlayPause = Music::MusicInputAction::PlayPause,
        Stop = Music::MusicInputAction::Stop,
        Replay = Music::MusicInputAction::Replay,
        NewMusic = Music::MusicInputAction::NewMusic,
        Minor = Music::MusicInputAction::Minor,
        None = -1,
        Quit = -2,
    };

    inline Type ActionOf(int parCharacter)
    {
        switch (parCharacter)
        {
        case 'g':
            return NewMusic;
        case 'm':
            return Minor;
        case 'p':
            return PlayPause;
        case 'q':
            return Quit;
        case 'r':
            return Replay;
        case 's':
            return Stop;
        default:
            return None;
        }
    }

    // Carries out a key's action; true asks the program to quit. Without a
    // manager (the piano alone) only q acts.
    // The reader starts with the screen's update half, before the load step
    // composes the first piece: a key typed in between finds a player without
    // a piece and does nothing, as a command would.
    template <class Manager>
    bool Perform(Type parAction, Manager* parManager)
    {
        if (parAction == Quit)
            return true;
        if (parAction == None || parManager == nullptr)
            return false;
        auto* const player = parManager->GetMusicPlayer();
        if (!ASSERT_FATAL(player != nullptr))
            return false;
        using Player = std::remove_pointer_t<decltype(player)>;
        Music::MusicCommandRunner<Manager, Player>(parManager, player)
            .Run(static_cast<Music::MusicInputAction::Type>(parAction));
        return false;
    }
} // namespace TerminalKey
} // namespace Global
