// Test support for the music player and the music manager: this thread as
// the update thread with a real update loop stepped by hand, render passes
// run on a short-lived render thread, the piano on OpenAL, a recording music
// panel and fixture pieces laid out from hand-made structures.
#pragma once

#include "app/Tests/Audio/ClavinaFixture.h"

#include "app/Sources/Music/IMusicPanel.h"
#include "app/Sources/Music/MusicGenerator.h"
#include "app/Sources/Music/MusicPlayer.h"
#include "utility/Tests/Support/AssertReports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace PlaybackTest
{
// The piano panel that records into AudioTest::PanelCalls().
using PianoPanel = AudioTest::PianoPanelRecorder;

inline std::string Text(float parValue)
{
    std::ostringstream text;
    text << parValue;
    return text.str();
}

// A music panel that writes each call as a line: "SetTimer -5.99",
// "SetMusic 12" (the number of states), "PlayMusic"...
class MusicPanelRecorder : public Global::Music::IMusicPanel
{
public:
    void SetMusic(Global::Music::PlayerStatesSnapshot parMusic) override
    {
        FCalls.push_back("SetMusic " + std::to_string(parMusic != nullptr ? parMusic->size() : 0));
        FMusic.push_back(parMusic);
    }
    void SetTempo(uint8_t parTempo) override { FCalls.push_back("SetTempo " + std::to_string(parTempo)); }
    void SetSizeInBeats(float parSizeInBeats) override { FCalls.push_back("SetSize " + Text(parSizeInBeats)); }
    float GetSizeInBeats() const override { return FSizeInBeats.load(); }
    void SetTimer(float parSeconds) override
    {
        FCalls.push_back("SetTimer " + Text(parSeconds));
        FLastTimer = parSeconds;
    }
    void StopMusic() override { FCalls.push_back("StopMusic"); }
    void PlayMusic() override { FCalls.push_back("PlayMusic"); }
    void PauseMusic() override { FCalls.push_back("PauseMusic"); }
    void SetSpeed(float parSpeed) override { FCalls.push_back("SetSpeed " + Text(parSpeed)); }
    void SetMusicInfos(std::wstring const& parInfos) override
    {
        FCalls.push_back("SetMusicInfos");
        FInfos = parInfos;
    }

    // Render thread only, or while no render pass runs.
    std::vector<std::string> FCalls;
    std::vector<Global::Music::PlayerStatesSnapshot> FMusic;
    std::wstring FInfos;
    float FLastTimer = 0.0f;
    std::atomic<float> FSizeInBeats{6.0f};
};

// One note of a fixture state, in beats.
struct FixtureNote
{
    float beat;
    float durationInBeats;
    std::vector<signed char> degrees; // scale degrees of A major, octave 4
    unsigned char flags = 0;
};

struct FixtureSection
{
    unsigned char tempo;
    unsigned char beatsPerMeasure;
    unsigned int nbMeasures;
    std::vector<FixtureNote> notes;
};

// The structure of a piece: one melody pattern per section, at full volume.
inline Global::Music::Structure MakeStructure(std::vector<FixtureSection> const& parSections)
{
    using namespace Global::Music;
    Structure structure;
    structure.datas.volumes.push_back(Volume(1.0f, 1.0f));
    for (FixtureSection const& section : parSections)
    {
        float const beats = static_cast<float>(section.nbMeasures * section.beatsPerMeasure);
        Pattern pattern;
        pattern.duration_in_beats = beats;
        pattern.octave = 4;
        for (FixtureNote const& note : section.notes)
        {
            std::vector<Note> notes;
            for (signed char degree : note.degrees)
                notes.push_back(Note(degree, 1.0f, note.durationInBeats, NoteLabel::Melody));
            pattern.states.push_back(State(note.beat, notes, note.flags));
        }
        MicroStructure micro;
        micro.properties.tempo = section.tempo;
        micro.properties.beats_per_measure = section.beatsPerMeasure;
        micro.properties.nbMeasures = section.nbMeasures;
        micro.melody.push_back({static_cast<unsigned int>(structure.datas.melody.size()), beats});
        micro.volumeIds.push_back({0, beats});
        structure.datas.melody.push_back(pattern);
        structure.microStructures.push_back(micro);
    }
    return structure;
}

// Steps the player as the music manager does.
class PlayerStepper : public Global::AUpdatable
{
public:
    PlayerStepper(Global::AUpdater* parUpdater, Global::Music::MusicPlayer* parPlayer)
        : AUpdatable(parUpdater)
        , FPlayer(parPlayer)
    {
    }
    bool Update() override
    {
        FPlayer->Update();
        return false;
    }

private:
    Global::safeptr<Global::Music::MusicPlayer> FPlayer;
};

class QuitListener : public Global::IListener
{
public:
    void Call() override {}
};

class PlaybackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        using namespace Global;
        ThreadManager::CreateInstance();
        ThreadManager::GetInstance()->AddThread(ThreadType::Update, std::this_thread::get_id());
        SynchronisationManagerToRender::CreateInstance();
        FQuit = TRACKED_NEW QuitListener();
        FUpdater = TRACKED_NEW AudioTest::TestUpdater();
        FUpdater->Init(FQuit.Get());
        FOpenal = TRACKED_NEW OpenalManager();
        FOpenal->Init();
        SetGlobalPath(CLAVINA_SOURCE_DIR "/resources");
        AudioTest::PanelCalls().clear();
        FPianoPanel = TRACKED_NEW PianoPanel();
        FPanel = TRACKED_NEW MusicPanelRecorder();
        FPiano = TRACKED_NEW Clavina(FUpdater.Get());
        FPiano->Init("Assets/Sounds");
        FPiano->SetPianoController(FPianoPanel.Get());
    }

    void TearDown() override
    {
        FStepper = nullptr;
        FPlayer = nullptr;
        if (FPiano != nullptr)
        {
            FPiano->CleanUp();
            FPiano = nullptr;
        }
        RenderPass();
        FPanel = nullptr;
        FPianoPanel = nullptr;
        FOpenal->Stop();
        FOpenal = nullptr;
        FUpdater->Stop();
        FUpdater = nullptr;
        FQuit = nullptr;
        Global::SynchronisationManagerToRender::DeleteInstance();
        Global::ThreadManager::DeleteInstance();
    }

    // A player on the fixture piece, stepped by the update loop after the
    // piano; parWithPanel gives it the recording music panel first.
    void MakePlayer(std::vector<FixtureSection> const& parSections, bool parWithPanel)
    {
        FGenerator.GenerateMusic(MakeStructure(parSections));
        FPlayer = TRACKED_NEW Global::Music::MusicPlayer(FPiano.Get());
        if (parWithPanel)
            FPlayer->SetMusicController(FPanel.Get());
        FPlayer->Init(&FGenerator);
        FStepper = TRACKED_NEW PlayerStepper(FUpdater.Get(), FPlayer.Get());
    }

    void Steps(int parCount)
    {
        for (int i = 0; i < parCount; ++i)
            FUpdater->Update();
    }

    // Runs the render thread's next frame, on a render thread of its own.
    void RenderPass()
    {
        Global::ISynchronisationItem::PostPending();
        std::thread render([] {
            Global::ThreadManager::GetInstance()->AddThread(Global::ThreadType::Render, std::this_thread::get_id());
            Global::SynchronisationManagerToRender::GetInstance()->ExecuteAll();
            Global::ThreadManager::GetInstance()->RemoveThread(Global::ThreadType::Render);
        });
        render.join();
    }

    // The music panel's and the piano panel's calls of the next frame.
    std::vector<std::string> PanelFrame()
    {
        FPanel->FCalls.clear();
        RenderPass();
        return FPanel->FCalls;
    }
    std::vector<std::string> PianoFrame()
    {
        AudioTest::PanelCalls().clear();
        FPanel->FCalls.clear();
        RenderPass();
        return AudioTest::PanelCalls();
    }

    std::vector<Global::Music::PlayerState> const& States() const { return FGenerator.GetMusic().states; }

    Global::refptr<QuitListener> FQuit;
    Global::scopedptr<AudioTest::TestUpdater> FUpdater;
    Global::scopedptr<Global::OpenalManager> FOpenal;
    Global::scopedptr<PianoPanel> FPianoPanel;
    Global::scopedptr<MusicPanelRecorder> FPanel;
    Global::scopedptr<Global::Clavina> FPiano;
    Global::Music::MusicGenerator FGenerator;
    Global::scopedptr<Global::Music::MusicPlayer> FPlayer;
    Global::scopedptr<PlayerStepper> FStepper;
};
} // namespace PlaybackTest
