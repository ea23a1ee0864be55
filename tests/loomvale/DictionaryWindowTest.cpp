/*
 * Drives the dictionary window through its widgets and checks the selected row, the explanation,
 * the status texts and the addresses it asks to open. The fixture writes a word list into a
 * temporary folder and installs recording handlers first, because building a TfrmDictionary
 * already loads the list and reports errors. Tests that need a readme, a settings file or a
 * damaged list write or remove files before they build the form. Two tests do without the fixture:
 * one checks the splash window, the other searches the built program file for names that must not
 * be in it.
 */
#include "mainForm.h"

#include "Fixture.h"
#include "SearchAddress.h"
#include "SplashForm.h"
#include "platform/ProgramPath.h"
#include "platform/Shell.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A program folder of its own with the fixture word list; the desktop's shell and
// message box replaced by recorders.
class DictionaryWindow : public ::testing::Test {
protected:
    // Runs before a test builds its form, so the list is in place and a message raised during
    // construction is recorded instead of opening a box that would wait for a user.
    void SetUp() override {
        WriteBytes(FDir.File("dict.bsd"), FixtureWordList());
        Platform::SetOpenUrlHandler([this](const std::string& url) {
            Opened.push_back(url);
            return true;
        });
        // Only the text is kept; the kind and the title of the message are not checked by these
        // tests.
        Platform::SetShowMessageHandler(
            [this](Platform::TMessageKind, const std::string&, const std::string& text) {
                Messages.push_back(text);
            });
    }
    // The handlers capture this fixture object, which is gone after the test, so they are taken
    // out before they could be called on a dead object.
    void TearDown() override {
        Platform::SetOpenUrlHandler({});
        Platform::SetShowMessageHandler({});
    }

    // The folder is passed with a trailing slash. The settings file is only named here and not
    // created, so a test without one of its own runs on the default search server.
    TLoomvalePaths Paths() const {
        return {FDir.Path() + "/", Platform::ProgramFilePath(), FDir.File("Loomvale.ini")};
    }

    // Types the text as the search field receives it: the text changes, then the key
    // is released.
    static void Type(TfrmDictionary& form, const QString& text) {
        // A key release inserts nothing into a line edit, so the text stays exactly as set,
        // whichever letter key is named below.
        form.edtWord->setText(text);
        QTest::keyRelease(form.edtWord, Qt::Key_A);
    }
    static QString Explanation(TfrmDictionary& form) { return form.memExplain->toPlainText(); }

    TTempDir FDir;
    std::vector<std::string> Opened;
    std::vector<std::string> Messages;
};

TEST_F(DictionaryWindow, OpensWithTheWordListAndStatusTexts) {
    TfrmDictionary form(Paths());
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Loomvale词典(英汉-汉英)"));
    EXPECT_EQ(form.VersionText(), "3.1.2008.7");
    EXPECT_EQ(form.sbDictPanel0->text(), QString::fromUtf8("Loomvale词典(英汉-汉英) V 3.1.2008.7"));
    // The 7 is the number of records in FixtureWordList; a change to that list also changes the
    // rows expected in the tests below.
    EXPECT_EQ(form.sbDictPanel1->text(), QString::fromUtf8("共有词条数: 7"));
    EXPECT_EQ(Explanation(form), QString::fromUtf8("欢迎使用Loomvale词典!"));
    EXPECT_EQ(form.LastSearch(), "");

    QAbstractItemModel* model = form.lsbWords->model();
    // The assertion guards the index calls below, which reach for row 6, the last one.
    ASSERT_EQ(model->rowCount(), 7);
    EXPECT_EQ(model->data(model->index(6, 0)).toString(), QString::fromUtf8("中文"));
    EXPECT_EQ(model->data(model->index(4, 0)).toString(), QString::fromUtf8("丄"));
    // The splash window has gone.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TfrmSplash*>(widget), nullptr);
}

// The readme has to exist before the form is built; its text then replaces the welcome line.
TEST_F(DictionaryWindow, ShowsTheReadmeWhenThereIsOne) {
    WriteBytes(FDir.File("readme.txt"), "词典说明\nline two\n");
    TfrmDictionary form(Paths());
    EXPECT_EQ(Explanation(form), QString::fromUtf8("词典说明\nline two\n"));
}

TEST_F(DictionaryWindow, TypingJumpsToTheFirstMatch) {
    TfrmDictionary form(Paths());
    // "aPP" picks row 1, the first of Apple and apply, while "APPLY" fits only row 2. The
    // characters at rows 4 and 5 differ only in a second byte that looks like A and a, so they
    // show that folding leaves Chinese text alone.
    const std::vector<std::tuple<QString, int, QString>> cases = {
        {"aPP", 1, QString::fromUtf8("苹果\n(fruit)")},
        {"APPLY", 2, QString::fromUtf8("申请 {form}")},
        {QString::fromUtf8("乤"), 5, "second of two"},
        {QString::fromUtf8("丄"), 4, "first of two"},
        {QString::fromUtf8("中"), 6, "Chinese"},
        // Nothing matches: the first row and its explanation.
        {"qqq", 0, QString::fromUtf8("斑马")},
        {"abc", 0, QString::fromUtf8("斑马")},
    };
    // One form serves all cases, so each search starts from the row the last one left. LastSearch
    // takes the typed text even when nothing matched.
    for (const auto& [text, row, explanation] : cases) {
        Type(form, text);
        EXPECT_EQ(form.SelectedRow(), row) << text.toStdString();
        EXPECT_EQ(Explanation(form), explanation) << text.toStdString();
        EXPECT_EQ(form.LastSearch(), text.toStdString());
    }
}

TEST_F(DictionaryWindow, KeysThatDoNotChangeTheTextDoNotSearch) {
    TfrmDictionary form(Paths());
    Type(form, "ab");
    EXPECT_EQ(form.SelectedRow(), 3);
    // Row 6 is chosen by hand so that an unwanted search would show: searching "ab" again would
    // move the selection back to row 3.
    form.lsbWords->setCurrentIndex(form.lsbWords->model()->index(6, 0));
    QTest::keyRelease(form.edtWord, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(form.SelectedRow(), 6);
    EXPECT_EQ(Explanation(form), "Chinese");
}

TEST_F(DictionaryWindow, ArrowKeysStepThroughTheList) {
    TfrmDictionary form(Paths());
    form.show();
    // A widget has the focus only while its window is the active one, so the hasFocus checks below
    // depend on this and on show().
    QApplication::setActiveWindow(&form);
    form.edtWord->setFocus();

    Type(form, "ab");
    // Down is released in the search field, yet it moves the list from row 3 to row 4 and passes
    // the focus to the list.
    QTest::keyRelease(form.edtWord, Qt::Key_Down);
    EXPECT_EQ(form.SelectedRow(), 4);
    EXPECT_EQ(Explanation(form), "first of two");
    EXPECT_TRUE(form.lsbWords->hasFocus());
    // Arrow keys do not count as a new search.
    EXPECT_EQ(form.LastSearch(), "ab");

    form.edtWord->setFocus();
    // The first Up gives the focus to the list, but QTest sends the second one to the field
    // directly, so both count: 4, 3, 2.
    QTest::keyRelease(form.edtWord, Qt::Key_Up);
    QTest::keyRelease(form.edtWord, Qt::Key_Up);
    EXPECT_EQ(form.SelectedRow(), 2);

    // Up on the first row and Down on the last change nothing but the focus.
    Type(form, "zebra");
    form.edtWord->setFocus();
    QTest::keyRelease(form.edtWord, Qt::Key_Up);
    EXPECT_EQ(form.SelectedRow(), 0);
    EXPECT_TRUE(form.lsbWords->hasFocus());
    Type(form, QString::fromUtf8("中文"));
    form.edtWord->setFocus();
    QTest::keyRelease(form.edtWord, Qt::Key_Down);
    EXPECT_EQ(form.SelectedRow(), 6);
    EXPECT_EQ(Explanation(form), "Chinese");
    EXPECT_TRUE(form.lsbWords->hasFocus());

    // Moving inside the list itself shows each entry too.
    QTest::keyClick(form.lsbWords, Qt::Key_Up);
    EXPECT_EQ(form.SelectedRow(), 5);
    EXPECT_EQ(Explanation(form), "second of two");
}

// The click handlers are called directly after the current row is set, as a mouse click would set
// it. A double click copies the decoded headword into the search field.
TEST_F(DictionaryWindow, ClickAndDoubleClick) {
    TfrmDictionary form(Paths());
    form.lsbWords->setCurrentIndex(form.lsbWords->model()->index(2, 0));
    form.lsbWordsClick();
    EXPECT_EQ(Explanation(form), QString::fromUtf8("申请 {form}"));
    form.lsbWordsDblClick();
    EXPECT_EQ(form.edtWord->text(), "apply");
    form.lsbWords->setCurrentIndex(form.lsbWords->model()->index(6, 0));
    form.lsbWordsDblClick();
    EXPECT_EQ(form.edtWord->text(), QString::fromUtf8("中文"));
}

TEST_F(DictionaryWindow, EnterSelectsTheTypedText) {
    TfrmDictionary form(Paths());
    form.edtWord->setText("apple");
    // Removes any selection first, so the one found afterwards can only come from the Enter key.
    form.edtWord->deselect();
    QTest::keyPress(form.edtWord, Qt::Key_Return);
    EXPECT_EQ(form.edtWord->selectedText(), "apple");
    // Enter alone is no navigation key: it searches as any other key does.
    QTest::keyRelease(form.edtWord, Qt::Key_Return);
    EXPECT_EQ(form.SelectedRow(), 1);
    // Without Ctrl, Enter does not open the search page.
    EXPECT_TRUE(Opened.empty());
}

TEST_F(DictionaryWindow, CtrlEnterAndTheButtonOpenTheSameEscapedAddress) {
    TfrmDictionary form(Paths());
    form.edtWord->setText(QString::fromUtf8("  中文 & more "));
    QTest::keyRelease(form.edtWord, Qt::Key_Return, Qt::ControlModifier);
    QTest::mouseClick(form.spbSearch, Qt::LeftButton);
    // The outer blanks are trimmed, the inner ones become %20 and the ampersand %26, while each
    // Chinese character gives three escaped UTF-8 bytes. The address is expected twice, once from
    // the key and once from the button.
    const std::string expected = std::string(SearchAddress::DefaultServer) +
                                 "/pellmor/search/search.php?productid=LMV3.1.2008.7"
                                 "&engine=default&target=%E4%B8%AD%E6%96%87%20%26%20more";
    EXPECT_EQ(Opened, (std::vector<std::string>{expected, expected}));

    Opened.clear();
    // A field that is empty or holds only blanks opens nothing, neither by the key nor by the
    // button.
    for (const char* blank : {"", "   "}) {
        form.edtWord->setText(blank);
        QTest::keyRelease(form.edtWord, Qt::Key_Enter, Qt::ControlModifier);
        form.spbSearchClick();
    }
    EXPECT_TRUE(Opened.empty());
}

TEST_F(DictionaryWindow, SearchServerComesFromTheSettingsFile) {
    // The server is written with a trailing slash, yet the expected address has just one slash
    // before the path.
    WriteBytes(FDir.File("Loomvale.ini"), "[Public]\nSearchServer=https://dict.example.org/\n");
    TfrmDictionary form(Paths());
    form.edtWord->setText("tea");
    form.spbSearchClick();
    // Stops here if nothing was opened, since the next check reads the first element.
    ASSERT_EQ(Opened.size(), 1u);
    EXPECT_EQ(Opened[0], "https://dict.example.org/pellmor/search/search.php"
                         "?productid=LMV3.1.2008.7&engine=default&target=tea");
}

TEST_F(DictionaryWindow, LoadErrorIsShownAndTheWindowOpensEmpty) {
    // In the first case all seven records are sound and only the extra line break fails. The
    // window still shows no rows, although a TDictionary keeps the records read before such an
    // error.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {FixtureWordList() + "\r\n", "start \"{\" not found!"},
        {"{{a}{b\\x}}", "Unknow format: \\x"},
    };
    for (const auto& [bytes, message] : cases) {
        // Each pass builds a new form, so the messages of the pass before must go first for the
        // exact comparison to hold.
        Messages.clear();
        WriteBytes(FDir.File("dict.bsd"), bytes);
        TfrmDictionary form(Paths());
        EXPECT_EQ(Messages, std::vector<std::string>{message});
        EXPECT_EQ(form.lsbWords->model()->rowCount(), 0);
        EXPECT_EQ(form.sbDictPanel0->text(), "");
        EXPECT_EQ(form.sbDictPanel1->text(), "");
        // Typing into the empty list neither crashes nor selects anything.
        Type(form, "a");
        // -1 means no row is selected; Find answers 0 on an empty list, which must not turn into a
        // selected row.
        EXPECT_EQ(form.SelectedRow(), -1);
        for (QWidget* widget : QApplication::topLevelWidgets())
            EXPECT_EQ(qobject_cast<TfrmSplash*>(widget), nullptr);
    }
}

TEST_F(DictionaryWindow, MissingWordListIsReported) {
    // Takes away the list that SetUp wrote, so this is a file error and not a format error.
    std::remove(FDir.File("dict.bsd").c_str());
    TfrmDictionary form(Paths());
    ASSERT_EQ(Messages.size(), 1u);
    // Only the file name is looked for, as the wording of a system error depends on the platform.
    EXPECT_NE(Messages[0].find("dict.bsd"), std::string::npos);
    EXPECT_EQ(form.lsbWords->model()->rowCount(), 0);
}

TEST(SplashWindow, ShowsTheShortVersion) {
    TfrmSplash splash(Platform::ProgramFilePath());
    EXPECT_EQ(splash.lblVersion->text(), "3.1.2008.7");
    EXPECT_EQ(splash.lblWait->text(), QString::fromUtf8("正在读取词库， 请稍候..."));
}

} // namespace

// Text that comes without a key release of its own: an input method's characters, a
// paste. Each is searched at once.
TEST_F(DictionaryWindow, TextWithoutAKeySearchesToo) {
    TfrmDictionary form(Paths());
    const struct {
        const char* Name;
        std::function<void(QLineEdit*)> Enter;
        int Row;
    } cases[] = {
        {"input method",
         [](QLineEdit* edit) {
             // A commit string enters the field without a key press or release, so a search tied
             // to key releases alone would miss it.
             QInputMethodEvent commit;
             commit.setCommitString(QString::fromUtf8("中"));
             QApplication::sendEvent(edit, &commit);
         },
         6},
        {"paste", [](QLineEdit* edit) { edit->insert("apply"); }, 2},
    };
    for (const auto& c : cases) {
        // Without clearing, the pasted word would follow the committed character, and the joined
        // text would match no headword and give row 0.
        form.edtWord->clear();
        c.Enter(form.edtWord);
        EXPECT_EQ(form.SelectedRow(), c.Row) << c.Name;
    }
}

// A held Ctrl+Enter repeats its key events; the search page opens once.
TEST_F(DictionaryWindow, AHeldCtrlEnterOpensOnePage) {
    TfrmDictionary form(Paths());
    form.edtWord->setText("tea");
    // Three pairs of press and release are marked as auto-repeat, as Qt reports a held key, and
    // the last pair is the real one. Opening on each release would give four pages.
    for (bool repeat : {true, true, true, false}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier, QString(), repeat);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::ControlModifier, QString(),
                          repeat);
        QApplication::sendEvent(form.edtWord, &press);
        QApplication::sendEvent(form.edtWord, &release);
    }
    EXPECT_EQ(Opened.size(), 1u);
}

// Loomvale carries no cipher library and none of Kestrun's language tables.
TEST(LoomvaleProgram, LinksOnlyWhatItUses) {
    // Reads the built program as plain bytes; its path comes from a macro that the build defines.
    QFile program(LOOMVALE_PROGRAM);
    ASSERT_TRUE(program.open(QIODevice::ReadOnly)) << LOOMVALE_PROGRAM;
    const QByteArray bytes = program.readAll();
    // A dynamically linked program names the libraries it needs inside its own file, so a search
    // of the bytes finds such a link.
    EXPECT_FALSE(bytes.contains("libquennel"));
    // Resource names are stored in UTF-16.
    const QByteArray tableName(reinterpret_cast<const char*>(u"SIMPLIFIEDCHINESE"), 34);
    QByteArray bigEndian;
    // Swaps the two bytes of each character, so 53 00 for S becomes 00 53 on a little-endian
    // machine. Both orders are searched for, whichever one the resource data uses.
    for (int i = 0; i + 1 < tableName.size(); i += 2)
        bigEndian.append(tableName[i + 1]).append(tableName[i]);
    EXPECT_FALSE(bytes.contains(bigEndian));
    EXPECT_FALSE(bytes.contains(tableName));
}
