// The windows' own texts in each interface language, and what they tell screen readers.
#include "game/SgfGame.h"
#include "platform/Shell.h"
#include "settings/LanguageHelper.h"
#include "support/TempDir.h"
#include "ui/AboutForm.h"
#include "ui/EnginGrid.h"
#include "ui/ReviewPanel.h"
#include "ui/ReviewTexts.h"
#include "ui/StatusTexts.h"
#include "ui/TalkForm.h"
#include "ui/WebPages.h"
#include "ui/newNetGameForm.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <QComboBox>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <functional>

using namespace StatusTexts;

namespace {

// Checks the wording of the text functions and of several windows in the interface languages,
// along with the names they give to screen readers. The language is one process-wide setting: the
// text functions read it when called, while a window already built keeps its words until Relabel
// or ChangeLanguage is called. Tests count on starting in Simplified Chinese, so those that switch
// go back to it, through the guard class or a closing SetLanguage. HasChinese finds Chinese left
// in an English text by looking for one character from U+3400 to U+9FFF; Chinese punctuation alone
// does not count.
bool HasChinese(const QString& text) {
    static const QRegularExpression han(R"([\x{3400}-\x{9fff}])");
    return text.contains(han);
}
// Takes the UTF-8 strings of the text functions; the QString form above does the search.
bool HasChinese(const std::string& text) {
    return HasChinese(QString::fromStdString(text));
}

// Sets the interface language for one test and puts Simplified Chinese back after it.
class TInterfaceLanguage {
public:
    // Declare it as a named local: the language lasts until the end of the enclosing block. The
    // destructor sets Simplified Chinese and not the language found before, so an inner guard
    // would not bring back an outer one's language.
    explicit TInterfaceLanguage(TTextLanguage language) { SetLanguage(language); }
    ~TInterfaceLanguage() { SetLanguage(TTextLanguage::SimplifiedChinese); }
};

// Gives one error with a known wording: move 2, colour 1 shown as White, and the point {16, 16}
// shown as Q16. Column 16 is Q because board coordinates leave out the letter I.
TSgfError IllegalMoveAt2() {
    TSgfError e;
    e.Kind = TSgfErrorKind::IllegalMove;
    e.Move = 2;
    e.MoveValue.Colour = 1;
    e.MoveValue.Point = {16, 16};
    return e;
}

// Every text a window words for itself, as the person meets it.
const struct {
    // Shown by SCOPED_TRACE, so a failure tells which text it was.
    const char* Name;
    // A function and not a finished string, because the text depends on the language set at the
    // moment of the call. The test calls it once per language.
    std::function<std::string()> Make;
} WindowTexts[] = {
    {"engine column 0", [] { return EngineColumnTexts(0); }},
    {"engine column 1", [] { return EngineColumnTexts(1); }},
    {"engine column 2", [] { return EngineColumnTexts(2); }},
    {"about title", [] { return AboutTitle("Kestrun"); }},
    {"about credits", [] { return AboutCredits(); }},
    {"network warning", [] { return NetWarningText(); }},
    {"connecting", [] { return ConnectingCaption(); }},
    {"no peer selected", [] { return NoPeerSelectedText(); }},
    {"bad port", [] { return BadPortText(); }},
    {"accepted", [] { return InviteAcceptedText(); }},
    {"refused", [] { return InviteRefusedText(); }},
    {"network game title", [] { return NetworkGameTitle(); }},
    {"no talk window", [] { return NoTalkWindowText(); }},
    {"no network", [] { return NoNetworkText(); }},
    {"peer list", [] { return PeerListName(); }},
    {"first start", [] { return FirstStartText("a@example.org"); }},
    {"talk title", [] { return TalkTitle(); }},
    {"on top", [] { return TalkOnTopCaption(); }},
    {"send", [] { return TalkSendCaption(); }},
    {"greeting", [] { return TalkGreeting(); }},
    {"said", [] { return TalkSaid("Bo"); }},
    {"talk without game", [] { return TalkNoGameText(); }},
    {"talk too long", [] { return TalkTooLongText(255); }},
    {"talk not sent", [] { return TalkNotSentText(); }},
    {"talk history", [] { return TalkHistoryName(); }},
    {"talk message", [] { return TalkMessageName(); }},
    {"no engines", [] { return NoEnginesText(); }},
    {"black engine", [] { return ChooseEngineText(true); }},
    {"white engine", [] { return ChooseEngineText(false); }},
    {"engine not started", [] { return EngineNotStartedText(); }},
    {"engine not executable", [] { return EngineNotExecutableText("GNU Go", "/x/gnugo"); }},
    {"file filter", [] { return SgfFileFilter(); }},
    {"open title", [] { return OpenGameTitle(); }},
    {"save title", [] { return SaveGameTitle(); }},
    {"cannot open", [] { return CannotOpenText("a.sgf"); }},
    {"cannot save", [] { return CannotSaveText("a.sgf"); }},
    {"network game running", [] { return NetworkGameRunningText(); }},
    {"nothing to save", [] { return NothingToSaveText(); }},
    {"invitation: ClosedUnanswered",
     [] { return InviteOutcomeText(TInviteOutcome::ClosedUnanswered); }},
    {"invitation: Crossed", [] { return InviteOutcomeText(TInviteOutcome::Crossed); }},
    {"invitation: OtherGame", [] { return InviteOutcomeText(TInviteOutcome::OtherGame); }},
    {"invitation: HungUp", [] { return InviteOutcomeText(TInviteOutcome::HungUp); }},
    {"invitation: Overruled", [] { return InviteOutcomeText(TInviteOutcome::Overruled); }},
    {"invitation: Busy", [] { return InviteOutcomeText(TInviteOutcome::Busy); }},
    {"invitation: Unresolved", [] { return InviteOutcomeText(TInviteOutcome::Unresolved); }},
    {"invitation: Refused", [] { return InviteOutcomeText(TInviteOutcome::Refused); }},
    {"invitation: NoAnswer", [] { return InviteOutcomeText(TInviteOutcome::NoAnswer); }},
    {"invitation: Unreachable", [] { return InviteOutcomeText(TInviteOutcome::Unreachable); }},
    {"invitation: Unplayable", [] { return InviteOutcomeText(TInviteOutcome::Unplayable); }},
    {"illegal move", [] { return SgfErrorText(IllegalMoveAt2()); }},
    {"sgf empty",
     [] {
         // The fields are the kind, the offending value, the move number and the move. An empty
         // file has no value and no move.
         return SgfErrorText({TSgfErrorKind::Empty, {}, 0, {}});
     }},
    {"sgf board size",
     [] {
         // The size is passed as text, just as the file had it.
         return SgfErrorText({TSgfErrorKind::BoardSize, "25", 0, {}});
     }},
    {"sgf set-up point off the board",
     [] {
         // Move number 0 together with the property AB makes this an error about stones set up,
         // not about a move.
         return SgfErrorText({TSgfErrorKind::OffBoard, "zz", 0, {}, {}, "AB"});
     }},
    {"sgf referee",
     [] {
         return SgfErrorText({TSgfErrorKind::RefereeFailed, {}, 0, {}});
     }},
    {"manual", [] { return ManualCaption(); }},
    {"not listed, name", [] { return AnnounceProblemText(true); }},
    {"not listed, address", [] { return AnnounceProblemText(false); }},
    {"no browser", [] { return NoBrowserText("file:///x/doc/index.html"); }},
    {"comment placeholder", [] { return ReviewTexts::CommentPlaceholder(); }},
    {"next moves", [] { return ReviewTexts::NextMovesName(); }},
};

// A new text function needs a row in the table above to be covered here. A language without
// wording shows up as an empty string.
TEST(InterfaceLanguage, EveryWindowTextHasItsRowInEachLanguage) {
    for (const auto& text : WindowTexts) {
        SCOPED_TRACE(text.Name);
        // Made without a guard, in the Simplified Chinese that earlier tests have left set.
        const std::string simplified = text.Make();
        std::string traditional, english;
        {
            // The inner block ends the guard before the next language is set, so the two never
            // overlap.
            TInterfaceLanguage language(TTextLanguage::TraditionalChinese);
            traditional = text.Make();
        }
        {
            TInterfaceLanguage language(TTextLanguage::English);
            english = text.Make();
        }
        EXPECT_FALSE(simplified.empty());
        EXPECT_FALSE(traditional.empty());
        EXPECT_FALSE(english.empty());
        // Only English can be checked this way. Traditional Chinese is checked just for being
        // there, since its characters lie in the same range.
        EXPECT_FALSE(HasChinese(english)) << english;
    }
}

// Pins the exact wording, down to the ASCII commas and the spaces after them, so a change to one
// of these texts has to be made here too.
TEST(InterfaceLanguage, SimplifiedChineseKeepsTheProgramsTexts) {
    const struct {
        // Filled in when the table is built, so the language must already be right at that point.
        std::string Got;
        const char* Expected;
    } cases[] = {
        {EngineColumnTexts(0), "序号"},
        {EngineColumnTexts(1), "引擎"},
        {EngineColumnTexts(2), "文件"},
        {AboutTitle("Kestrun"), "关于Kestrun"},
        {ConnectingCaption(), "正在连接..."},
        {NoPeerSelectedText(), "请列表中选择一个网络棋友"},
        {BadPortText(), "端口号不正确, 请输入一个有效范围的整数"},
        {InviteAcceptedText(), "连接已建立, 对局开始"},
        {InviteRefusedText(), "对方忙或拒绝了对局"},
        {NetworkGameTitle(), "网络对局"},
        {NoTalkWindowText(), "只有正在进行网络对局时, 才能看到对话窗体"},
        {TalkTitle(), "对话"},
        {TalkOnTopCaption(), "显示在最前面(&T)"},
        {TalkSendCaption(), "发送(&S)"},
        {TalkGreeting(), "你好"},
        {TalkSaid("Bo"), "Bo说:"},
        {NetWarningText(), "警告: 目前网络对局是不稳定的, 可能会中途中断. \n"
                           "将来会发布支持稳定网络对局的版本Kestrun5.0, 敬请关注."},
        {SgfErrorText(IllegalMoveAt2()), "第 2 手 白棋 Q16 不合规则, 棋谱没有打开."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Got, c.Expected);
}

TEST(InterfaceLanguage, AnEnglishSgfMessageIsEnglishThroughout) {
    TInterfaceLanguage language(TTextLanguage::English);
    EXPECT_EQ(SgfErrorText(IllegalMoveAt2()),
              "Move 2, White Q16, breaks the rules; the record was not opened.");
    // The two parts are joined as the message box shows them: the first ends in a colon and a line
    // break, and the reason follows.
    EXPECT_EQ(CannotOpenText("a.sgf") + SgfErrorText({TSgfErrorKind::Empty, {}, 0, {}}),
              "The game record \"a.sgf\" could not be opened:\nThe file is empty.");
}

// A record's error about its stones names the property that holds them.
TEST(InterfaceLanguage, RecordErrorsNameThePropertyAtFault) {
    // The wording depends on both the property and the move number. With AE and move 0 the text
    // speaks of the stones placed; with B and move 3 it names move 3; with neither it speaks only
    // of the record.
    const struct {
        TSgfError Error;
        const char* Simplified;
        const char* English;
    } cases[] = {
        {{TSgfErrorKind::SetupStones, "AW", 0, {}, {}, "AW"},
         "棋谱中摆放的棋子 (AW) 无法摆上棋盘 (有棋子没有气), 无法打开.",
         "The stones placed in the game record (AW) cannot be laid on the board (some have no "
         "liberty), the record cannot be opened."},
        {{TSgfErrorKind::OffBoard, "zz", 0, {}, {}, "AE"},
         "棋谱中摆放的棋子 (AE) 的坐标 [zz] 不在棋盘上.",
         "The point [zz] of the stones placed in the game record (AE) is off the board."},
        {{TSgfErrorKind::OffBoard, "zz", 3, {}, {}, "B"},
         "第 3 手的坐标 [zz] 不在棋盘上.",
         "The point [zz] of move 3 is off the board."},
        {{TSgfErrorKind::OffBoard, "zz", 0, {}},
         "棋谱中的坐标 [zz] 不在棋盘上.",
         "The point [zz] in the game record is off the board."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.English);
        EXPECT_EQ(SgfErrorText(c.Error), c.Simplified);
        // Set after the Simplified Chinese check and ended with the loop's round, so the next case
        // starts in Simplified Chinese again.
        TInterfaceLanguage language(TTextLanguage::English);
        EXPECT_EQ(SgfErrorText(c.Error), c.English);
    }
}

TEST(InterfaceLanguage, TheAboutBoxAndTheEngineTableInEnglish) {
    TInterfaceLanguage language(TTextLanguage::English);
    // Set before the box is built, since the title expected below carries this name.
    QApplication::setApplicationName("Kestrun");
    TfrmAbout about;
    EXPECT_EQ(about.windowTitle(), "About Kestrun");
    // Found by its object name. Renaming the widget makes this null, and the assertion below stops
    // the test before it is used.
    const auto* credits = about.findChild<QPlainTextEdit*>("Memo1");
    ASSERT_TRUE(credits);
    EXPECT_FALSE(HasChinese(credits->toPlainText())) << credits->toPlainText().toStdString();

    TEnginGrid grid;
    QStringList headers;
    for (int column = 0; column < grid.columnCount(); ++column)
        headers << grid.horizontalHeaderItem(column)->text();
    // Comparing the whole list checks the number of columns as well as their titles.
    EXPECT_EQ(headers, QStringList({"No.", "Engine", "File"}));
}

// ---- The talk window ------------------------------------------------------------------

QAccessibleInterface* Accessible(QObject* object) {
    // Gives null when there is no interface for the object. Qt keeps the interface and owns it, so
    // callers must not delete it.
    return QAccessible::queryAccessibleInterface(object);
}

TEST(InterfaceLanguage, TheReviewPanelIsWordedAndNamedInTheLanguageChosen) {
    // Built before the guard, so it starts out worded in Chinese and the change to English can be
    // seen.
    TReviewPanel panel;
    EXPECT_TRUE(HasChinese(panel.CommentEdit()->placeholderText()));
    TInterfaceLanguage language(TTextLanguage::English);
    // Setting the language does not reach a panel that already exists; this call words it anew.
    panel.Relabel();
    EXPECT_EQ(panel.CommentEdit()->placeholderText(), "Comment");
    EXPECT_EQ(panel.CommentEdit()->accessibleName(), "Comment");
    EXPECT_EQ(panel.NextMoveList()->accessibleName(), "Next moves");
}

// Runs in Simplified Chinese without a guard. The history and the message field carry names of
// their own, apart from the window's title.
TEST(InterfaceLanguage, TheTalkWindowIsANamedWindowForScreenReaders) {
    TfrmTalk talk;
    QAccessibleInterface* window = Accessible(&talk);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "对话");
    EXPECT_EQ(Accessible(talk.memHistory)->text(QAccessible::Name), "对话记录");
    EXPECT_EQ(Accessible(talk.edtMessage)->text(QAccessible::Name), "要发送的话");
}

TEST(InterfaceLanguage, TheTalkWindowFollowsTheLanguageAndKeepsWhatWasTyped) {
    // Built in Simplified Chinese, so its message field holds the Chinese greeting when the
    // language changes.
    TfrmTalk talk;
    TInterfaceLanguage language(TTextLanguage::English);
    talk.Relabel();
    EXPECT_EQ(talk.windowTitle(), "Talk");
    EXPECT_EQ(talk.ckbOnTop->text(), "Always on &top");
    EXPECT_EQ(talk.btnSend->text(), "&Send");
    EXPECT_EQ(talk.edtMessage->text(), "Hello"); // the untouched greeting follows
    EXPECT_EQ(Accessible(&talk)->text(QAccessible::Name), "Talk");
    EXPECT_EQ(Accessible(talk.memHistory)->text(QAccessible::Name), "Conversation");
    EXPECT_EQ(Accessible(talk.edtMessage)->text(QAccessible::Name), "Message to send");
    // The header is the reader's language; the line itself is what was typed.
    const QDateTime at(QDate(2026, 12, 15), QTime(23, 19, 1));
    // The header is static and takes its time as an argument, so the test can use a fixed moment.
    // Seconds are shown, and there is no space between the bracket and the name.
    EXPECT_EQ(TfrmTalk::HeaderLine(at, "Bo"), "[2026-12-15 23:19:01]Bo said:");

    // Begins with the Simplified Chinese greeting but is not equal to it. Relabel may replace only
    // an untouched greeting, so this text has to survive the change of language.
    talk.edtMessage->setText("你好, Bo");
    // Switches back while the English guard is still alive; its destructor then sets the same
    // language once more.
    SetLanguage(TTextLanguage::SimplifiedChinese);
    talk.Relabel();
    EXPECT_EQ(talk.windowTitle(), "对话");
    EXPECT_EQ(talk.edtMessage->text(), "你好, Bo");
}

// ---- The new network game dialog ------------------------------------------------------

class NetDialogLanguageTest : public ::testing::Test {
protected:
    // No file exists at this path, so the texts expected below do not depend on an installed
    // language file. The dialogs are given this helper, so it has to outlive them.
    TLanguageHelper Languages{"/nonexistent/Kestrun.lan"};
    // Gathers the text of the message boxes, in order; their kind and title are dropped.
    std::vector<std::string> Messages;

    void SetUp() override {
        // The handler captures the fixture, so TearDown must remove it before the fixture is
        // destroyed. It also keeps a box from waiting for an answer.
        Platform::SetShowMessageHandler(
            [this](Platform::TMessageKind, const std::string&, const std::string& text) {
                Messages.push_back(text);
            });
    }
    void TearDown() override { Platform::SetShowMessageHandler({}); }
    std::unique_ptr<TfrmNewNetGame> Open(int languageId) {
        // Comes before the dialog is built, so that texts worded during construction are already
        // in the right language. ChangeLanguage then words the dialog for the same id. As the
        // tests use them, id 2 gives Simplified Chinese and id 4 English.
        SetLanguage(TextLanguageOf(languageId));
        auto dialog = std::make_unique<TfrmNewNetGame>(Languages);
        dialog->ChangeLanguage(languageId);
        return dialog;
    }
};

TEST_F(NetDialogLanguageTest, FieldsAndTheListAreNamedInEachLanguage) {
    const struct {
        int Id;
        const char* Ip;
        const char* Port;
        const char* List;
    } cases[] = {
        {2, "IP地址", "端口号", "可选棋友"},
        {4, "IP Address", "Port", "Selectable players"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Id);
        const auto dialog = Open(c.Id);
        EXPECT_EQ(Accessible(dialog->edtIp)->text(QAccessible::Name), c.Ip);
        EXPECT_EQ(Accessible(dialog->edtPort)->text(QAccessible::Name), c.Port);
        EXPECT_EQ(Accessible(dialog->lsbFriends)->text(QAccessible::Name), c.List);
    }
    // Open leaves its language set, and the last round was English, so the test puts Simplified
    // Chinese back itself.
    SetLanguage(TTextLanguage::SimplifiedChinese);
}

TEST_F(NetDialogLanguageTest, TheEnglishDialogShowsItsTextsAndTheWholePort) {
    const auto dialog = Open(4);
    // The field gets its real width from the layout, which is applied once the dialog is shown;
    // the width check below needs it.
    dialog->show();
    EXPECT_EQ(dialog->gbsSelectable->title(), "Selectable players");
    EXPECT_EQ(dialog->rdbSelectWebPlayer->text(), "Select GO player from &web");
    EXPECT_FALSE(HasChinese(dialog->lblWarning->text()));
    // The port's digits fit the field with the frame and margins around them.
    const QLineEdit* port = dialog->edtPort;
    // Five digits are the longest a port can have, as 65535 is the highest. The 8 extra pixels
    // leave room for the frame and the margins.
    EXPECT_GE(port->width(), port->fontMetrics().horizontalAdvance("50000") + 8) << port->width();
    dialog->rdbDirectInput->setChecked(true);
    // Zero is a whole number but lies outside the valid range, so this reaches the range check and
    // not just the check for digits.
    dialog->edtPort->setText("0");
    dialog->btnOkClick();
    // Comparing the whole list also shows that exactly one box appeared.
    EXPECT_EQ(Messages, std::vector<std::string>{"The port is not valid, please enter a whole "
                                                 "number in the valid range"});
    SetLanguage(TTextLanguage::SimplifiedChinese);
}

TEST_F(NetDialogLanguageTest, TheGameChoicesFollowTheLanguageAndKeepWhatWasChosen) {
    const auto dialog = Open(2);
    EXPECT_EQ(dialog->gbxGame->title(), "对局设置");
    EXPECT_EQ(dialog->cbxTimeSystem->itemText(2), "读秒");
    // The proposal is set in Chinese and read back in English, so it must not depend on the texts
    // shown in the boxes.
    const TGameProposal chosen{{13, 3, 0.5, 1, {TTimeSystem::Canadian, 600, 300, 0, 20}},
                               TColourWish::InviterBlack};
    dialog->SetProposal(chosen);
    SetLanguage(TextLanguageOf(4));
    // Words the entries of the choice boxes anew. The selection has to be kept through that, or
    // the checks below would find another colour or time system.
    dialog->ChangeLanguage(4);
    EXPECT_EQ(dialog->gbxGame->title(), "Game");
    EXPECT_EQ(dialog->lblKomi->text(), "Komi");
    EXPECT_EQ(dialog->cbxColour->currentText(), "Black");
    EXPECT_EQ(dialog->cbxTimeSystem->currentText(), "Canadian");
    EXPECT_EQ(dialog->cbxHandicap->itemText(0), "None");
    // Compares the proposal as a whole, including values that have no check of their own here.
    EXPECT_TRUE(dialog->Proposal() == chosen);
    // Canadian time asks for a number of stones to be played within a period, so the stones field
    // is open while the count of periods is closed.
    EXPECT_TRUE(dialog->edtStones->isEnabled());
    EXPECT_FALSE(dialog->edtPeriods->isEnabled());
    SetLanguage(TTextLanguage::SimplifiedChinese);
}

TEST_F(NetDialogLanguageTest, TheDialogTellsTheAddressTypedAndTakesItBack) {
    const auto first = Open(2);
    EXPECT_EQ(first->edtIp->text(), "192.168.0.1");
    // The address shown is only an example, so it is not reported as typed; an empty host stands
    // for nothing typed.
    EXPECT_TRUE(first->TypedAddress().Host.isEmpty());
    first->OfferAddress({}); // nothing typed before: the example stays
    EXPECT_EQ(first->edtIp->text(), "192.168.0.1");
    EXPECT_EQ(first->edtPort->text(), "1976");
    first->rdbDirectInput->setChecked(true);
    first->edtIp->setText(" 10.1.2.3 ");
    first->edtPort->setText("4711");
    first->btnOkClick(); // no web game manager: nothing goes out
    EXPECT_EQ(first->TypedAddress().Host, "10.1.2.3");
    EXPECT_EQ(first->TypedAddress().Port, "4711");

    const auto again = Open(2);
    // Hands the first dialog's address to the second, which shows it in place of the example.
    again->OfferAddress(first->TypedAddress());
    EXPECT_EQ(again->edtIp->text(), "10.1.2.3");
    EXPECT_EQ(again->edtPort->text(), "4711");
}

// ---- Addresses nothing opens ----------------------------------------------------------

TEST(InterfaceLanguage, AnAddressNothingOpensIsToldInABox) {
    // Holds title and text of the boxes shown. The handler below refers to this local, so it has
    // to be removed before the test returns.
    std::vector<std::pair<std::string, std::string>> shown;
    Platform::SetShowMessageHandler(
        [&](Platform::TMessageKind, const std::string& title, const std::string& text) {
            shown.emplace_back(title, text);
        });
    for (const bool opens : {true, false}) {
        shown.clear();
        // Stands in for the browser: its return value says whether the address was opened, so no
        // program is started.
        Platform::SetOpenUrlHandler([opens](const std::string&) { return opens; });
        WebPages::Open("https://www.gnu.org/software/gnugo/");
        // An address that opened must bring up no box, and the checks after this branch apply only
        // to the failing round.
        if (opens) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].first, "Kestrun");
        EXPECT_EQ(shown[0].second, NoBrowserText("https://www.gnu.org/software/gnugo/"));
    }
    // Both handlers are process-wide. Left in place, the message handler would refer to a list
    // that no longer exists.
    Platform::SetOpenUrlHandler({});
    Platform::SetShowMessageHandler({});
}

} // namespace
