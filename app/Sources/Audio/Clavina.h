// Clavina, the sampled 88-key piano: one OpenAL buffer per key, notes played
// on sources lent by a pool, a sustain pedal and a release fade, and notices
// of every note and pedal change to the piano panel on the render thread.
#pragma once

#include "app/Sources/Audio/AudioHelper.h"
#include "app/Sources/Audio/AudioSourcesManager.h"
#include "app/Sources/Audio/IPianoPanel.h"
#include "app/Sources/Music/Music.h"
#include "graphics/Sources/AUpdater.h"
#include "utility/Sources/SmartPointer.h"
#include "utility/Sources/Thread/SynchronisationItem.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace Global
{
namespace PianoAction
{
    enum Type : int32_t
    {
        PlayNote = 0,
        StopNote = 1,
        Sustain = 2,
    };
} // namespace PianoAction

// A note or pedal notice for the piano panel; posting it is constructing it.
class PianoSynchronisationItemToRender : public ISynchronisationItemToRender
{
public:
    // Note notice (PlayNote or StopNote).
    PianoSynchronisationItemToRender(IPianoPanel* parPianoController, PianoAction::Type parAction, uint8_t parNoteId,
                                     float parVolume, Music::NoteLabel::Type parNoteLabel);
    // Pedal notice (Sustain).
    PianoSynchronisationItemToRender(IPianoPanel* parPianoController, PianoAction::Type parAction, bool parSustain);
    virtual ~PianoSynchronisationItemToRender();

    void VirtualExecute() override;

private:
    safeptr<IPianoPanel> FPianoController;
    PianoAction::Type FAction;
    uint8_t FNoteId;
    float FVolume;
    Music::NoteLabel::Type FNoteLabel;
    bool FSustain;
};

// Threads: construction and Init on the main thread before the update thread
// starts; the note operations, the pedal and Update on the update thread;
// CleanUp and destruction on the main thread after the update thread ended.
// The piano screen's on-load step (SetPianoController) and on-unload step
// (SetPianoController, StopNote, SetSustain) may run on the render thread:
// the screen loader then holds the update loop's mutex around them, so they
// never overlap a step of the update thread.
// Key ids run from 0 (A1) to 87 (C9).
class Clavina : public AUpdatable
{
public:
    static constexpr unsigned NbKeys = 88;

    explicit Clavina(AUpdater* parUpdater);
    virtual ~Clavina();

    // The fade tick: one call per update step, a fade pass every 66666
    // microseconds of nominal step time. Never asks to quit.
    bool Update() override;

    // Loads the 88 samples from parFolder below the resource path and
    // creates the pool of sources. Needs the OpenAL context (or none at all:
    // then the piano stays silent).
    void Init(std::string const& parFolder);
    // Stops and returns every source, deletes the pool and the buffers.
    void CleanUp();

    // parVolume is the source's gain, 0 to 1.
    void PlayNote(uint8_t parNoteId, float parVolume, Music::NoteLabel::Type parNoteLabel);
    void StopNote(uint8_t parNoteId);
    void SetSustain(bool parSustain);
    void PauseNote(uint8_t parNoteId);
    void ContinueNote(uint8_t parNoteId);

    // Null detaches the panel: no notices are posted then.
    void SetPianoController(IPianoPanel* parPianoController);

private:
    void LoadKey(uint8_t parNoteId, std::string const& parFolder, AudioHelper::WavDatas& parDatas);
    // Moves the source of a note that is let go to the sustained set (pedal
    // down) or the fading set. Caller holds FMutex.
    void ReleaseSource(uint32_t parSource);
    // One fade pass. Caller holds FMutex.
    void FadeSources();

    scopedptr<AudioSourcesManager> FSourcesManager;
    uint32_t FBuffers[NbKeys];
    // FMutex guards the three containers below: each busy source of the pool
    // is in exactly one of them. Who takes it:
    //   - PlayNote and StopNote, for the whole call (notice included);
    //   - SetSustain, only while the sustained sources move to the fading
    //     set; FSustain is compared and stored before, the notice posted after;
    //   - Update, for the fade pass (FFadeClock is the update thread's alone).
    // Who does not, and why that is safe:
    //   - PauseNote and ContinueNote only look up FHeldNotes and pause or
    //     resume that source. The player calls them on the update thread,
    //     which makes every change to FHeldNotes but two: StopNote in the
    //     on-unload step above, while that thread is held off, and CleanUp,
    //     after it has ended. So no change can overlap the lookup.
    //   - FSustain, read by ReleaseSource under FMutex, is written by
    //     SetSustain outside it: both on the update thread, or in the
    //     on-unload step while that thread is held off.
    //   - FPianoController is set by SetPianoController in the on-load and
    //     on-unload steps only, while the update thread is held off.
    //   - CleanUp, after the update thread has ended.
    // Lock order: the update loop's mutex, then FMutex, then the lock the
    // render queue takes to accept an item (so a notice may be posted here).
    std::unordered_map<uint8_t, uint32_t> FHeldNotes; // note id -> its source
    std::unordered_set<uint32_t> FSustainedSources;   // released, ringing under the pedal
    std::unordered_set<uint32_t> FFadingSources;      // released, gain lowered by each pass
    bool FSustain;
    uint32_t FFadeClock; // microseconds of update steps since the last fade pass
    std::mutex FMutex;
    safeptr<IPianoPanel> FPianoController;
};
} // namespace Global
