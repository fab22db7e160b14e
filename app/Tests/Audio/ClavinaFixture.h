// Test support for the piano: the thread registry with this thread as the
// render thread, the render queue that carries the panel notices, an update
// loop to register with, the OpenAL device, and a recording stand-in for the
// piano panel.
#pragma once

#include "AssertReports.h"

#include "app/Sources/Audio/Clavina.h"
#include "app/Sources/Audio/OpenalManager.h"
#include "graphics/Sources/AUpdater.h"
#include "utility/Sources/GlobalPath.h"
#include "utility/Sources/NewOverload.h"
#include "utility/Sources/Thread/SynchronisationManager.h"
#include "utility/Sources/Thread/ThreadManager.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace AudioTest
{
// What the piano panel was told, in order: "play 12 0.5 1", "stop 12",
// "sustain 1". Filled on the render thread by the recording panel.
std::vector<std::string>& PanelCalls();

// A piano panel that records each call in PanelCalls (PianoPanelRecorder.cpp).
class PianoPanelRecorder : public Global::IPianoPanel
{
public:
    void PlayNote(uint8_t parNoteId, float parVolume, Global::Music::NoteLabel::Type parNoteLabel) override;
    void StopNote(uint8_t parNoteId) override;
    void SetSustain(bool parSustain) override;
};

class TestUpdater : public Global::AUpdater
{
protected:
    void VirtualInit() override {}
    void VirtualStop() override {}
};

class ClavinaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Global::ThreadManager::CreateInstance();
        Global::ThreadManager::GetInstance()->AddThread(Global::ThreadType::Render, std::this_thread::get_id());
        Global::SynchronisationManagerToRender::CreateInstance();
        FUpdater = TRACKED_NEW TestUpdater();
        FOpenal = TRACKED_NEW Global::OpenalManager();
        FOpenal->Init();
        Global::SetGlobalPath(CLAVINA_SOURCE_DIR "/resources");
        PanelCalls().clear();
        FPanel = TRACKED_NEW PianoPanelRecorder();
    }

    void TearDown() override
    {
        if (FClavina != nullptr)
        {
            FClavina->CleanUp();
            FClavina = nullptr;
        }
        DrainNotices();
        FPanel = nullptr;
        FOpenal->Stop();
        FOpenal = nullptr;
        FUpdater = nullptr;
        Global::SynchronisationManagerToRender::DeleteInstance();
        Global::ThreadManager::DeleteInstance();
    }

    // A loaded piano, connected to the recording panel.
    void MakeClavina(std::string const& parFolder = "Assets/Sounds")
    {
        FClavina = TRACKED_NEW Global::Clavina(FUpdater.Get());
        FClavina->Init(parFolder);
        FClavina->SetPianoController(FPanel.Get());
    }

    // Runs the notices posted so far, as the next frame would; returns the
    // panel calls they made.
    std::vector<std::string> DrainNotices()
    {
        PanelCalls().clear();
        Global::SynchronisationManagerToRender::GetInstance()->ExecuteAll();
        return PanelCalls();
    }

    Global::scopedptr<TestUpdater> FUpdater;
    Global::scopedptr<Global::OpenalManager> FOpenal;
    Global::scopedptr<PianoPanelRecorder> FPanel;
    Global::scopedptr<Global::Clavina> FClavina;
};
} // namespace AudioTest
