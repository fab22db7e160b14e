// The terminal keys of the piano screen: g (new piece), m (minor version),
// p (pause or continue), q (quit), r (replay) and s (stop). Upper case and
// every other character do nothing.
//
// Perform is written for any manager and player with the music manager's and
// player's operations, so that tests drive it with stand-ins. Update thread.
#pragma once

#include "utility/Sources/Assert.h"

namespace Global
{
namespace TerminalKey
{
    enum Type
    {
        None = 0,
        NewMusic,
        Minor,
        PlayPause,
        Quit,
        Replay,
        Stop,
    };

    // g is 103: characters below it wrap round and fall outside 0 to 12.
    inline Type ActionOf(int parCharacter)
    {
        unsigned const offset = static_cast<unsigned>(parCharacter) - 103u;
        if (offset > 12u)
            return None;
        switch (offset + 103u)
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
    // manager (the piano alone), or before the player has a piece, only q
    // acts. Every stop releases the pedal.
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
        // The reader starts with the screen's update half, before the load
        // step composes the first piece: a key typed in between finds a
        // player without a piece and does nothing.
        if (!player->HasMusic())
            return false;
        switch (parAction)
        {
        case NewMusic:
            player->StopMusic(false);
            parManager->GenerateMusic();
            break;
        case Minor:
            player->StopMusic(false);
            parManager->MinorMusic();
            break;
        case PlayPause:
            if (player->IsPlaying())
                player->PauseMusic();
            else
                player->ContinueMusic();
            break;
        case Replay:
            player->StopMusic(false);
            player->StartMusic();
            break;
        case Stop:
            player->StopMusic(false);
            break;
        default:
            break;
        }
        return false;
    }
} // namespace TerminalKey
} // namespace Global
