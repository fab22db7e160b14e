// Clavina, the sampled piano.
//   PianoSynchronisationItemToRender: notices to the piano panel
//   Clavina: loading, note on and off, pedal, pause, fade tick, clean-up
#include "app/Sources/Audio/Clavina.h"

#include "app/Sources/Audio/OpenalManager.h"
#include "app/Sources/Music/MusicHelper.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Sources/NewOverload.h"

#include <cstring>

namespace Global
{
namespace
{
    // Nominal length of one update step, whatever the loop's speed factor.
    constexpr uint32_t UpdateStepMicroseconds = 10000;
    // With 10000-microsecond steps, a pass runs on the 7th step (70000) and keeps 3334 as
    // remainder, so passes come about every 6.7 steps.
    constexpr uint32_t FadePassMicroseconds = 66666;
    // Each pass divides the gain by 1.5: from 1.0 it falls below 0.001 on the 18th pass (1/1.5^18
    // is about 0.00068), about 1.2 seconds of nominal time.
    constexpr float FadeDivisor = 1.5f;
    constexpr float SilentGain = 0.001f;

    // OpenAL format of a sample, 0 when the piano cannot play it.
    ALenum FormatOf(AudioHelper::WavDatas const& parDatas)
    {
        // Only 8- and 16-bit mono or stereo qualify; for any other layout LoadKey uploads nothing
        // and the key keeps an empty buffer.
        if (parDatas.BitsPerSample == 8 && parDatas.NumChannels == 1)
            return AL_FORMAT_MONO8;
        if (parDatas.BitsPerSample == 8 && parDatas.NumChannels == 2)
            return AL_FORMAT_STEREO8;
        if (parDatas.BitsPerSample == 16 && parDatas.NumChannels == 1)
            return AL_FORMAT_MONO16;
        if (parDatas.BitsPerSample == 16 && parDatas.NumChannels == 2)
            return AL_FORMAT_STEREO16;
        return 0;
    }
} // namespace

PianoSynchronisationItemToRender::PianoSynchronisationItemToRender(IPianoPanel* parPianoController,
                                                                   PianoAction::Type parAction, uint8_t parNoteId,
                                                                   float parVolume, Music::NoteLabel::Type parNoteLabel)
    : FPianoController(parPianoController)
    , FAction(parAction)
    , FNoteId(parNoteId)
    , FVolume(parVolume)
    , FNoteLabel(parNoteLabel)
    , FSustain(false)
{
    // Only a warning: the item is built anyway and VirtualExecute runs whatever action it was
    // given.
    ASSERT_WARNING(parAction != PianoAction::Sustain);
}

PianoSynchronisationItemToRender::PianoSynchronisationItemToRender(IPianoPanel* parPianoController,
                                                                   PianoAction::Type parAction, bool parSustain)
    : FPianoController(parPianoController)
    , FAction(parAction)
    , FNoteId(0)
    , FVolume(0.f)
    , FNoteLabel(static_cast<Music::NoteLabel::Type>(0))
    , FSustain(parSustain)
{
    ASSERT_WARNING(parAction == PianoAction::Sustain);
}

PianoSynchronisationItemToRender::~PianoSynchronisationItemToRender()
{
    FPianoController = nullptr;
}

void PianoSynchronisationItemToRender::VirtualExecute()
{
    // Runs on the render thread and forwards the stored action to the panel.
    switch (FAction)
    {
    case PianoAction::PlayNote:
        if (ASSERT_FATAL(FPianoController != nullptr))
            FPianoController->PlayNote(FNoteId, FVolume, FNoteLabel);
        break;
    case PianoAction::StopNote:
        if (ASSERT_FATAL(FPianoController != nullptr))
            FPianoController->StopNote(FNoteId);
        break;
    case PianoAction::Sustain:
        if (ASSERT_FATAL(FPianoController != nullptr))
            FPianoController->SetSustain(FSustain);
        break;
    default:
        ASSERT_WARNING(false);
        break;
    }
}

Clavina::Clavina(AUpdater* parUpdater)
    : AUpdatable(parUpdater)
    , FSourcesManager(nullptr)
    , FBuffers{}
    , FSustain(false)
    , FFadeClock(0)
    , FPianoController(nullptr)
{
}

Clavina::~Clavina()
{
    FPianoController = nullptr;
}

void Clavina::Init(std::string const& parFolder)
{
    // Zero names stay zero when OpenAL makes none (no device): buffer 0 is
    // OpenAL's empty buffer, so such a key plays nothing.
    memset(FBuffers, 0, sizeof(FBuffers));
    // Buffer names come one per key, indexed by note id.
    alGenBuffers(NbKeys, FBuffers);
    AL_CHECK_ERROR();

    // One record for all keys: a failed load's dump shows what it reached.
    AudioHelper::WavDatas datas;
    // Zeroing terminates the tag strings and nulls Data, so a key that fails before any field is
    // read still dumps cleanly.
    memset(&datas, 0, sizeof(datas));
    // A key that fails to load is reported and skipped; the other keys still load.
    for (unsigned id = 0; id < NbKeys; ++id)
    {
        LoadKey(static_cast<uint8_t>(id), parFolder, datas);
        AL_CHECK_ERROR();
    }

    // One source per key. When all 88 are busy, PlayNote plays nothing but still posts its notice.
    FSourcesManager = TRACKED_NEW AudioSourcesManager(NbKeys);
    FFadeClock = 0;
}

void Clavina::LoadKey(uint8_t parNoteId, std::string const& parFolder, AudioHelper::WavDatas& parDatas)
{
    // The file name is the note's name, below the resource path and parFolder.
    std::string const path = gGlobalPath + "/" + parFolder + "/" + Music::NoteIdToString(parNoteId) + ".wav";
    if (AudioHelper::LoadWAVFile(path, parDatas) != 0)
    {
        // LoadWAVFile sets no Data before its data read, and this function nulls Data after each
        // key, so the shared record never holds a stale array here.
        ASSERT_ERROR(false, "Error with file: ", path, "\n", AudioHelper::WavDatasForDebug(parDatas));
        return;
    }

    ALenum const format = FormatOf(parDatas);
    // A zero sample rate is refused along with unsupported layouts.
    if (format == 0 || parDatas.SampleRate == 0)
    {
        ASSERT_ERROR(false, "Wrong wav format.");
    }
    else
    {
        // Whole frames only: OpenAL refuses a size that splits a frame.
        uint32_t const frameSize = parDatas.NumChannels * parDatas.BitsPerSample / 8;
        // A 1003-byte stereo 16-bit chunk (frame size 4) uploads 1003 - 3 = 1000 bytes.
        uint32_t const size = parDatas.SubChunk2Size - parDatas.SubChunk2Size % frameSize;
        alBufferData(FBuffers[parNoteId], format, parDatas.Data, static_cast<ALsizei>(size),
                     static_cast<ALsizei>(parDatas.SampleRate));
    }
    // alBufferData copies the samples into the buffer, so the file bytes can be released right
    // after it.
    TrackedDeleteArray(parDatas.Data);
    parDatas.Data = nullptr;
}

void Clavina::PlayNote(uint8_t parNoteId, float parVolume, Music::NoteLabel::Type parNoteLabel)
{
    std::lock_guard<std::mutex> lock(FMutex);
    if (!ASSERT_FATAL(parNoteId < 88))
        return;
    AL_CHECK_ERROR();

    // Without a pool (before Init or after CleanUp) or with no free source, no sound is made.
    if (FSourcesManager != nullptr && FSourcesManager->HasAvailableSource())
    {
        uint32_t const source = FSourcesManager->GetAvailableSource();
        alSourcei(source, AL_BUFFER, static_cast<ALint>(FBuffers[parNoteId]));
        alSourcef(source, AL_GAIN, parVolume);
        alSourcePlay(source);
        AL_CHECK_ERROR();

        // Struck again while held: the old sound rings on beside the new one.
        auto const held = FHeldNotes.find(parNoteId);
        // The old source goes to the sustained or fading set, so the earlier strike keeps ringing
        // or fades out instead of being cut.
        if (held != FHeldNotes.end())
        {
            ReleaseSource(held->second);
            FHeldNotes.erase(held);
        }
        FHeldNotes[parNoteId] = source;
    }

    // The item is not kept: constructing it is what posts it.
    if (FPianoController != nullptr)
        TRACKED_NEW PianoSynchronisationItemToRender(FPianoController, PianoAction::PlayNote, parNoteId, parVolume,
                                                     parNoteLabel);
}

void Clavina::StopNote(uint8_t parNoteId)
{
    std::lock_guard<std::mutex> lock(FMutex);
    if (!ASSERT_FATAL(parNoteId < 88))
        return;

    if (FPianoController != nullptr)
        TRACKED_NEW PianoSynchronisationItemToRender(FPianoController, PianoAction::StopNote, parNoteId, 0.f,
                                                     static_cast<Music::NoteLabel::Type>(0));

    // No OpenAL call: the note sounds on until the fade tick deals with it.
    auto const held = FHeldNotes.find(parNoteId);
    // A note that never got a source, for example because the pool was empty, has nothing to
    // release.
    if (held != FHeldNotes.end())
    {
        ReleaseSource(held->second);
        FHeldNotes.erase(held);
    }
}

void Clavina::ReleaseSource(uint32_t parSource)
{
    if (FSustain)
        FSustainedSources.insert(parSource);
    else
        FFadingSources.insert(parSource);
}

void Clavina::SetSustain(bool parSustain)
{
    // A repeated pedal state returns early, so it posts no duplicate notice.
    if (parSustain == FSustain)
        return;
    FSustain = parSustain;

    // Pedal down changes nothing for sources already fading; pedal up starts every sustained
    // source fading on the next pass.
    if (!parSustain)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FFadingSources.insert(FSustainedSources.begin(), FSustainedSources.end());
        FSustainedSources.clear();
    }

    if (FPianoController != nullptr)
        TRACKED_NEW PianoSynchronisationItemToRender(FPianoController, PianoAction::Sustain, parSustain);
}

void Clavina::PauseNote(uint8_t parNoteId)
{
    if (!ASSERT_FATAL(parNoteId < 88))
        return;
    auto const held = FHeldNotes.find(parNoteId);
    if (held != FHeldNotes.end())
    {
        // Only held notes can be paused; released sources in the fade sets are out of reach here.
        alSourcePause(held->second);
        AL_CHECK_ERROR();
    }
}

void Clavina::ContinueNote(uint8_t parNoteId)
{
    if (!ASSERT_FATAL(parNoteId < 88))
        return;
    auto const held = FHeldNotes.find(parNoteId);
    if (held != FHeldNotes.end())
    {
        // Playing a paused source resumes it where it stopped.
        alSourcePlay(held->second);
        AL_CHECK_ERROR();
    }
}

bool Clavina::Update()
{
    FFadeClock += UpdateStepMicroseconds;
    if (FFadeClock < FadePassMicroseconds)
        return false;
    // Subtracting keeps the remainder, so the pass rate does not drift.
    FFadeClock -= FadePassMicroseconds;

    // FFadeClock is touched only on the update thread, so only the pass itself takes the lock.
    std::lock_guard<std::mutex> lock(FMutex);
    FadeSources();
    return false;
}

void Clavina::FadeSources()
{
    // Under the pedal a note rings at its volume until its sample ends.
    for (auto it = FSustainedSources.begin(); it != FSustainedSources.end();)
    {
        // Starting at AL_STOPPED means a query that writes nothing leaves the source counted as
        // finished, so it is returned to the pool.
        ALint state = AL_STOPPED;
        alGetSourcei(*it, AL_SOURCE_STATE, &state);
        AL_CHECK_ERROR();
        if (state == AL_STOPPED)
        {
            FSourcesManager->FreeSource(*it);
            // erase returns the next element, so removing an element does not break the loop.
            it = FSustainedSources.erase(it);
        }
        else
            ++it;
    }

    for (auto it = FFadingSources.begin(); it != FFadingSources.end();)
    {
        ALint state = AL_STOPPED;
        alGetSourcei(*it, AL_SOURCE_STATE, &state);
        AL_CHECK_ERROR();
        // A sample that ends on its own is freed without touching its gain.
        bool done = state == AL_STOPPED;
        if (!done)
        {
            ALfloat gain = 0.f;
            alGetSourcef(*it, AL_GAIN, &gain);
            // The gain is read back each pass, so the fade is relative to the note's own volume: a
            // note at 0.5 falls below 0.001 on the 16th pass.
            gain /= FadeDivisor;
            if (gain < SilentGain)
            {
                // The source is stopped before the pool gets it back, so it is never lent out
                // while still sounding.
                alSourceStop(*it);
                AL_CHECK_ERROR();
                done = true;
            }
            else
            {
                alSourcef(*it, AL_GAIN, gain);
                AL_CHECK_ERROR();
            }
        }
        if (done)
        {
            FSourcesManager->FreeSource(*it);
            it = FFadingSources.erase(it);
        }
        else
            ++it;
    }
}

void Clavina::CleanUp()
{
    auto returnAll = [this](std::unordered_set<uint32_t>& parSources) {
        for (uint32_t const source : parSources)
        {
            // Each source is stopped before it is returned, whether it was fading or sustained.
            alSourceStop(source);
            if (FSourcesManager != nullptr)
                FSourcesManager->FreeSource(source);
        }
        parSources.clear();
    };
    returnAll(FFadingSources);
    returnAll(FSustainedSources);
    // Held notes are returned too, leaving no busy source when the pool's destructor checks for
    // them.
    for (auto const& [noteId, source] : FHeldNotes)
    {
        alSourceStop(source);
        if (FSourcesManager != nullptr)
            FSourcesManager->FreeSource(source);
    }
    FHeldNotes.clear();

    // Releasing the pool deletes its sources before the buffers below, since a buffer still
    // attached to a source cannot be deleted.
    FSourcesManager = nullptr;

    if (alcGetCurrentContext() != nullptr)
        alDeleteBuffers(NbKeys, FBuffers);
    AL_CHECK_ERROR();
    // The zeroed names make any later binding use the empty buffer 0.
    memset(FBuffers, 0, sizeof(FBuffers));
}

void Clavina::SetPianoController(IPianoPanel* parPianoController)
{
    // No lock: the class comment limits this call to moments when the update thread is held off.
    FPianoController = parPianoController;
}
} // namespace Global
