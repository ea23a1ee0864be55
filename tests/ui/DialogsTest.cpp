/*
 * Drives the new game, options and about dialogs without a person: tests set the widgets, call the
 * button handlers directly and look at the result. The dialogs take their starting values from the
 * settings file when they are built, so a test writes its settings first. The options dialog
 * stores its values on OK, and a fresh TConfig then shows what reached the file. The new game
 * dialog hands over a TGameSettings instead, and its refusals are read from the collected
 * messages.
 */
#include "ui/AboutForm.h"
#include "ui/EnginGrid.h"
#include "ui/OptionsForm.h"
#include "ui/newGameForm.h"

#include "WindowFixtures.h"
#include "platform/Shell.h"
#include "settings/Config.h"
#include "settings/LanguageHelper.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class DialogsTest : public TOwnSettingsTest {
protected:
    // Engines are numbered from 1 in the settings, while list and table rows count from 0. Call
    // this before building a dialog, which lists the engines it finds then.
    void ThreeEngines() {
        TConfig c;
        c.SetEnginsCount(3);
        for (int i = 1; i <= 3; ++i)
            c.SetEngin(i, {i, "/e/engine" + std::to_string(i), "Engine " + std::to_string(i)});
    }
    // The raw text of the file, so that a comparison notices a change in whatever setting.
    std::string FileText() {
        std::ifstream in(Dir.File("Kestrun.ini"));
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
};

} // namespace

TEST_F(DialogsTest, NewGameDefaultsNeedABlackEngine) {
    ThreeEngines();
    TfrmNewGame dialog(Languages);
    EXPECT_EQ(dialog.lsbBEngins->count(), 3);
    EXPECT_EQ(dialog.lsbWEngins->count(), 3);
    dialog.btnOKClick();
    EXPECT_EQ(Messages, std::vector<std::string>{"请选择黑棋的围棋引擎"});
    // Rejected is also the result of a dialog that was not closed yet, so this shows that the
    // refused OK did not accept it.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    dialog.lsbBEngins->setCurrentRow(1);
    dialog.btnOKClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const TGameSettings s = dialog.GetSettings();
    EXPECT_EQ(s.Black.Kind, KindEngine);
    // Row 1 is the second engine, which has number 2 in the settings. The human side below has
    // engine number 0, for none.
    EXPECT_EQ(s.Black.EnginIndex, 2);
    EXPECT_EQ(s.Black.Level, 8);
    EXPECT_EQ(s.White.Kind, KindLocalHuman);
    EXPECT_EQ(s.White.EnginIndex, 0);
    EXPECT_EQ(s.White.Level, 8);
    EXPECT_EQ(s.BoardSize, 19u);
    EXPECT_EQ(s.Handicap, 0u);
    EXPECT_EQ(s.Komi, 3.75);
    EXPECT_EQ(s.Rule, 1);
}

TEST_F(DialogsTest, NewGameWhiteComputerNeedsItsEngine) {
    ThreeEngines();
    TfrmNewGame dialog(Languages);
    dialog.lsbBEngins->setCurrentRow(0);
    // Black has its engine, so the message can come only from White's missing choice.
    dialog.rdbWComputer->setChecked(true);
    dialog.btnOKClick();
    EXPECT_EQ(Messages, std::vector<std::string>{"请选择白棋的围棋引擎"});
}

TEST_F(DialogsTest, NewGameWithoutEnginesRefusesEvenPersonAgainstPerson) {
    TfrmNewGame dialog(Languages);
    // White is a person by default, so no side needs an engine here; the empty engine list alone
    // is the reason for the refusal.
    dialog.rdbBHuman->setChecked(true);
    dialog.btnOKClick();
    EXPECT_EQ(Messages, std::vector<std::string>{"没有引擎, 无法创建新局"});
}

TEST_F(DialogsTest, NewGameTrackBarsAndKomi) {
    TfrmNewGame dialog(Languages);
    // The size is 9 plus twice the position: position 3 gives 15.
    for (auto [position, size] : {std::pair{0, 9}, {1, 11}, {2, 13}, {3, 15}, {4, 17}, {5, 19}}) {
        dialog.tkbBoardSize->setValue(position);
        EXPECT_EQ(dialog.GetSettings().BoardSize, unsigned(size));
        EXPECT_EQ(dialog.lblBoardSize->text(), QString::number(size));
    }
    // Position 1 stands for no handicap; at 2 and 9 the position is the number of stones itself.
    for (auto [position, handicap] : {std::pair{1, 0}, {2, 2}, {9, 9}}) {
        dialog.tkbHandi->setValue(position);
        EXPECT_EQ(dialog.GetSettings().Handicap, unsigned(handicap));
        EXPECT_EQ(dialog.lblHandicap->text(), QString::number(handicap));
    }
    // The two lists are added: entry 10 gives 10 points and entry 2 of the second list gives 0.5.
    dialog.cbxKomi->setCurrentIndex(10);
    dialog.cbxKomiDec->setCurrentIndex(2);
    EXPECT_EQ(dialog.GetSettings().Komi, 10.5);
    dialog.cbxKomi->setCurrentIndex(0);
    dialog.cbxKomiDec->setCurrentIndex(0);
    EXPECT_EQ(dialog.GetSettings().Komi, 0);
    dialog.tkbWLevel->setValue(3);
    EXPECT_EQ(dialog.lblWLevel->text(), "3");
    EXPECT_FALSE(dialog.cbxKomi->isEditable());

    // Restoring has to undo the changes above, so komi, board size and level are compared with the
    // defaults again.
    dialog.btnRestoreClick();
    EXPECT_EQ(dialog.GetSettings().Komi, 3.75);
    EXPECT_EQ(dialog.GetSettings().BoardSize, 19u);
    EXPECT_EQ(dialog.tkbWLevel->value(), 8);
}

TEST_F(DialogsTest, OptionsWithoutEnginesShowOneEmptyRow) {
    {
        TfrmOption dialog(Languages);
        ASSERT_EQ(dialog.sgEngins->rowCount(), 1);
        EXPECT_EQ(dialog.sgEngins->item(0, 0)->text(), "1");
        EXPECT_EQ(dialog.sgEngins->item(0, 1)->text(), "");
        EXPECT_TRUE(dialog.rdbEnglish->isChecked());
        EXPECT_EQ(dialog.tkbLevel->value(), 1);
        // OK stores the empty row as it stands, so the file then counts one engine with no program
        // file. The block destroys the dialog before the settings are read back.
        dialog.btnOkClick();
    }
    TConfig c;
    EXPECT_EQ(c.GetEnginsCount(), 1);
    EXPECT_EQ(c.GetEngin(1).EnginFile, "");
    EXPECT_EQ(c.GetLanguage(), 4);
    EXPECT_EQ(c.GetUserRank(), 1);
}

TEST_F(DialogsTest, OptionsDraggingTheThirdEngineToTheTop) {
    ThreeEngines();
    TfrmOption dialog(Languages);
    // Moving row 2 to row 0 turns the order 1, 2, 3 into 3, 1, 2. OK numbers the engines by row,
    // so the old third engine is stored as number 1.
    dialog.sgEngins->MoveRow(2, 0);
    EXPECT_EQ(dialog.sgEngins->item(0, 0)->text(), "3"); // the number travels along
    dialog.btnOkClick();
    TConfig c;
    EXPECT_EQ(c.GetEngin(1).Description, "Engine 3");
    EXPECT_EQ(c.GetEngin(2).Description, "Engine 1");
    EXPECT_EQ(c.GetEngin(3).EnginFile, "/e/engine2");
}

TEST_F(DialogsTest, OptionsLoadAndStoreTheIdentity) {
    {
        TConfig c;
        c.SetLanguage(3);
        c.SetWebGameState(1);
        c.SetUserName("棋手");
        // 250 lies above what the level slider takes, so the dialog shows 100.
        c.SetUserRank(250);
    }
    TfrmOption dialog(Languages);
    EXPECT_TRUE(dialog.rdbTraditionalChnese->isChecked());
    EXPECT_TRUE(dialog.rdbInvite->isChecked());
    EXPECT_EQ(dialog.edtUseName->text(), "棋手");
    EXPECT_EQ(dialog.tkbLevel->value(), 100);
    dialog.show();
    EXPECT_EQ(dialog.pgcOptions->currentWidget(), dialog.tbsNetworkGame);
    // The colour page is still in the tab widget, where indexOf finds it, but its tab is hidden.
    EXPECT_FALSE(dialog.pgcOptions->isTabVisible(dialog.pgcOptions->indexOf(dialog.tbsColor)));
    dialog.rdbSimplifiedChinese->setChecked(true);
    dialog.rdbTruce->setChecked(true);
    dialog.tkbLevel->setValue(42);
    EXPECT_EQ(dialog.lblLevelValue->text(), "42");
    dialog.btnOkClick();
    TConfig c;
    // Language 3 selected the Traditional Chinese button above, and Simplified Chinese is stored
    // as 2. In the same way the invite button stands for 1 and the truce button for 0.
    EXPECT_EQ(c.GetLanguage(), 2);
    EXPECT_EQ(c.GetWebGameState(), 0);
    EXPECT_EQ(c.GetUserRank(), 42);
}

// Port forwarding is on in a settings file that never mentions it, and the check box
// stores what the person chose.
TEST_F(DialogsTest, OptionsPortForwardingIsOnUntilSwitchedOff) {
    // Each check builds a new TConfig, so the value comes from the settings and not from a
    // dialog's check box.
    EXPECT_TRUE(TConfig().GetPortMapping());
    {
        TfrmOption dialog(Languages);
        EXPECT_TRUE(dialog.ckbPortMapping->isChecked());
        dialog.ckbPortMapping->setChecked(false);
        dialog.btnOkClick();
    }
    EXPECT_FALSE(TConfig().GetPortMapping());
    TfrmOption dialog(Languages);
    EXPECT_FALSE(dialog.ckbPortMapping->isChecked());
    dialog.ckbPortMapping->setChecked(true);
    dialog.btnOkClick();
    EXPECT_TRUE(TConfig().GetPortMapping());
}

TEST_F(DialogsTest, OptionsCancelLeavesTheFileUntouched) {
    ThreeEngines();
    const std::string before = FileText();
    {
        TfrmOption dialog(Languages);
        // Both an engine row and a text field are changed, so a write on cancelling would show up
        // in the file's text.
        dialog.sgEngins->MoveRow(2, 0);
        dialog.edtUseName->setText("changed");
        dialog.reject();
    }
    EXPECT_EQ(FileText(), before);
}

TEST_F(DialogsTest, AboutBox) {
    QApplication::setApplicationName("Kestrun");
    std::string opened;
    // The handler catches the address instead of opening a mail program. It refers to the local
    // string opened, so it must be taken out again before the test ends.
    Platform::SetOpenUrlHandler([&](const std::string& url) {
        opened = url;
        return true;
    });
    TfrmAbout about;
    EXPECT_EQ(about.windowTitle(), "关于Kestrun");
    EXPECT_EQ(about.lblApp->text(), "Kestrun");
    EXPECT_EQ(about.lblVersion->text(), QString("V%1.%2 Release %3 Build %4")
                                            .arg(KESTRUN_VERSION_MAJOR)
                                            .arg(KESTRUN_VERSION_MINOR)
                                            .arg(KESTRUN_VERSION_RELEASE)
                                            .arg(KESTRUN_VERSION_BUILD));
    EXPECT_TRUE(about.lblOS->text().startsWith("Linux "));
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The release event goes straight to the label, so the window need not be shown or the pointer
    // moved.
    QApplication::sendEvent(about.lblCollaborate, &click);
    EXPECT_TRUE(opened.starts_with("mailto:")) << opened;
    Platform::SetOpenUrlHandler({});
}

// A hand-edited engine count lists no more than the nine engines there can be.
TEST_F(DialogsTest, NewGameListsAtMostNineEngines) {
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the dialog reads it. Only the first engine has a description; the other eight rows
    // are listed all the same.
    std::ofstream(Dir.File("Kestrun.ini")) << "[Public]\nEnginsCount=100000\nDescription1=One\n";
    TfrmNewGame dialog(Languages);
    EXPECT_EQ(dialog.lsbBEngins->count(), 9);
    EXPECT_EQ(dialog.lsbBEngins->item(0)->text(), "One");
    EXPECT_EQ(dialog.lsbWEngins->count(), 9);
}

// Komi lists a table left empty give no part of the komi, never a negative komi.
TEST_F(DialogsTest, NewGameWithEmptyKomiListsHasNoNegativeKomi) {
    TfrmNewGame dialog(Languages);
    // An emptied combo box has the current index -1. Taken as a number, it would give -1 + 0.75 =
    // -0.25, so a missing choice has to count as 0.
    dialog.cbxKomi->clear();
    EXPECT_EQ(dialog.GetSettings().Komi, 0.75);
    dialog.cbxKomiDec->clear();
    EXPECT_EQ(dialog.GetSettings().Komi, 0);
}

TEST_F(DialogsTest, NewGameTimeControls) {
    TfrmNewGame dialog(Languages);
    EXPECT_FALSE(dialog.GetSettings().Time.Timed()); // untimed unless chosen
    EXPECT_FALSE(dialog.edtMainTime->isEnabled());
    // System is the entry in the time system list, where entry 0 is untimed. The three flags say
    // which fields are enabled; in the expected values the fields that are switched off are 0.
    struct {
        int System;
        TTimeControl Expected;
        bool Period, Periods, Stones;
    } cases[] = {
        {1, {TTimeSystem::Absolute, 20 * 60, 0, 0, 0}, false, false, false},
        {2, {TTimeSystem::ByoYomi, 20 * 60, 30, 5, 0}, true, true, false},
        {3, {TTimeSystem::Canadian, 20 * 60, 30, 0, 25}, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.System);
        dialog.cbxTimeSystem->setCurrentIndex(c.System);
        // The field is in minutes and the settings are in seconds, so 20 becomes 1200.
        dialog.edtMainTime->setValue(20);
        EXPECT_EQ(dialog.GetSettings().Time, c.Expected);
        EXPECT_TRUE(dialog.edtMainTime->isEnabled());
        EXPECT_EQ(dialog.edtPeriod->isEnabled(), c.Period);
        EXPECT_EQ(dialog.edtPeriods->isEnabled(), c.Periods);
        EXPECT_EQ(dialog.edtStones->isEnabled(), c.Stones);
    }
    // Absolute time needs some main time; byo-yomi may go straight into its periods.
    dialog.cbxTimeSystem->setCurrentIndex(1);
    dialog.edtMainTime->setValue(0);
    // With absolute time, 0 minutes is raised to one minute, since no periods would follow. The
    // same 0 is kept for byo-yomi below.
    EXPECT_EQ(dialog.GetSettings().Time.MainSeconds, 60u);
    dialog.cbxTimeSystem->setCurrentIndex(2);
    dialog.edtMainTime->setValue(0);
    EXPECT_EQ(dialog.GetSettings().Time.MainSeconds, 0u);
    dialog.btnRestoreClick();
    EXPECT_FALSE(dialog.GetSettings().Time.Timed());
}
