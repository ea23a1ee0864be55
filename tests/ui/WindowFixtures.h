// Fixtures for tests of the program's windows: a settings file of the test's own, message
// boxes answered by the test, and a main window refereed by the real GNU Go.
#pragma once

#include "engine/GnuGoEngin.h"
#include "platform/FileDialog.h"
#include "platform/MainThread.h"
#include "platform/Shell.h"
#include "settings/Config.h"
#include "settings/LanguageHelper.h"
#include "support/TempDir.h"
#include "ui/GameFiles.h"
#include "ui/mainForm.h"

#include <QAction>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Each test gets its own settings file and answers every message box itself.
class TOwnSettingsTest : public ::testing::Test {
protected:
    TTempDir Dir;
    std::vector<std::string> Messages; // what the message boxes said, in turn
    TLanguageHelper Languages{"/nonexistent/Kestrun.lan"};

    void SetUp() override {
        TSettings::SetDefaultFileName(Dir.File("Kestrun.ini"));
        Platform::SetShowMessageHandler(
            [this](Platform::TMessageKind, const std::string&, const std::string& text) {
                Messages.push_back(text);
            });
    }
    void TearDown() override {
        TSettings::SetDefaultFileName({});
        Platform::SetShowMessageHandler({});
    }
};

// The main window with the real GNU Go as its one engine. The file dialog answers with
// the paths in Choices, and each Yes/No/Cancel question is kept and answered with Answer.
class TMainWindowTest : public TOwnSettingsTest {
protected:
    std::deque<std::string> Choices; // what the file dialog answers, in turn
    std::vector<Platform::TFileDialogKind> Dialogs;
    std::vector<std::string> Questions;
    Platform::TAnswer Answer = Platform::TAnswer::Cancel;
    std::unique_ptr<TfrmMain> Window;

    void SetUp() override {
        TOwnSettingsTest::SetUp();
        setenv("KESTRUN_GNUGO_SEED", "7", 1);
        Platform::SetAskYesNoCancelHandler([this](const std::string&, const std::string& text) {
            Questions.push_back(text);
            return Answer;
        });
        Platform::SetChooseFileHandler([this](Platform::TFileDialogKind kind, const std::string&,
                                              const std::string&, const std::string&) {
            Dialogs.push_back(kind);
            std::string path;
            if (!Choices.empty()) {
                path = Choices.front();
                Choices.pop_front();
            }
            return path;
        });
        Window = std::make_unique<TfrmMain>(Languages, [] { return new TGNUGoEnginPlayer; });
        Window->GameManager().StepDelay = 0;
        TConfig config;
        config.SetEnginsCount(1);
        config.SetEngin(1, {1, std::string(KESTRUN_PROGRAM_DIR) + "/gnugo/gnugo34", "GNU Go"});
        config.SetUserName("tester");
        Wait([] { return false; }, 20);
        Messages.clear(); // the first-start message
    }
    void TearDown() override {
        Window.reset();
        Platform::SetChooseFileHandler({});
        Platform::SetAskYesNoCancelHandler({});
        TOwnSettingsTest::TearDown();
    }
    static bool Wait(const std::function<bool()>& done, int milliseconds = 20000) {
        return Platform::TMainThread::ProcessUntil(done, std::chrono::milliseconds(milliseconds));
    }
    TGoManager& Game() { return Window->GameManager(); }
    void Trigger(const char* action) { Window->findChild<QAction*>(action)->trigger(); }
    // Loads through the menu and waits for the replay to end.
    void LoadFile(const std::string& path) {
        Choices.push_back(path);
        Trigger("mnuGameLoad");
        ASSERT_TRUE(Wait([this] { return !Window->GameFiles().Loading(); }));
    }
    // The person to move plays; then the engine answers.
    void Click(TPoint point) {
        TGoManager& m = Game();
        const int before = m.Recorder().Count();
        m.UserPlay(point);
        ASSERT_TRUE(Wait([&] { return m.Recorder().Count() > before + 1 && m.Black->Waiting; }));
    }
};
