// The engine list's Add, Delete and Automatic config, and the GTP console over a real
// game against the scripted opponent with GNU Go as referee.
#include "engine/EngineProbe.h"
#include "engine/GnuGoEngin.h"
#include "ui/AddEngineForm.h"
#include "ui/EnginGrid.h"
#include "ui/GtpConsoleForm.h"
#include "ui/OptionsForm.h"
#include "ui/mainForm.h"

#include "WindowFixtures.h"
#include "platform/FileDialog.h"
#include "platform/MainThread.h"
#include "platform/Shell.h"
#include "settings/Config.h"
#include "settings/LanguageHelper.h"
#include "support/EngineTestSupport.h"
#include "support/TempDir.h"
#include "ui/StatusTexts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// Drives the engine dialogs and the console as a person would, by filling in widgets and calling
// the click handlers, then reads back the widgets, the dialog's result or the saved settings. The
// catalog made here probes programs for real but reports a fixed list as installed, so a test
// decides what Automatic config finds. Settings pass through the stored configuration: a test
// writes them with a TConfig in an inner block, which ends before the window that reads them is
// built. The text language and the file chooser are process-wide, so the fixture puts both back.
const std::string Launcher = std::string(KESTRUN_PROGRAM_DIR) + "/gnugo/gnugo34";

// The program's catalog: the engine link's probe and search.
TEngineCatalog Catalog(std::vector<TGoEnginConfig> installed = {}) {
    TEngineCatalog catalog;
    catalog.Check = [](const std::vector<std::string>& words, const std::string& description) {
        // The first word is the program and the rest are its arguments. The list must not be
        // empty, since both begin() + 1 and front() need a word.
        const std::vector<std::string> arguments(words.begin() + 1, words.end());
        const TEngineProbeResult probe = ProbeEngine(words.front(), arguments);
        // Problem and Said are handed on whatever the outcome. Entry stays empty unless the probe
        // found a GTP engine, so the flag has to be looked at first.
        TEngineCandidate candidate{probe.IsGtp, {}, probe.Problem, probe.Said};
        if (probe.IsGtp)
            candidate.Entry = EnginEntry(words.front(), arguments, description, probe);
        return candidate;
    };
    // The list is captured by copy, because the function is called after Catalog has returned.
    catalog.FindInstalled = [installed] { return installed; };
    return catalog;
}

class EngineWindowsTest : public TOwnSettingsTest {
protected:
    void SetUp() override {
        TOwnSettingsTest::SetUp();
        // Comes after the base class's own set-up. The main window goes by its own language, which
        // is why the console test still expects Chinese.
        StatusTexts::SetLanguage(StatusTexts::TTextLanguage::English);
    }
    void TearDown() override {
        StatusTexts::SetLanguage(StatusTexts::TTextLanguage::SimplifiedChinese);
        TOwnSettingsTest::TearDown();
        // An empty handler drops the one a test installed, so that no later test gets its answer.
        Platform::SetChooseFileHandler({});
        // Gives engine processes up to 3000 ms to go away before the next test starts. The outcome
        // is not checked, so a straggler does not fail the test here.
        WaitUntil([] { return CountDescendants() == 0; }, 3000);
    }
};

} // namespace

TEST_F(EngineWindowsTest, AddingAnEngineProbesItAndRefusesWhatIsNoGtpEngine) {
    TfrmAddEngine dialog(Languages, Catalog());
    dialog.edtCommandLine->setText("engine 'open");
    dialog.btnOkClick();
    EXPECT_EQ(dialog.lblProblem->text().toStdString(),
              "The command line is incomplete: a quote is left open, or there is no program.");
    // The shell plays a program that is no engine: it writes one line to stderr and exits with 2.
    // Both the line and the code must turn up in the message.
    dialog.edtCommandLine->setText("/bin/sh -c 'echo \"usage: engine --model FILE\" >&2; exit 2'");
    dialog.btnOkClick();
    // A QDialog that was never closed also reports Rejected, so this shows only that the dialog
    // was not accepted.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.lblProblem->text().toStdString(),
              "This is not a GTP engine that can play: the program ended with exit code 2. It "
              "said: \"usage: engine --model FILE\"");

    // The file chooser puts the program in front of the arguments typed.
    Platform::SetChooseFileHandler(
        [](Platform::TFileDialogKind, const std::string&, const std::string&, const std::string&) {
            return std::string("/usr/games/gnugo");
        });
    // Only the first word, old/engine, gives way to the chosen file; the three words after it stay
    // as typed.
    dialog.edtCommandLine->setText("old/engine --mode gtp --level 3");
    dialog.btnBrowseClick();
    EXPECT_EQ(dialog.edtCommandLine->text().toStdString(), "/usr/games/gnugo --mode gtp --level 3");
    dialog.btnOkClick();
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << dialog.lblProblem->text().toStdString();
    EXPECT_EQ(dialog.Entry().EnginFile, "/usr/games/gnugo");
    EXPECT_EQ(dialog.Entry().Arguments, "--mode gtp --level 3");
    // rfind with position 0 tests for a prefix, so the version that follows may vary.
    EXPECT_EQ(dialog.Entry().Description.rfind("GNU Go ", 0), 0u) << dialog.Entry().Description;
    EXPECT_EQ(dialog.Entry().Style, TEnginStyle::Gtp);
}

TEST_F(EngineWindowsTest, TheListTakesAddedAndFoundEnginesAndLetsThemGo) {
    {
        TConfig config;
        config.SetEnginsCount(1);
        // Engine numbers in the settings start at 1, whereas the grid's rows start at 0.
        config.SetEngin(1, {1, Launcher, "GNU Go 3.4"});
    }
    TGoEnginConfig found{0, "/usr/games/gnugo", "GNU Go", "--mode gtp", TEnginStyle::Gtp};
    TfrmOption dialog(Languages, nullptr, Catalog({found}));
    dialog.btnAutoConfigClick();
    EXPECT_EQ(dialog.sgEngins->rowCount(), 2);
    EXPECT_EQ(dialog.lblEngineNote->text().toStdString(), "1 engine(s) added to the list.");
    dialog.btnAutoConfigClick(); // found again: not added twice
    EXPECT_EQ(dialog.sgEngins->rowCount(), 2);
    // Row 1 is the engine found; column 2 shows program and arguments joined as one command line.
    EXPECT_EQ(dialog.sgEngins->item(1, 2)->text().toStdString(), "/usr/games/gnugo --mode gtp");
    ASSERT_TRUE(dialog.AddEngine({0, "/opt/my engine", "Mine", "-v 'a b'", TEnginStyle::Gtp}));
    // Row 0 is the GNU Go 3.4 entry from the settings. Of three rows two remain, and they move up
    // to numbers 1 and 2.
    dialog.sgEngins->selectRow(0);
    dialog.btnDeleteClick();
    dialog.btnOkClick();
    // A fresh TConfig reads what OK stored, not what the dialog holds.
    const TConfig config;
    ASSERT_EQ(config.GetEnginsCount(), 2);
    EXPECT_EQ(config.GetEngin(1).EnginFile, "/usr/games/gnugo");
    EXPECT_EQ(config.GetEngin(1).Arguments, "--mode gtp");
    EXPECT_EQ(config.GetEngin(2).Description, "Mine");
    EXPECT_EQ(config.GetEngin(2).Arguments, "-v 'a b'");
    EXPECT_EQ(config.GetEngin(2).Style, TEnginStyle::Gtp);

    // Without the engine link the list can only be reordered.
    TfrmOption plain(Languages);
    EXPECT_FALSE(plain.findChild<QPushButton*>("btnAdd")->isEnabled());
}

TEST_F(EngineWindowsTest, TheConsoleShowsWhatPassesAndSendsOnlyBetweenRequests) {
    UseRepeatableGnuGo();
    const std::string log = Dir.File("opponent.log");
    {
        TConfig config;
        config.SetInstallation("test");
        config.SetEnginsCount(2);
        config.SetEngin(1, {1, Launcher, "GNU Go 3.4"});
        config.SetEngin(2, {2, SCRIPTED_OPPONENT, "Scripted opponent",
                            "--mode chatter --log " + log, TEnginStyle::Gtp});
    }
    {
        TfrmMain window(Languages, [] { return new TGNUGoEnginPlayer; });
        window.GameManager().StepDelay = 0;
        window.GameManager().OwnEstimator = false;
        TGameSettings settings;
        settings.BoardSize = 9;
        settings.Komi = 5.5;
        settings.Black = {KindLocalHuman, 0, 0, nullptr};
        // The 2 picks the scripted opponent, the second engine stored above.
        settings.White = {KindEngine, 2, 3, nullptr};
        ASSERT_TRUE(window.StartGame(settings));
        window.mnuViewGtpConsoleClick();
        TfrmGtpConsole* console = window.GtpConsole();
        ASSERT_NE(console, nullptr);
        // In the window's language (Simplified Chinese, as first started).
        ASSERT_EQ(console->cbxEngine->count(), 2);
        EXPECT_EQ(console->cbxEngine->itemText(0).toStdString(), "白棋: Scripted opponent");
        EXPECT_EQ(console->cbxEngine->itemText(1).toStdString(), "裁判: GNU Go 3.4");

        window.GameManager().UserPlay({5, 5});
        ASSERT_TRUE(WaitUntil(
            [&] {
                // A new game's record already counts 1 for the starting position; Black's E5 and
                // White's answer make it 3.
                return window.GameManager().Recorder().Count() == 3 &&
                       window.GameManager().Black->Waiting;
            },
            20000));
        console->cbxEngine->setCurrentIndex(0);
        const std::string shown = console->memTranscript->toPlainText().toStdString();
        for (const char* line :
             {"> play black E5", "> genmove w", "= A9", "= this is not an answer"})
            EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
        // The diagnostics stand in another colour.
        EXPECT_NE(console->memTranscript->toHtml().indexOf("#9a5b00"), -1);

        // Between the game's requests a person's command goes to the chosen engine.
        ASSERT_TRUE(WaitUntil([&] {
            // The cast holds because the factory given to the window makes TGNUGoEnginPlayer
            // objects. White may still be busy after its move is recorded, so the test waits
            // before it sends.
            auto* white = static_cast<TGNUGoEnginPlayer*>(window.GameManager().White);
            return white->Protocol()->IsIdle() && !white->Protocol()->Busy();
        }));
        console->edtCommand->setText("name");
        EXPECT_TRUE(console->btnSendClick());
        // The answer arrives later than the click, so the transcript is polled until it ends with
        // it.
        ASSERT_TRUE(WaitUntil(
            [&] { return console->memTranscript->toPlainText().endsWith("= Scripted"); }));
        // While the referee answers the game, a command to it is refused.
        console->cbxEngine->setCurrentIndex(1);
        // Nothing may wait between this move and the click below: the refusal can be seen only
        // while the referee is still answering.
        window.GameManager().UserPlay({4, 4});
        console->edtCommand->setText("showboard");
        EXPECT_FALSE(console->btnSendClick());
        EXPECT_EQ(console->lblState->text().toStdString(),
                  "引擎正在回答对局的请求, 请稍后再发送命令.");
        EXPECT_EQ(console->edtCommand->text().toStdString(), "showboard"); // kept to try again
    }
}
