/*
 * Follows translated texts from table to window. TLanguageTable splits a text into key=value lines
 * and decodes the values; TLanguageHelper loads one such table by id, built in for 2 to 4 and from
 * a file for 5, and fills a file's gaps with the built-in Simplified Chinese. ApplyTo then walks a
 * window and looks up each handled control under "<window>-<control>", so the object names given
 * to the widgets here decide which text they get. TMultiLanguageForm puts hooks around that change
 * and hands an owner's language on to its dialogs. Helpers built on a /nonexistent path are not
 * asked for id 5, the one choice that needs the file.
 */
#include "settings/LanguageHelper.h"
#include "settings/multiLanguageForm.h"

#include "platform/ProgramPath.h"
#include "support/TempDir.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

namespace {

// Binary mode keeps the line ends as given. The stream closes at the end of the statement, so the
// file is complete before a helper opens it.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A line break at the end of the file adds no empty last line, so the size is the number of rows.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

// Without an equals sign find gives npos and the whole line is the key.
std::string KeyOf(const std::string& line) {
    return line.substr(0, line.find('='));
}

// Cuts at the first equals sign, so c=x=y gives x=y. Without one, npos + 1 wraps to 0 and the
// whole line comes back.
std::string ValueOf(const std::string& line) {
    return line.substr(line.find('=') + 1);
}

// A selection box of the program's own, like a colour box: its items are not the table's.
class TColorBox : public QComboBox {
public:
    using QComboBox::QComboBox;
};

// The parent owns the widget and deletes it. With a null parent the caller has to hand it to an
// owner, as the tab page below is handed to addTab.
template <typename T> T* Make(QWidget* parent, const char* name) {
    auto* widget = new T(parent);
    widget->setObjectName(name);
    return widget;
}

// The controls of the new game dialog that the table covers, and a few it does not.
struct TNewGameDialog {
    // Declared first because the initializers below pass &Form as parent; its destructor deletes
    // the controls.
    QDialog Form;
    QPushButton* BtnOK = Make<QPushButton>(&Form, "btnOK");
    QGroupBox* GbxBlack = Make<QGroupBox>(&Form, "gbxBlack");
    QRadioButton* RdbBHuman = Make<QRadioButton>(GbxBlack, "rdbBHuman");
    QLabel* LblBoardSize = Make<QLabel>(&Form, "lblBoardSize");
    QComboBox* CbxKomi = Make<QComboBox>(&Form, "cbxKomi");
    QComboBox* CbxKomiDec = Make<QComboBox>(&Form, "cbxKomiDec");
    QSlider* TkbBLevel = Make<QSlider>(&Form, "tkbBLevel");
    QListWidget* LsbBEngins = Make<QListWidget>(&Form, "lsbBEngins");
    TColorBox* CbxColor = Make<TColorBox>(&Form, "cbxColor");
    QLineEdit* EdtNote = Make<QLineEdit>(&Form, "edtNote");

    // The starting texts and items differ from the table's, so a test can tell a translated
    // control from one that was emptied or left alone.
    TNewGameDialog() {
        Form.setObjectName("frmNewGame");
        Form.setWindowTitle("design caption");
        EdtNote->setText("design text");
        TkbBLevel->setRange(1, 10);
        TkbBLevel->setValue(8);
        LsbBEngins->addItems({"GNU Go 3.4"});
        CbxColor->addItems({"red", "blue"});
    }
};

QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

// The text mixes \r\n, \n and \r, and each of them ends one line. The last break adds no eighth
// line.
TEST(LanguageTable, ParsesLinesAndKeys) {
    TLanguageTable table;
    table.LoadText("a=1\r\nB=2\nno equals here\rc=x=y\r\nA=second\r\nempty=\r\n=nokey\r\n");
    EXPECT_EQ(table.Lines().size(), 7u);
    EXPECT_EQ(table.Value("a"), "1");
    EXPECT_EQ(table.Value("A"), "1"); // the first line of a key counts, case ignored
    EXPECT_EQ(table.Value("b"), "2");
    EXPECT_EQ(table.Value("C"), "x=y");
    EXPECT_TRUE(table.Contains("EMPTY"));
    EXPECT_EQ(table.Value("empty"), "");
    // The line is kept among the seven but has no key, while "=nokey" has an empty one.
    EXPECT_FALSE(table.Contains("no equals here"));
    EXPECT_EQ(table.Value("missing"), "");
    EXPECT_EQ(table.Value(""), "nokey");
    table.Clear();
    EXPECT_TRUE(table.Lines().empty());
    EXPECT_EQ(table.Value("a"), "");
}

// A # starts an escape: ## is one #, and # with two hex digits is one byte. "###" gives "##", as
// the first two make one # and the last, with nothing after it, stands for itself. A single digit
// at the end yields nothing, and digits that are not hex yield a zero byte.
TEST(LanguageTable, EscapesAndOddInput) {
    struct TCase {
        std::string Raw, Decoded;
    };
    const TCase cases[] = {
        {"A##B", "A#B"},  {"#41", "A"}, {"#41#0D#0A", "A\r\n"},
        {"end#", "end#"}, {"#4", ""},   {"#zzB", std::string(1, '\0') + "B"},
        {"###", "##"},    {"", ""},     {"plain", "plain"},
    };
    for (const TCase& c : cases) {
        TLanguageTable table;
        table.LoadText("k=" + c.Raw);
        EXPECT_EQ(table.Value("K"), c.Decoded) << c.Raw;
    }
    TLanguageTable table;
    // The length is given because the text holds a NUL, where a plain literal would be cut. The
    // first three lines are empty and have no key; "==" is the first line with an empty key, and
    // its value is the second equals sign.
    table.LoadText(std::string("\r\n\n\r==\r\n\0=\xff\xfe", 12));
    EXPECT_EQ(table.Value(""), "=");
}

// A break ends an item instead of separating two: "\r\n" is one empty item, and a break at the end
// adds none. Empty items in the middle stay, so positions in a list do not shift.
TEST(LanguageTable, SplitsItems) {
    using TLines = std::vector<std::string>;
    EXPECT_EQ(TLanguageTable::SplitLines("0\r\n1/4\r\n1/2\r\n3/4\r\n"),
              (TLines{"0", "1/4", "1/2", "3/4"}));
    EXPECT_EQ(TLanguageTable::SplitLines("a\nb"), (TLines{"a", "b"}));
    EXPECT_EQ(TLanguageTable::SplitLines("a\r\n\r\nb\r"), (TLines{"a", "", "b"}));
    EXPECT_EQ(TLanguageTable::SplitLines(""), TLines{});
    EXPECT_EQ(TLanguageTable::SplitLines("\r\n"), TLines{""});
}

TEST(LanguageHelper, BuiltInTablesMatchTheirSources) {
    struct TCase {
        int Id;
        const char* Resource;
        const char* Source;
    };
    const TCase cases[] = {{2, "SIMPLIFIEDCHINESE", "SimplifiedChinese"},
                           {3, "TRADITIONALCHINESE", "TraditionalChinese"},
                           {4, "ENGLISH", "English"}};
    // Filled by the first language and then compared with the others, so that all three hold the
    // same keys in the same order.
    std::vector<std::string> firstKeys;
    for (const TCase& c : cases) {
        // The rows of the windows in the tables, every language alike.
        constexpr std::size_t Rows = 124;
        QFile raw(QStringLiteral(":/LANGUAGE/") + c.Resource);
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly)) << c.Resource;
        // Each row ends in \r\n, the last one too. Breaks inside a value have to be written as
        // escapes, or this count would pass 124.
        EXPECT_EQ(raw.readAll().count("\r\n"), static_cast<qsizetype>(Rows)) << c.Resource;

        TLanguageHelper languages("/nonexistent/Kestrun.lan");
        languages.LoadLanguage(c.Id);
        const auto& lines = languages.Values().Lines();
        ASSERT_EQ(lines.size(), Rows) << c.Resource;
        const auto source = ReadLines(std::string(KESTRUN_SOURCE_DIR) + "/src/settings/languages/" +
                                      c.Source + ".txt");
        // An ASSERT, because the loop below indexes source by the table's rows and would run past
        // the end of a shorter list.
        ASSERT_EQ(source.size(), Rows);
        std::vector<std::string> keys;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string key = KeyOf(lines[i]);
            keys.push_back(key);
            EXPECT_EQ(key, KeyOf(source[i]));
            // Every value comes back from its code page exactly as written.
            const std::string text = languages.TranslateUtf8(key);
            // The source row is still raw, escapes included, so it is decoded before it is
            // compared with the helper's text.
            EXPECT_EQ(text, TSimpleEncode().Decode(ValueOf(source[i]))) << key;
            // No text has a question mark of its own, so one here would mean a character lost in
            // the conversion. A new text with a question mark would need this check changed.
            EXPECT_EQ(text.find('?'), std::string::npos) << key;
        }
        if (firstKeys.empty())
            firstKeys = keys;
        EXPECT_EQ(keys, firstKeys) << c.Resource;
    }
    // The blocks stand in their order, separated by the three x lines.
    EXPECT_EQ(firstKeys[0], "frmMain-mnuGame");
    // The positions add up to the 124 rows: 43 for the main window, x1, 32 for the new game, x2,
    // 25 for the options, x3 and 21 for the network game. A row added to one block moves all
    // positions after it.
    EXPECT_EQ(firstKeys[43], "x1");
    EXPECT_EQ(firstKeys[44], "frmNewGame");
    EXPECT_EQ(firstKeys[76], "x2");
    EXPECT_EQ(firstKeys[77], "frmOption");
    EXPECT_EQ(firstKeys[102], "x3");
    EXPECT_EQ(firstKeys[103], "frmNewNetGame");
}

TEST(LanguageHelper, TellingRows) {
    struct TCase {
        const char* Key;
        const char* English;
        const char* Simplified;
        const char* Traditional;
    };
    // The komi row shows a whole list in one value: eleven items, each ended by \r\n, which
    // ApplyTo turns into the items of a box.
    const TCase cases[] = {
        {"frmMain-mnuGame", "&Game", "围棋(&G)", "圍棋(&G)"},
        {"frmMain-mnuPlayPass", "&Pass", "弃权一手(&P)", "棄權一手(&P)"},
        {"frmMain-mnuGameSep1", "-", "-", "-"},
        {"frmMain-mnuGameNewNetworkGame", "Networ&k Game", "网络对局(&K)", "网絡對局(&K)"},
        {"frmNewGame", "Create a new game", "新局", "新局"},
        {"frmNewGame-lblBoardSize", "19", "19", "19"},
        {"frmNewGame-cbxKomi", "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n",
         "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n",
         "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n"},
        {"frmOption-lblWeak", "Weak", "弱", "弱"},
        {"frmNewNetGame-edtPort", "1976", "1976", "1976"},
        {"frmNewNetGame-btncancel", "&Cancel", "取消(&C)", "取消(&C)"},
    };
    // Each helper holds its own table, so three languages can be loaded side by side.
    TLanguageHelper english("/nonexistent"), simplified("/nonexistent"),
        traditional("/nonexistent");
    english.LoadLanguage(4);
    simplified.LoadLanguage(2);
    traditional.LoadLanguage(3);
    for (const TCase& c : cases) {
        EXPECT_EQ(english.TranslateUtf8(c.Key), c.English);
        EXPECT_EQ(simplified.TranslateUtf8(c.Key), c.Simplified);
        EXPECT_EQ(traditional.TranslateUtf8(c.Key), c.Traditional);
    }
    // Keys are found whatever their case, and a key in no table gives an empty text, not the key
    // itself.
    EXPECT_EQ(english.Translate("FRMNEWGAME-BTNOK"), QString("O&K"));
    EXPECT_EQ(english.Translate("frmNewGame-nothing"), QString());
}

// An id outside 2 to 5 is not kept but becomes 1, so Current tells which table is in use and not
// what was asked for: 6 and -3 both read back as 1. Before the first load Current has no value.
TEST(LanguageHelper, UnknownIdsLoadSimplifiedChinese) {
    for (int id : {0, 1, 6, 255, -3}) {
        TLanguageHelper languages("/nonexistent");
        EXPECT_FALSE(languages.Current().has_value());
        languages.LoadLanguage(id);
        EXPECT_EQ(languages.Current(), id == 0 || id == 1 || id > 5 || id < 0 ? 1 : id);
        EXPECT_EQ(languages.TranslateUtf8("frmMain-mnuGame"), "围棋(&G)") << id;
    }
}

TEST(LanguageHelper, TableFileIsReadOncePerChoice) {
    TTempDir dir;
    const std::string path = dir.File("Kestrun.lan");
    WriteFile(path, "FRMNEWGAME-BTNOK=Go\nfrmNewGame=Neues Spiel\n");
    TLanguageHelper languages(path);
    languages.LoadLanguage(5);
    EXPECT_EQ(languages.Translate("frmNewGame-btnOK"), QString("Go"));
    WriteFile(path, "frmNewGame-btnOK=Los\n");
    languages.LoadLanguage(5); // already loaded: the file is not read again
    EXPECT_EQ(languages.Translate("frmNewGame-btnOK"), QString("Go"));
    // Only a change to another id and back makes the helper read the file again.
    languages.LoadLanguage(4);
    languages.LoadLanguage(5);
    EXPECT_EQ(languages.Translate("frmNewGame-btnOK"), QString("Los"));
    // A key the file lacks takes the built-in Simplified Chinese text.
    EXPECT_EQ(languages.Translate("frmNewGame"), QString::fromUtf8("新局"));

    WriteFile(path, "frmNewGame=新局 ünïcode\n");
    // Id 5 is still loaded here, so another language has to come between for the new text to be
    // read. The text mixes Chinese with accented Latin letters, which shows that the file is taken
    // as UTF-8.
    languages.LoadLanguage(2);
    languages.LoadLanguage(5);
    EXPECT_EQ(languages.Translate("frmNewGame"), QString::fromUtf8("新局 ünïcode"));
}

TEST(LanguageHelper, DefaultTableFileSitsBesideTheProgram) {
    // Whatever the program is called, id 5 reads "<program>.lan".
    TLanguageHelper languages;
    const std::string expected = Platform::ProgramPathWithExtension(".lan");
    // With a real table beside the test program the load would succeed and nothing would be
    // thrown.
    if (QFile::exists(QString::fromStdString(expected)))
        GTEST_SKIP() << expected << " exists";
    try {
        languages.LoadLanguage(5);
        FAIL() << "no table file, no table";
    } catch (const std::runtime_error& e) {
        // The message has to name the full path, so that the user can see which file is missing.
        EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
    }
}

// The error is raised, and the windows made afterwards still get texts and list items
// (an empty komi list would start a game with a komi of -1.25).
TEST(LanguageHelper, MissingTableFileRaisesAndFallsBackToTheBuiltInTable) {
    TTempDir dir;
    TLanguageHelper languages(dir.File("Kestrun.lan"));
    languages.LoadLanguage(4);
    EXPECT_THROW(languages.LoadLanguage(5), std::runtime_error);
    // The switch to 5 holds although the load threw, and the English rows are gone. Lookups
    // therefore find an empty table and take the built-in Simplified Chinese, not the language
    // shown before.
    EXPECT_EQ(languages.Current(), 5);
    EXPECT_TRUE(languages.Values().Lines().empty());
    EXPECT_EQ(languages.Translate("frmNewGame-btnOK"), QString::fromUtf8("确定(&O)"));
    EXPECT_EQ(TLanguageTable::SplitLines(languages.TranslateUtf8("frmNewGame-cbxKomi")).size(),
              11u);
    EXPECT_EQ(TLanguageTable::SplitLines(languages.TranslateUtf8("frmNewGame-cbxKomiDec")).size(),
              4u);
    // A folder where the file should be is no table either.
    TLanguageHelper folder(dir.Path());
    EXPECT_THROW(folder.LoadLanguage(5), std::runtime_error);
}

TEST(ApplyTo, EnglishNewGameDialog) {
    TLanguageHelper languages("/nonexistent");
    languages.LoadLanguage(4);
    TNewGameDialog dialog;
    // An item from before shows that the list is replaced and not appended to.
    dialog.CbxKomi->addItems({"old"});
    languages.ApplyTo(&dialog.Form);
    EXPECT_EQ(dialog.Form.windowTitle(), QString("Create a new game"));
    EXPECT_EQ(dialog.BtnOK->text(), QString("O&K"));
    EXPECT_EQ(dialog.GbxBlack->title(), QString("Play Black"));
    EXPECT_EQ(dialog.RdbBHuman->text(), QString("&Human"));
    EXPECT_EQ(dialog.LblBoardSize->text(), QString("19"));
    EXPECT_EQ(Items(dialog.CbxKomi),
              QStringList({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    // Qt selects the first item by itself when an empty box is filled, so -1 takes a deliberate
    // step. Code that needs a selection has to make it after the translation.
    EXPECT_EQ(dialog.CbxKomi->currentIndex(), -1); // the selection is lost
    EXPECT_EQ(Items(dialog.CbxKomiDec), QStringList({"0", "1/4", "1/2", "3/4"}));
    EXPECT_EQ(dialog.TkbBLevel->value(), 8);                         // untouched kind
    EXPECT_EQ(Items(dialog.CbxColor), QStringList({"red", "blue"})); // derived box
    EXPECT_EQ(dialog.LsbBEngins->count(), 0); // a handled kind without a key is emptied
    // A line edit is a handled kind as well: with no key for it, the design text is cleared.
    EXPECT_EQ(dialog.EdtNote->text(), QString());
}

TEST(ApplyTo, TableFileWithOneKey) {
    TTempDir dir;
    WriteFile(dir.File("Kestrun.lan"), "FRMNEWGAME-BTNOK=Go\r\n");
    TLanguageHelper languages(dir.File("Kestrun.lan"));
    languages.LoadLanguage(5);
    TNewGameDialog dialog;
    languages.ApplyTo(&dialog.Form);
    EXPECT_EQ(dialog.BtnOK->text(), QString("Go"));
    // Every key the file lacks takes the built-in Simplified Chinese text.
    EXPECT_EQ(dialog.Form.windowTitle(), QString::fromUtf8("新局"));
    EXPECT_EQ(dialog.GbxBlack->title(), QString::fromUtf8("黑棋"));
    // Lists go through the same fallback as captions, so a file with a single row still leaves the
    // komi boxes filled.
    EXPECT_EQ(dialog.CbxKomi->count(), 11);
    EXPECT_EQ(dialog.CbxKomiDec->count(), 4);
}

// A table text that looks like markup is shown as it stands: no picture or link is
// loaded from it.
TEST(ApplyTo, TableTextsArePlainText) {
    TTempDir dir;
    WriteFile(dir.File("Kestrun.lan"),
              "frmNewGame-lblBoardSize=<img src=\"/etc/x.png\"><b>19</b>\n");
    TLanguageHelper languages(dir.File("Kestrun.lan"));
    languages.LoadLanguage(5);
    TNewGameDialog dialog;
    languages.ApplyTo(&dialog.Form);
    // The format is the telling check. A QLabel guesses by default whether its text is rich, and
    // text() returns the same string either way.
    EXPECT_EQ(dialog.LblBoardSize->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.LblBoardSize->text(), QString("<img src=\"/etc/x.png\"><b>19</b>"));
}

// Keys for menus, actions and tab pages are built from the main window's name and their own, at
// whatever depth they sit: the page here lies below a panel and a tab widget. The tool button's
// text is not translated.
TEST(ApplyTo, MainWindowMenusPagesAndOwnedDialogs) {
    QMainWindow main;
    main.setObjectName("frmMain");
    QMenu* game = main.menuBar()->addMenu("design");
    game->setObjectName("mnuGame");
    QAction* newGame = game->addAction("design");
    newGame->setObjectName("mnuGameNew");
    QAction* separator = game->addSeparator();
    separator->setObjectName("mnuGameSep1");
    QToolBar* toolBar = main.addToolBar("tools");
    toolBar->setObjectName("tlbGo");
    auto* toolButton = Make<QToolButton>(toolBar, "tlbNewGame");
    toolButton->setText("tool");
    toolBar->addWidget(toolButton);
    auto* panel = Make<QFrame>(&main, "pnlBoard");
    auto* pages = Make<QTabWidget>(panel, "pgcPages");
    auto* page = Make<QWidget>(nullptr, "mnuView"); // any key will do for a page
    // The tab widget takes ownership of the page, and the tab's caption is looked up by the page's
    // object name.
    pages->addTab(page, "design");
    // A dialog owned by the main window keeps its own texts.
    TNewGameDialog owned;
    // The dialog becomes a child of main but stays a window of its own, which is where ApplyTo has
    // to stop. It is declared after main so that it is destroyed first; otherwise main would try
    // to delete a form it did not allocate.
    owned.Form.setParent(&main, Qt::Dialog);
    owned.BtnOK->setText("Keep");

    TLanguageHelper languages("/nonexistent");
    // The second round starts from Chinese texts, so it only succeeds if lookups go by object name
    // and not by the text shown.
    for (int id : {2, 4}) {
        languages.LoadLanguage(id);
        languages.ApplyTo(&main);
    }
    EXPECT_EQ(main.windowTitle(), QString()); // no caption key for the main window
    EXPECT_EQ(game->title(), QString("&Game"));
    EXPECT_EQ(newGame->text(), QString("&New Game"));
    EXPECT_TRUE(separator->isSeparator());
    EXPECT_EQ(toolButton->text(), QString("tool"));
    EXPECT_EQ(pages->tabText(0), QString("&View"));
    EXPECT_EQ(owned.BtnOK->text(), QString("Keep"));
    // A null window is accepted and ignored.
    languages.ApplyTo(nullptr);
}

namespace {

// A translated window that records what its hooks saw.
class TTestForm : public QDialog, public TMultiLanguageForm {
public:
    // DoCreate runs last, since it may translate BtnOK and calls hooks that read it. The overrides
    // are already in effect there, because the body of this class's own constructor is running.
    TTestForm(TLanguageHelper& languages, QWidget* owner, const char* name, bool create = true)
        : QDialog(owner), TMultiLanguageForm(*this, languages) {
        setObjectName(name);
        BtnOK = Make<QPushButton>(this, "btnOK");
        BtnOK->setText("design");
        if (create)
            DoCreate();
    }
    QPushButton* BtnOK;
    bool Allowed = true;
    // The hooks log themselves in call order. The after entry also records the button's text,
    // which proves that it ran once the translation was in place.
    std::vector<std::string> Calls;
    // The button's text when FormCreate ran, which tells whether the language was applied before
    // or after creation.
    QString TextAtCreation;

protected:
    bool CanChangeLanguage() override { return Allowed; }
    void BeforeLanguageChange() override { Calls.push_back("before"); }
    void AfterLanguageChange() override { Calls.push_back("after:" + BtnOK->text().toStdString()); }
    void FormCreate() override {
        Calls.push_back("create");
        TextAtCreation = BtnOK->text();
    }
};

} // namespace

TEST(MultiLanguageForm, ChangeLanguageRunsTheHooksInOrder) {
    TLanguageHelper languages("/nonexistent");
    TTestForm form(languages, nullptr, "frmNewGame");
    EXPECT_EQ(form.Calls, std::vector<std::string>{"create"}); // no owner: no language
    EXPECT_EQ(form.TextAtCreation, QString("design"));
    form.ChangeLanguage(4);
    EXPECT_EQ(form.Calls, (std::vector<std::string>{"create", "before", "after:O&K"}));
    form.Allowed = false;
    // The refusal is asked for before anything else happens: no hook runs, and the helper shared
    // by all windows stays at 4.
    form.ChangeLanguage(2);
    EXPECT_EQ(form.Calls.size(), 3u);
    EXPECT_EQ(languages.Current(), 4);
}

// A form takes its language from its owner during DoCreate, ahead of FormCreate, so creation code
// already sees translated texts and filled lists.
TEST(MultiLanguageForm, DialogsTakeTheOwnersLanguageBeforeCreation) {
    TLanguageHelper languages("/nonexistent");
    TTestForm main(languages, nullptr, "frmMain");
    main.ChangeLanguage(3);
    TTestForm dialog(languages, &main, "frmNewGame");
    EXPECT_EQ(dialog.TextAtCreation, QString::fromUtf8("確定(&O)"));
    EXPECT_EQ(dialog.Calls.front(), "before");
    EXPECT_EQ(dialog.Calls.back(), "create");
    // A dialog made under a plain window stays as designed.
    QWidget plain;
    // The shared helper still has language 3 loaded. It is the owner that counts, and a plain
    // QWidget has no language to hand on.
    TTestForm orphan(languages, &plain, "frmNewGame");
    EXPECT_EQ(orphan.TextAtCreation, QString("design"));
}

TEST(MultiLanguageForm, UnreadableTableKeepsTheWindowsTexts) {
    TTempDir dir;
    TLanguageHelper languages(dir.File("Kestrun.lan"));
    TTestForm main(languages, nullptr, "frmNewGame");
    main.ChangeLanguage(4);
    // The load fails between the two hooks, before any text is touched, so the window stays
    // English. Work done in BeforeLanguageChange therefore cannot count on AfterLanguageChange to
    // undo it.
    EXPECT_THROW(main.ChangeLanguage(5), std::runtime_error);
    EXPECT_EQ(main.BtnOK->text(), QString("O&K"));
    EXPECT_EQ(main.Calls.back(), "before"); // never reached AfterLanguageChange
    // Windows made afterwards get the built-in Simplified Chinese texts until another id
    // is chosen.
    TTestForm dialog(languages, &main, "frmNewGame");
    EXPECT_EQ(dialog.TextAtCreation, QString::fromUtf8("确定(&O)"));
}
