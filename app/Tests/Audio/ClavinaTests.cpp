// The piano on OpenAL Soft's null backend: which sources sound, at what
// gain, when they are handed back, and what the piano panel is told.
#include "ClavinaFixture.h"

#include "app/Sources/Music/MusicHelper.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h> // for getpid

using namespace Global;
using AudioTest::ClavinaTest;
using AudioTest::Report;
using AudioTest::ReportsOf;

namespace
{
// Every note in these tests is played with this label; it shows as the trailing 1 of each recorded
// play call.
Music::NoteLabel::Type const Melody = Music::NoteLabel::Melody;

// Every source of the context (OpenAL Soft names them from 1 up).
std::vector<ALuint> AllSources()
{
    // Probes names 1 to 1023 for live sources, which leaves room well above the 88 keys.
    std::vector<ALuint> sources;
    for (ALuint name = 1; name < 1024; ++name)
    {
        if (alIsSource(name) == AL_TRUE)
            sources.push_back(name);
    }
    return sources;
}

ALint State(ALuint parSource)
{
    // Starts at 0, which is no source state, so a failed query matches neither playing nor
    // stopped.
    ALint state = 0;
    alGetSourcei(parSource, AL_SOURCE_STATE, &state);
    return state;
}

float Gain(ALuint parSource)
{
    // A gain of -1 cannot be real, so a failed query fails any comparison with an expected gain.
    ALfloat gain = -1.f;
    alGetSourcef(parSource, AL_GAIN, &gain);
    return gain;
}

std::set<ALuint> Sounding()
{
    std::set<ALuint> sounding;
    for (ALuint source : AllSources())
    {
        // Paused sources count as sounding, so a paused note is not mistaken for a free one.
        if (State(source) == AL_PLAYING || State(source) == AL_PAUSED)
            sounding.insert(source);
    }
    return sounding;
}

class PianoTest : public ClavinaTest
{
protected:
    void SetUp() override
    {
        ClavinaTest::SetUp();
        MakeClavina();
        DrainNotices();
    }

    // Plays a note; returns the source that started sounding, 0 for none.
    ALuint Play(uint8_t parKey, float parVolume = 1.f)
    {
        // The new source is found by difference with what sounded before the call; more than one
        // would mean a stray source had started.
        std::set<ALuint> const before = Sounding();
        FClavina->PlayNote(parKey, parVolume, Melody);
        std::vector<ALuint> started;
        for (ALuint source : Sounding())
        {
            if (before.count(source) == 0)
                started.push_back(source);
        }
        EXPECT_LE(started.size(), 1u);
        return started.empty() ? 0 : started.front();
    }

    // Steps the fade tick until its parPass-th pass since Init has run.
    // Passes fall every 66666 microseconds of 10000-microsecond steps.
    void RunToPass(int parPass)
    {
        // The step is the ceiling of parPass * 6.6666 steps. For pass 1, (66666 + 9999) / 10000 =
        // 7; for pass 2, 143331 / 10000 = 14; for pass 3, 20.
        int const step = static_cast<int>((parPass * 66666LL + 9999) / 10000);
        while (FSteps < step)
        {
            // Every step is expected to return false while the piano is loaded.
            EXPECT_FALSE(FClavina->Update());
            ++FSteps;
        }
    }

    int FSteps = 0;
};

TEST_F(PianoTest, NoteSoundsAtItsVolumeUntilReleasedThenFadesOut)
{
    std::vector<Report> reports = ReportsOf([&] {
        ALuint const source = Play(48, 1.f);
        ASSERT_NE(source, 0u);
        EXPECT_EQ(Gain(source), 1.f);
        ALint buffer = 0;
        alGetSourcei(source, AL_BUFFER, &buffer);
        EXPECT_NE(buffer, 0);

        // Held: the fade passes leave it alone.
        RunToPass(3);
        EXPECT_EQ(State(source), AL_PLAYING);
        EXPECT_EQ(Gain(source), 1.f);

        // Released at volume 1: 17 passes leave it sounding, the 18th frees it.
        FClavina->StopNote(48);
        EXPECT_EQ(State(source), AL_PLAYING);
        float expected = 1.f;
        for (int pass = 1; pass <= 17; ++pass)
        {
            RunToPass(3 + pass);
            expected /= 1.5f;
            ASSERT_EQ(State(source), AL_PLAYING) << "pass " << pass;
            EXPECT_FLOAT_EQ(Gain(source), expected) << "pass " << pass;
        }
        RunToPass(3 + 18);
        EXPECT_EQ(State(source), AL_STOPPED);
        // Back in the pool, on top: the next note takes it.
        EXPECT_EQ(Play(20), source);
    });
    // Google Test streams the message only on failure, so front() is read only from a non-empty
    // vector.
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_EQ(DrainNotices(), (std::vector<std::string>{"play 48 1 1", "stop 48", "play 20 1 1"}));
}

TEST_F(PianoTest, FadePassesFallOnTheirSchedule)
{
    // The note is released before the first step, yet the passes land on RunToPass's ceilings for
    // passes 1 to 6. They keep a fixed clock that does not restart at the release.
    ALuint const source = Play(30);
    FClavina->StopNote(30);
    std::vector<int> passSteps;
    float gain = Gain(source);
    for (int step = 1; step <= 40; ++step)
    {
        FClavina->Update();
        if (Gain(source) != gain)
        {
            passSteps.push_back(step);
            gain = Gain(source);
        }
    }
    EXPECT_EQ(passSteps, (std::vector<int>{7, 14, 20, 27, 34, 40}));
}

TEST_F(PianoTest, NoteStruckAgainKeepsTheOldSoundRinging)
{
    ALuint const first = Play(40);
    // Striking key 40 again takes a new source and lets the first one go, as if it had been
    // released.
    ALuint const second = Play(40);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(State(first), AL_PLAYING);

    // The first is already let go and fades; the second is held.
    RunToPass(1);
    EXPECT_FLOAT_EQ(Gain(first), 1.f / 1.5f);
    EXPECT_EQ(Gain(second), 1.f);

    // One note off releases the second only.
    FClavina->StopNote(40);
    RunToPass(2);
    // The first sound has now faded twice (1 / 1.5^2), and the second once since its release.
    EXPECT_FLOAT_EQ(Gain(first), 1.f / 2.25f);
    EXPECT_FLOAT_EQ(Gain(second), 1.f / 1.5f);

    // Struck again under the pedal: the old sound is sustained instead.
    FClavina->SetSustain(true);
    ALuint const third = Play(41);
    // With the pedal down, the re-strike sustains the third source instead of letting it fade, so
    // both keep a gain of 1.
    ALuint const fourth = Play(41);
    RunToPass(3);
    EXPECT_EQ(State(third), AL_PLAYING);
    EXPECT_EQ(Gain(third), 1.f);
    EXPECT_EQ(Gain(fourth), 1.f);
}

TEST_F(PianoTest, PedalKeepsReleasedNotesRingingUntilItIsLifted)
{
    // This note is released before the pedal goes down, so its fade has begun and keeps going.
    ALuint const fading = Play(10);
    FClavina->StopNote(10);
    RunToPass(1);

    FClavina->SetSustain(true);
    ALuint const sustained = Play(60, 0.5f);
    FClavina->StopNote(60);
    ALuint const ended = Play(61);
    FClavina->StopNote(61);
    // Stopping the source directly makes it look like a sample that has reached its end.
    alSourceStop(ended); // its sample has played to the end
    // Passes 2 and 3 run with the pedal down, and the note released earlier reaches 1 / 1.5^3 = 1
    // / 3.375.
    RunToPass(3);
    // Pressing the pedal does not stop a fade.
    EXPECT_FLOAT_EQ(Gain(fading), 1.f / 3.375f);
    // Under the pedal a released note keeps its volume...
    EXPECT_EQ(State(sustained), AL_PLAYING);
    EXPECT_EQ(Gain(sustained), 0.5f);
    // ...until its sample ends: then it is back in the pool.
    EXPECT_EQ(Play(62), ended);
    // Key 62 now holds the reused source and is released under the pedal, so it is sustained as
    // well.
    FClavina->StopNote(62);

    FClavina->SetSustain(false);
    // Lifting the pedal lets both sustained notes go, and pass 4 fades each once: 0.5 / 1.5 and 1
    // / 1.5.
    RunToPass(4);
    EXPECT_FLOAT_EQ(Gain(sustained), 0.5f / 1.5f);
    EXPECT_FLOAT_EQ(Gain(ended), 1.f / 1.5f);
    EXPECT_EQ(DrainNotices(),
              (std::vector<std::string>{"play 10 1 1", "stop 10", "sustain 1", "play 60 0.5 1", "stop 60",
                                        "play 61 1 1", "stop 61", "play 62 1 1", "stop 62", "sustain 0"}));
}

TEST_F(PianoTest, OnlyAPedalChangeIsNotified)
{
    // The pedal starts up, so this first call changes nothing; only the two real changes post a
    // notice.
    FClavina->SetSustain(false);
    FClavina->SetSustain(true);
    FClavina->SetSustain(true);
    FClavina->SetSustain(false);
    EXPECT_EQ(DrainNotices(), (std::vector<std::string>{"sustain 1", "sustain 0"}));
}

TEST_F(PianoTest, NoteOffForANoteNotHeldOnlyNotifies)
{
    ALuint const held = Play(5);
    // Key 6 holds nothing, so the held key 5 keeps its full gain through two passes, while the
    // panel is still told.
    FClavina->StopNote(6);
    RunToPass(2);
    EXPECT_EQ(Gain(held), 1.f);
    EXPECT_EQ(DrainNotices(), (std::vector<std::string>{"play 5 1 1", "stop 6"}));
}

TEST_F(PianoTest, WithEverySourceBusyANoteIsSilentButNotified)
{
    std::set<ALuint> used;
    // One note per key takes 88 distinct sources, none of them 0.
    for (uint8_t key = 0; key < 88; ++key)
        used.insert(Play(key));
    EXPECT_EQ(used.size(), 88u);
    EXPECT_EQ(used.count(0), 0u);
    DrainNotices();

    // With all 88 sources busy, a new strike of key 3 starts nothing and reports nothing, yet the
    // panel is still told.
    std::vector<Report> reports = ReportsOf([&] { EXPECT_EQ(Play(3, 0.25f), 0u); });
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_EQ(DrainNotices(), (std::vector<std::string>{"play 3 0.25 1"}));

    // Key 3 kept its source: its note off releases it.
    FClavina->StopNote(3);
    // The release comes before any step, so pass 18 is its eighteenth pass after release and frees
    // the source.
    RunToPass(18);
    EXPECT_NE(Play(3), 0u);
}

TEST_F(PianoTest, PauseAndContinueTouchOnlyHeldNotes)
{
    ALuint const held = Play(50);
    ALuint const fading = Play(51);
    FClavina->StopNote(51);
    FClavina->SetSustain(true);
    ALuint const sustained = Play(52);
    FClavina->StopNote(52);

    // Key 53 was never played. Pausing it, like pausing the released and the sustained notes, is
    // ignored without a report.
    std::vector<Report> reports = ReportsOf([&] {
        for (uint8_t key : {50, 51, 52, 53})
            FClavina->PauseNote(key);
    });
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_EQ(State(held), AL_PAUSED);
    EXPECT_EQ(State(fading), AL_PLAYING);
    EXPECT_EQ(State(sustained), AL_PLAYING);

    for (uint8_t key : {50, 51, 52, 53})
        FClavina->ContinueNote(key);
    EXPECT_EQ(State(held), AL_PLAYING);
}

TEST_F(PianoTest, KeyIdsBeyondThePianoAreRefused)
{
    ALuint const held = Play(87);
    DrainNotices();
    // Two key ids times four calls give eight identical fatal reports; nothing is posted, and only
    // the earlier note still sounds.
    std::vector<Report> reports = ReportsOf([&] {
        for (uint8_t key : {88, 255})
        {
            FClavina->PlayNote(key, 1.f, Melody);
            FClavina->StopNote(key);
            FClavina->PauseNote(key);
            FClavina->ContinueNote(key);
        }
    });
    Report const refused{"Fatal", "parNoteId < 88", ""};
    EXPECT_EQ(reports, std::vector<Report>(8, refused));
    EXPECT_EQ(DrainNotices(), std::vector<std::string>{});
    EXPECT_EQ(Sounding(), std::set<ALuint>{held});
}

TEST_F(PianoTest, CleanUpReturnsEverySource)
{
    Play(1);
    Play(2);
    FClavina->StopNote(2);
    FClavina->SetSustain(true);
    Play(3);
    FClavina->StopNote(3);
    Play(4);
    DrainNotices();

    // CleanUp deletes every source, whether held, fading or sustained, and posts no notices.
    std::vector<Report> reports = ReportsOf([&] { FClavina->CleanUp(); });
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_TRUE(AllSources().empty());
    EXPECT_EQ(DrainNotices(), std::vector<std::string>{});
    // FClavina is reset here so that TearDown does not call CleanUp a second time.
    FClavina = nullptr;
}

TEST_F(PianoTest, WithoutAPanelNothingIsPosted)
{
    // With no panel set, notes still sound but no notices are queued.
    FClavina->SetPianoController(nullptr);
    ALuint const source = Play(33);
    FClavina->StopNote(33);
    FClavina->SetSustain(true);
    EXPECT_NE(source, 0u);
    EXPECT_EQ(DrainNotices(), std::vector<std::string>{});
}

TEST_F(ClavinaTest, NoticesRunByTheirActionAndReportMisuse)
{
    IPianoPanel* const panel = FPanel.Get();
    std::vector<Report> reports = ReportsOf([&] {
        // Constructing an item is enough to queue it: the pointers are not kept, and DrainNotices
        // runs the items in order.
        TRACKED_NEW PianoSynchronisationItemToRender(panel, PianoAction::PlayNote, 9, 0.75f, Melody);
        TRACKED_NEW
        PianoSynchronisationItemToRender(panel, PianoAction::StopNote, 9, 0.f, Music::NoteLabel::Default);
        TRACKED_NEW PianoSynchronisationItemToRender(panel, PianoAction::Sustain, true);
    });
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_EQ(DrainNotices(), (std::vector<std::string>{"play 9 0.75 1", "stop 9", "sustain 1"}));

    // Built with the other constructor: reported, then run by the action.
    reports = ReportsOf([&] {
        // The bool constructor with a note action, and the note constructor with Sustain, each
        // warn when built. Each then runs by its action: the note action with zeroed fields ("play
        // 0 0 0") and Sustain with false.
        TRACKED_NEW PianoSynchronisationItemToRender(panel, PianoAction::PlayNote, true);
        TRACKED_NEW PianoSynchronisationItemToRender(panel, PianoAction::Sustain, 4, 1.f, Melody);
    });
    EXPECT_EQ(reports, (std::vector<Report>{{"Warning", "parAction == PianoAction::Sustain", ""},
                                            {"Warning", "parAction != PianoAction::Sustain", ""}}));
    EXPECT_EQ(DrainNotices(), (std::vector<std::string>{"play 0 0 0", "sustain 0"}));

    std::vector<std::string> calls;
    reports = ReportsOf([&] {
        // A null panel passes construction but fails the fatal check when run. Action 7 warns once
        // when built with the bool constructor and again, as "false", when run; neither item
        // reaches the panel.
        TRACKED_NEW PianoSynchronisationItemToRender(nullptr, PianoAction::StopNote, 9, 0.f, Melody);
        TRACKED_NEW PianoSynchronisationItemToRender(panel, static_cast<PianoAction::Type>(7), false);
        calls = DrainNotices();
    });
    EXPECT_EQ(reports, (std::vector<Report>{{"Warning", "parAction == PianoAction::Sustain", ""},
                                            {"Fatal", "FPianoController != nullptr", ""},
                                            {"Warning", "false", ""}}));
    EXPECT_EQ(calls, std::vector<std::string>{});
}

// A folder holding the real samples, with one of them replaced.
class DamagedSamplesTest : public ClavinaTest
{
protected:
    void SetUp() override
    {
        ClavinaTest::SetUp();
        // The process id keeps this folder apart from other test runs that share the temporary
        // directory.
        FFolder = std::filesystem::temp_directory_path() / ("clavina_samples_" + std::to_string(getpid()));
        std::filesystem::create_directories(FFolder / "Sounds");
        for (unsigned key = 0; key < 88; ++key)
        {
            std::string const name = Music::NoteIdToString(key) + ".wav";
            // These are symlinks to the 88 real samples, so each test replaces or removes only the
            // ones it names.
            std::filesystem::create_symlink(std::string(CLAVINA_SOURCE_DIR "/resources/Assets/Sounds/") + name,
                                            FFolder / "Sounds" / name);
        }
        SetGlobalPath(FFolder.c_str());
    }
    void TearDown() override
    {
        ClavinaTest::TearDown();
        std::filesystem::remove_all(FFolder);
    }

    // Replaces a sample with a canonical file of parDataBytes zero bytes.
    void WriteWav(char const* parName, uint16_t parBits, uint16_t parChannels, uint32_t parRate, uint32_t parDataBytes)
    {
        std::filesystem::path const path = FFolder / "Sounds" / parName;
        // Removing first replaces the symlink; opening it in place would write through it into the
        // real sample.
        std::filesystem::remove(path);
        std::ofstream out(path, std::ios::binary);
        // Little-endian, one byte at a time: the value moves instead of the
        // shift growing, so no shift count ever reaches the type's width.
        auto put = [&out](uint32_t parValue, int parBytes) {
            for (int i = 0; i < parBytes; ++i, parValue >>= 8)
                out.put(static_cast<char>(parValue & 0xFF));
        };
        // Bytes per frame: 16-bit stereo gives 2 * 16 / 8 = 4.
        uint32_t const frameBytes = parChannels * parBits / 8u;
        out << "RIFF";
        // The RIFF size counts everything after this field, which is 36 header bytes plus the
        // data.
        put(36 + parDataBytes, 4);
        out << "WAVEfmt ";
        // This is a 16-byte fmt chunk with format code 1 (PCM), followed by the channels, rate,
        // byte rate, frame size and bit depth.
        put(16, 4);
        put(1, 2);
        put(parChannels, 2);
        put(parRate, 4);
        put(parRate * frameBytes, 4);
        put(frameBytes, 2);
        put(parBits, 2);
        out << "data";
        put(parDataBytes, 4);
        for (uint32_t i = 0; i < parDataBytes; ++i)
            out.put(0);
    }

    std::filesystem::path FFolder;
};

TEST_F(DamagedSamplesTest, MissingSampleSilencesOnlyItsKey)
{
    std::filesystem::remove(FFolder / "Sounds" / "C#4.wav"); // key 28
    std::string const path = FFolder.string() + "/Sounds/C#4.wav";
    ::testing::internal::CaptureStdout();
    // The folder name is resolved under the global path, which now points at the temporary folder.
    std::vector<Report> reports = ReportsOf([&] { MakeClavina("Sounds"); });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "File error: \"" + path + "\"\n");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].level, "Error");
    EXPECT_EQ(reports[0].condition, "false");
    // The dump shows the previous key's header: the record is shared.
    EXPECT_EQ(reports[0].message.rfind("Error with file: " + path + "\nWavDatas:\n\tChunkID: RIFF\n", 0), 0u)
        << reports[0].message;

    // The missing sample still leaves all 88 sources in place; playing its key, or the key next to
    // it, reports nothing.
    EXPECT_EQ(AllSources().size(), 88u);
    reports = ReportsOf([&] {
        FClavina->PlayNote(28, 1.f, Melody);
        FClavina->PlayNote(27, 1.f, Melody);
    });
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(DamagedSamplesTest, SampleOfAnotherFormatIsNotUploaded)
{
    // 24-bit samples, and a rate of 0, are not for the piano.
    WriteWav("A1.wav", 24, 1, 44100, 6);
    // A rate of 0 also gives a byte rate of 0; like the 24-bit file, it is refused with its own
    // report.
    WriteWav("B1.wav", 16, 1, 0, 6);
    std::vector<Report> reports = ReportsOf([&] { MakeClavina("Sounds"); });
    Report const wrongFormat{"Error", "false", "Wrong wav format."};
    EXPECT_EQ(reports, (std::vector<Report>{wrongFormat, wrongFormat}));
}

TEST_F(DamagedSamplesTest, DataEndingInsideAFrameUploadsItsWholeFrames)
{
    // Six bytes of 16-bit stereo: one frame and a half.
    WriteWav("C2.wav", 16, 2, 44100, 6); // key 3
    std::vector<Report> reports = ReportsOf([&] {
        MakeClavina("Sounds");
        FClavina->PlayNote(3, 1.f, Melody);
    });
    EXPECT_TRUE(reports.empty()) << reports.front();

    ALint buffer = 0, size = 0;
    // Finds the one source that has left AL_INITIAL, which is the one key 3 played; the comma
    // expression queries the state before comparing it.
    for (ALuint name = 1; name < 1024 && buffer == 0; ++name)
    {
        ALint state = 0;
        if (alIsSource(name) == AL_TRUE && (alGetSourcei(name, AL_SOURCE_STATE, &state), state != AL_INITIAL))
            alGetSourcei(name, AL_BUFFER, &buffer);
    }
    ASSERT_NE(buffer, 0);
    alGetBufferi(static_cast<ALuint>(buffer), AL_SIZE, &size);
    // The data is 6 bytes at 4 bytes per frame, so the half frame is dropped, leaving 4.
    EXPECT_EQ(size, 4);
}
} // namespace
