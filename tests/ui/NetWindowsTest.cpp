// The network windows: the new network game dialog, the talk window and the network
// commands of the main window, against peers that are whole programs (a game manager
// refereed by the real GNU Go and a web game manager) on real sockets on 127.0.0.1.
#include "net/play/ProgramFixture.h"

#include "net/play/ServiceAdapter.h"
#include "platform/Codec.h"
#include "platform/Shell.h"
#include "settings/LanguageHelper.h"
#include "support/FakeEnginePlayer.h"
#include "ui/GameFiles.h"
#include "ui/NetCommands.h"
#include "ui/OptionsForm.h"
#include "ui/TalkForm.h"
#include "ui/mainForm.h"
#include "ui/newNetGameForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

namespace {

// The programs of a test run side by side and are all given this same starting port, so none may
// be assumed to have it. Tests ask ServicePort() for the port a program really got, and expect no
// more of it than that it is not below this number.
constexpr int FirstPort = 23976;
// The blank at the end belongs to the text. The lost-peer test puts a line break and the reason
// straight after it, so trimming it here would fail the comparison.
constexpr char ConnectionLostText[] = "由于网络连接中断, 对局结束! ";

// Gives each program an adapter of its own, which the receiver then owns. The pace of 5 ms keeps
// the many exchanges in these tests short.
std::unique_ptr<TServiceLink> Sockets() {
    TServiceOptions options;
    options.DeliveryPace = std::chrono::milliseconds(5);
    return std::make_unique<TServiceAdapter>(options);
}

// Builds the text form in which Peers().AddPeer takes a peer. LastSeen is the present moment, so
// the entry counts as freshly seen when it is added.
std::string PeerText(const std::string& name, const std::string& address, int port) {
    TPeer peer;
    peer.Name = name;
    peer.Rank = 3;
    peer.Address = address;
    peer.Port = port;
    peer.LastSeen = Platform::NowDayNumber();
    return peer.ToText();
}

// Each message takes two lines here, a header and its text, so two messages give four. An empty
// history still gives one empty string, which is why waiting for a first message means waiting for
// a size of at least 2, not 1.
QStringList HistoryLines(const TfrmTalk& talk) {
    return talk.memHistory->toPlainText().split('\n');
}

// A header line said a moment ago by who.
bool IsFreshHeader(const QString& line, const std::string& who) {
    // Static, so the pattern is compiled once. The first group is the time and the second whatever
    // stands between the bracket and the closing word, so a name of any characters is compared
    // whole.
    static const QRegularExpression form(R"(^\[(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)\](.*)说:$)");
    const QRegularExpressionMatch match = form.match(line);
    if (!match.hasMatch() || match.captured(2).toStdString() != who)
        return false;
    const QDateTime at = QDateTime::fromString(match.captured(1), "yyyy-MM-dd HH:mm:ss");
    // The pattern checks digits, not dates: a month 13 would match it and is caught by isValid().
    // secsTo() is signed, so the absolute value allows five seconds in either direction.
    return at.isValid() && std::abs(at.secsTo(QDateTime::currentDateTime())) <= 5;
}

// Message boxes and questions are answered here, and no web page is opened.
class NetWindowsTest : public ::testing::Test {
protected:
    // Holds the settings file of the test. As a member of the base class it outlives the windows
    // and programs that the derived fixtures keep as members.
    TTempDir Dir;
    // The texts in the order in which the boxes came up. The kind of the box and its other string
    // are dropped, so comparing the whole vector also proves that no further box appeared.
    std::vector<std::string> Messages;
    std::vector<std::string> Questions;
    // Read when a question is asked, not when the handler is installed, so a test may say yes to
    // an invitation and no to the next question. SetUp() leaves it as it is: a test that calls
    // SetUp() again must set it itself.
    bool Answer = true;

    // Several tests call TearDown() and SetUp() by hand to begin each case afresh within the same
    // fixture object. The lists are therefore emptied here, as they would otherwise still hold the
    // texts of the case before.
    void SetUp() override {
        Messages.clear();
        Questions.clear();
        UseRepeatableGnuGo();
        // The derived fixtures make their windows and programs after this call returns, so the
        // default file must already point into the test's directory by then.
        TSettings::SetDefaultFileName(Dir.File("Kestrun.ini"));
        // The handlers are global to the program and this one holds a pointer to the fixture.
        // TearDown() has to take them out again, or a later box would write into a fixture that is
        // gone.
        Platform::SetShowMessageHandler(
            [this](Platform::TMessageKind, const std::string&, const std::string& text) {
                Messages.push_back(text);
            });
        Platform::SetAskYesNoHandler([this](const std::string&, const std::string& text) {
            Questions.push_back(text);
            return Answer;
        });
        Platform::SetOpenUrlHandler([](const std::string&) { return true; });
    }
    // Derived fixtures free their windows and programs first and call this last. The yes-no-cancel
    // handler is cleared although SetUp() installs none, because a test may have set one that
    // refers to its own local variables.
    void TearDown() override {
        TSettings::SetDefaultFileName({});
        Platform::SetShowMessageHandler({});
        Platform::SetAskYesNoHandler({});
        Platform::SetAskYesNoCancelHandler({});
        Platform::SetOpenUrlHandler({});
        // Gives the child processes of the freed programs up to three seconds to end, so that the
        // next case does not start beside them. The result is not looked at: a process that stays
        // longer does not fail the test here.
        WaitUntil([] { return CountDescendants() == 0; }, 3000);
    }
    bool Shown(const std::string& text) const {
        return std::find(Messages.begin(), Messages.end(), text) != Messages.end();
    }
    // The condition never holds, so WaitUntil() runs for its full time. Tests use this where
    // something must not happen and there is thus no event to wait for; sockets and timers go on
    // working meanwhile, which a plain sleep would prevent.
    static void Pause(int milliseconds) {
        WaitUntil([] { return false; }, milliseconds);
    }
};

// ---- The new network game dialog ------------------------------------------------------

class NewNetGameDialogTest : public NetWindowsTest {
protected:
    // There is no such file, so the dialog shows the texts the helper has without one. The
    // expected strings in these tests are those Simplified Chinese texts.
    TLanguageHelper Languages{"/nonexistent/Kestrun.lan"};
    // A is the program of the person at the dialog and B the peer that gets invited. Both run in
    // this process and talk through real sockets.
    std::unique_ptr<TProgram> A, B;
    std::unique_ptr<TfrmTalk> Talk;
    // The dialog is given plain pointers to the web game manager of A and to the talk window, so
    // it must go before them. Declared last, it is also destroyed first should TearDown() not have
    // run.
    std::unique_ptr<TfrmNewNetGame> Dialog;

    void SetUp() override {
        NetWindowsTest::SetUp();
        A = std::make_unique<TProgram>("Ann", Sockets(), FirstPort);
        B = std::make_unique<TProgram>("Bo", Sockets(), FirstPort);
        Talk = std::make_unique<TfrmTalk>();
        OpenDialog();
    }
    // The order matters: first the dialog, which points to the others, then the talk window, then
    // the programs. The base class comes last because it waits for the child processes of those
    // programs to end.
    void TearDown() override {
        Dialog.reset();
        Talk.reset();
        A.reset();
        B.reset();
        NetWindowsTest::TearDown();
    }
    // Tests call this again in mid-test to get a dialog in its opening state, or one that lists
    // peers added since the last one was made. It uses show() and not a modal loop, so the test
    // itself goes on and can look at the dialog while it waits.
    void OpenDialog() {
        Dialog = std::make_unique<TfrmNewNetGame>(Languages);
        Dialog->SetWebGameManager(A->Web.get());
        Dialog->SetTalkWindow(Talk.get());
        Dialog->show();
    }
    // Takes the port as text so that a test can type what is no number at all. Selecting the radio
    // button matters: with the list selected, the two fields are not used for the invitation.
    void Direct(const std::string& ip, const std::string& port) {
        Dialog->rdbDirectInput->setChecked(true);
        Dialog->edtIp->setText(QString::fromStdString(ip));
        Dialog->edtPort->setText(QString::fromStdString(port));
    }
    // Returns as soon as the invitation is on its way; the answer arrives during a later
    // WaitUntil(). A test can therefore check the busy state right after this call.
    void InviteB() {
        Direct("127.0.0.1", std::to_string(B->Web->ServicePort()));
        Dialog->btnOkClick();
    }
    // The state in which the person can try again: no invitation awaited, the normal title and
    // cursor, and the controls that are locked during a wait enabled once more.
    void ExpectIdle() {
        EXPECT_FALSE(Dialog->Busy());
        EXPECT_EQ(Dialog->windowTitle(), "新建网络对局");
        EXPECT_TRUE(Dialog->btnOk->isEnabled());
        EXPECT_TRUE(Dialog->rdbSelectWebPlayer->isEnabled());
        EXPECT_TRUE(Dialog->rdbDirectInput->isEnabled());
        EXPECT_EQ(Dialog->cursor().shape(), Qt::ArrowCursor);
    }
};

TEST_F(NewNetGameDialogTest, OpensWithItsTextsAndTheWarning) {
    EXPECT_EQ(Dialog->windowTitle(), "新建网络对局");
    EXPECT_TRUE(Dialog->rdbSelectWebPlayer->isChecked());
    EXPECT_EQ(Dialog->edtIp->text(), "192.168.0.1");
    EXPECT_EQ(Dialog->edtPort->text(), "1976");
    EXPECT_TRUE(Dialog->lblWarning->text().startsWith("警告: 目前网络对局是不稳定的"));
    EXPECT_TRUE(Dialog->lblWarning->text().endsWith("敬请关注."));
    EXPECT_FALSE(Dialog->tmrConnection->isActive());
}

// The cases sit on both sides of the limits: 0 and 50001 are just outside, 50000 is just inside.
// "12x" shows that a number followed by other characters is refused and not read as 12, while
// blanks around 4711 do no harm.
TEST_F(NewNetGameDialogTest, PortsOutsideOneToFiftyThousandAreRefused) {
    const struct {
        const char* Port;
        bool Accepted;
    } cases[] = {{"0", false}, {"-5", false},  {"50001", false}, {"abc", false},
                 {"", false},  {"12x", false}, {"50000", true},  {" 4711 ", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Port);
        OpenDialog();
        Messages.clear();
        Direct(" 127.0.0.1 ", c.Port);
        Dialog->btnOkClick();
        if (!c.Accepted) {
            EXPECT_EQ(Messages, std::vector<std::string>{"端口号不正确, 请输入一个有效范围的整数"});
            EXPECT_TRUE(A->Web->PendingInvite.empty());
            ExpectIdle();
            continue;
        }
        EXPECT_TRUE(Messages.empty());
        // No wait lies between the click and these checks, so it makes no difference whether
        // anything listens on the port: the invitation is still pending.
        EXPECT_TRUE(Dialog->Busy());
        // The address is taken without its blanks; the port as the number it is.
        EXPECT_EQ(A->Web->PendingInvite,
                  "127.0.0.1:" + std::to_string(QString(c.Port).trimmed().toInt()));
        // Closing the dialog gives the invitation up.
        Dialog->reject();
        EXPECT_TRUE(A->Web->PendingInvite.empty());
    }
}

// B is running all the while, yet it is not listed: the list shows the peers that A knows of, and
// none has been added. Without a choice no invitation goes out.
TEST_F(NewNetGameDialogTest, WithNoPeerOnLineTheListIsEmptyAndOkAsksForOne) {
    EXPECT_EQ(Dialog->lsbFriends->count(), 0);
    Dialog->btnOkClick();
    EXPECT_EQ(Messages, std::vector<std::string>{"请列表中选择一个网络棋友"});
    ExpectIdle();
    EXPECT_TRUE(A->Web->PendingInvite.empty());
}

TEST_F(NewNetGameDialogTest, AListedPeerIsInvitedAtItsOwnAddressAndTheAcceptedGameCloses) {
    ASSERT_TRUE(A->Web->Peers().AddPeer(PeerText("Bo", "127.0.0.1", B->Web->ServicePort())));
    ASSERT_TRUE(A->Web->Peers().AddPeer(PeerText("Cy", "127.0.0.7", 1976)));
    // The dialog from SetUp() was opened before the two peers were known, so a new one is needed
    // to see them.
    OpenDialog();
    ASSERT_EQ(Dialog->lsbFriends->count(), 2);
    EXPECT_EQ(Dialog->lsbFriends->item(0)->text(), "Bo");
    EXPECT_EQ(Dialog->lsbFriends->item(1)->text(), "Cy");
    // Listed but not selected: the dialog still asks for a choice.
    Dialog->btnOkClick();
    EXPECT_EQ(Messages, std::vector<std::string>{"请列表中选择一个网络棋友"});
    Messages.clear();

    Dialog->lsbFriends->setCurrentRow(0);
    Dialog->edtIp->setText("127.0.0.9");
    Dialog->edtPort->setText("1234");
    Dialog->btnOkClick();
    EXPECT_EQ(A->Web->PendingInvite, "127.0.0.1:" + std::to_string(B->Web->ServicePort()));
    EXPECT_TRUE(Dialog->Busy());
    EXPECT_EQ(Dialog->windowTitle(), "正在连接...");
    EXPECT_FALSE(Dialog->btnOk->isEnabled());
    EXPECT_FALSE(Dialog->rdbSelectWebPlayer->isEnabled());
    EXPECT_FALSE(Dialog->rdbDirectInput->isEnabled());
    EXPECT_TRUE(Dialog->btncancel->isEnabled());
    EXPECT_EQ(Dialog->cursor().shape(), Qt::WaitCursor);
    EXPECT_TRUE(Dialog->tmrConnection->isActive());
    // In milliseconds, thus ten seconds. No test waits that long; the handler of the timer is
    // called directly where its effect is wanted.
    EXPECT_EQ(Dialog->tmrConnection->interval(), 10000);

    // From here the exchange runs over the sockets: B accepts, the answer comes back, and the
    // dialog closes itself with Accepted after handing the peer's name to the talk window.
    ASSERT_TRUE(WaitUntil([&] { return Dialog->result() == QDialog::Accepted; }));
    EXPECT_EQ(Messages, std::vector<std::string>{"连接已建立, 对局开始"});
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_EQ(Talk->PeerName(), "Bo");
    EXPECT_EQ(Talk->lblUserName->text(), "Bo");
    EXPECT_TRUE(A->Playing());
    EXPECT_TRUE(B->Playing());
    EXPECT_EQ(B->InviterName, "Ann");
}

TEST_F(NewNetGameDialogTest, TheChosenGameIsProposedAndPlayed) {
    // Untouched, the choices are the network game of old.
    EXPECT_TRUE(Dialog->Proposal() == (TGameProposal{{19, 0, 3.5, 1, {}}, TColourWish::Random}));
    EXPECT_FALSE(Dialog->edtMainTime->isEnabled());

    // The entry is looked up by the board size stored with it, so the test does not depend on the
    // order of the sizes in the list.
    Dialog->cbxBoardSize->setCurrentIndex(Dialog->cbxBoardSize->findData(9));
    Dialog->edtKomi->setValue(6.5);
    Dialog->cbxColour->setCurrentIndex(2);     // white for the inviter
    Dialog->cbxTimeSystem->setCurrentIndex(2); // byo-yomi
    EXPECT_TRUE(Dialog->edtPeriods->isEnabled());
    EXPECT_FALSE(Dialog->edtStones->isEnabled());
    Dialog->edtMainTime->setValue(5);
    Dialog->edtPeriodTime->setValue(20);
    Dialog->edtPeriods->setValue(5);
    // The dialog takes the main time in minutes and the period time in seconds, whereas the
    // proposal holds both in seconds: 5 becomes 300 and 20 stays 20. The last number, the stones,
    // is 0 because byo-yomi counts periods, and its field is disabled.
    const TGameProposal expected{{9, 0, 6.5, 1, {TTimeSystem::ByoYomi, 300, 20, 5, 0}},
                                 TColourWish::InviterWhite};
    EXPECT_TRUE(Dialog->Proposal() == expected);

    InviteB();
    ASSERT_TRUE(WaitUntil([&] { return Dialog->result() == QDialog::Accepted; }));
    EXPECT_EQ(Messages, std::vector<std::string>{"连接已建立, 对局开始"});
    EXPECT_TRUE(B->Proposal == expected);
    // Both sides must end up with the same settings, since each keeps its own game and clock.
    // Checking A alone would miss a proposal that was changed on its way.
    for (TProgram* side : {A.get(), B.get()}) {
        EXPECT_EQ(side->Game->GameSettings.BoardSize, 9u);
        EXPECT_EQ(side->Game->GameSettings.Time, expected.Settings.Time);
    }
    // Colour 1 is White. The inviter asked for it, and a random draw would give it in only about
    // half the runs.
    EXPECT_EQ(A->Local()->Colour, 1);
}

// Each choice is possible by itself, but not the two together: a board of size 10 has no centre
// point for a fifth handicap stone. The check comes before any connection is made, so the dialog
// is never busy and nothing is pending.
TEST_F(NewNetGameDialogTest, AHandicapTheBoardCannotTakeIsNotProposed) {
    Dialog->cbxBoardSize->setCurrentIndex(Dialog->cbxBoardSize->findData(10));
    Dialog->cbxHandicap->setCurrentIndex(Dialog->cbxHandicap->findData(5));
    InviteB();
    EXPECT_EQ(Messages, std::vector<std::string>{"这个棋盘上不能放这么多让子."});
    EXPECT_FALSE(Dialog->Busy());
    EXPECT_TRUE(A->Web->PendingInvite.empty());
}

// A refusal is an answer, so it ends the wait and stops the timer, but the dialog stays open with
// its fields filled. The second half relies on this: it clicks OK again without typing the address
// anew.
TEST_F(NewNetGameDialogTest, ARefusalLeavesTheDialogOpenAndIdle) {
    B->AcceptInvitations = false;
    InviteB();
    EXPECT_TRUE(Dialog->Busy());
    ASSERT_TRUE(WaitUntil([&] { return !Messages.empty(); }));
    EXPECT_EQ(Messages, std::vector<std::string>{"对方忙或拒绝了对局"});
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_NE(Dialog->result(), QDialog::Accepted);
    ExpectIdle();
    EXPECT_FALSE(Dialog->tmrConnection->isActive());
    EXPECT_FALSE(A->Playing());
    EXPECT_FALSE(B->Playing());
    // The person may try again at once.
    B->AcceptInvitations = true;
    Messages.clear();
    Dialog->btnOkClick();
    ASSERT_TRUE(WaitUntil([&] { return Dialog->result() == QDialog::Accepted; }));
    EXPECT_EQ(Messages, std::vector<std::string>{"连接已建立, 对局开始"});
}

TEST_F(NewNetGameDialogTest, AfterTenSecondsTheDialogIsIdleAndAnAnswerStillCounts) {
    InviteB();
    ASSERT_TRUE(Dialog->Busy());
    // Ten seconds passed without an answer.
    Dialog->tmrConnectionTimer();
    ExpectIdle();
    EXPECT_FALSE(Dialog->tmrConnection->isActive());
    ASSERT_TRUE(WaitUntil([&] { return Dialog->result() == QDialog::Accepted; }));
    EXPECT_TRUE(A->Playing());
}

TEST_F(NewNetGameDialogTest, CancelWorksWhileWaitingAndALateAnswerReachesNoDialog) {
    // The person here gives up while the peer's person is still being asked; the peer's
    // person then accepts.
    enum class TGiveUp { Cancel, CancelAndFree };
    for (TGiveUp giveUp : {TGiveUp::Cancel, TGiveUp::CancelAndFree}) {
        SCOPED_TRACE(static_cast<int>(giveUp));
        TearDown();
        SetUp();
        // Replaces the peer's way of answering. It runs while A is waiting, so the dialog on the
        // other side is cancelled, and in the second case also destroyed, before the acceptance is
        // even sent. The answer must then reach neither a game nor a dialog that no longer exists.
        B->Web->OnInvitation = [&](TWebGameManager*, const std::string&, std::int32_t,
                                   const TGameProposal&, TGoPlayer*, TBoardSettings&, std::int32_t,
                                   std::string&, bool& accept) {
            ++B->Invitations;
            Dialog->btncancel->click();
            if (giveUp == TGiveUp::CancelAndFree)
                Dialog.reset();
            accept = true;
        };
        InviteB();
        ASSERT_TRUE(WaitUntil([&] { return B->Invitations == 1; }));
        // The peer started its game and answered; this side starts none and hangs up,
        // which ends the peer's game as a lost connection.
        ASSERT_TRUE(WaitUntil([&] { return !B->GameOvers.empty(); }));
        EXPECT_EQ(B->GameOvers, std::vector<int>{GameOverConnectionLost});
        ASSERT_TRUE(WaitUntil([&] { return A->Web->ConnectionCount() == 0; }));
        EXPECT_FALSE(A->Playing());
        EXPECT_EQ(A->Game->State, StateNoGame);
        EXPECT_TRUE(Messages.empty());
        EXPECT_TRUE(A->Replies.empty());
        // Zero here means that no connection is held as the one an invitation was sent on, so the
        // cancelled attempt leaves nothing behind that could block the next.
        EXPECT_EQ(A->Web->InviteConnection(), 0);
        // In the case that frees the dialog there is nothing left to ask. Having got this far
        // without touching the freed dialog is what that case shows.
        if (Dialog) {
            EXPECT_EQ(Dialog->result(), QDialog::Rejected);
            EXPECT_FALSE(Dialog->Waiting());
        }
    }
}

// ---- The talk window ------------------------------------------------------------------

class TalkWindowTest : public NetWindowsTest {
protected:
    std::unique_ptr<TProgram> A, B;
    std::unique_ptr<TfrmTalk> Talk;

    // Here the two names are set by hand, as there is no main window to do it. They decide which
    // name the header line of a sent or a received message carries.
    void SetUp() override {
        NetWindowsTest::SetUp();
        A = std::make_unique<TProgram>("Ann", Sockets(), FirstPort);
        B = std::make_unique<TProgram>("Bo", Sockets(), FirstPort);
        Talk = std::make_unique<TfrmTalk>();
        Talk->SetOwnName("Ann");
        Talk->SetPeerName("Bo");
    }
    void TearDown() override {
        Talk.reset();
        A.reset();
        B.reset();
        NetWindowsTest::TearDown();
    }
    // Connects the two programs directly, without the dialog. An ASSERT in a helper ends the
    // helper and not the test, so after a failure the test runs on without a game manager in the
    // talk window.
    void StartGame() {
        A->Web->Connect("127.0.0.1", B->Web->ServicePort());
        ASSERT_TRUE(WaitUntil([&] { return !A->Replies.empty(); }));
        ASSERT_TRUE(A->Playing());
        Talk->SetGameManager(A->Game.get());
    }
    void Send(const std::string& text) {
        Talk->edtMessage->setText(QString::fromStdString(text));
        Talk->btnSendClick();
    }
};

TEST_F(TalkWindowTest, OpensHiddenWithItsTexts) {
    // A window of its own, because the one of the fixture has already been given names and its
    // label would not be empty.
    TfrmTalk fresh;
    EXPECT_FALSE(fresh.isVisible());
    EXPECT_EQ(fresh.windowTitle(), "对话");
    EXPECT_EQ(fresh.edtMessage->text(), "你好");
    EXPECT_TRUE(fresh.lblUserName->text().isEmpty());
    EXPECT_TRUE(fresh.memHistory->toPlainText().isEmpty());
    EXPECT_TRUE(fresh.memHistory->isReadOnly());
    EXPECT_FALSE(fresh.ckbOnTop->isChecked());
}

TEST_F(TalkWindowTest, HeaderLineForm) {
    // The single digits of the month, day, hour and second show that each is padded to two places,
    // as in 2008-04-01 09:30:05.
    const QDateTime at(QDate(2008, 4, 1), QTime(9, 30, 5));
    EXPECT_EQ(TfrmTalk::HeaderLine(at, "user20080401093005"),
              "[2008-04-01 09:30:05]user20080401093005说:");
    EXPECT_EQ(TfrmTalk::HeaderLine(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)), "棋友"),
              "[2026-12-31 23:59:59]棋友说:");
}

TEST_F(TalkWindowTest, ASentAndAReceivedLineShowUnderTheirHeaderLines) {
    StartGame();
    Send("hello Bo");
    ASSERT_TRUE(WaitUntil([&] { return !B->Talks.empty(); }));
    EXPECT_EQ(B->Talks, std::vector<std::string>{"hello Bo"});
    EXPECT_EQ(Talk->edtMessage->text(), "hello Bo"); // the edit keeps its text
    // The false marks the line as received, so it gets the peer's name. It is put in by hand
    // because nothing in this fixture leads what A receives to the talk window; the main window
    // does that, and its own test covers the way.
    Talk->AddMessage(false, "你好, Ann");
    const QStringList lines = HistoryLines(*Talk);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(IsFreshHeader(lines[0], "Ann")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "hello Bo");
    EXPECT_TRUE(IsFreshHeader(lines[2], "Bo")) << lines[2].toStdString();
    EXPECT_EQ(lines[3], "你好, Ann");
    EXPECT_TRUE(Messages.empty());
}

TEST_F(TalkWindowTest, ALineThatWasNotSentIsNotShownAndThePersonHearsWhy) {
    // The limit is 511 bytes as the text travels, not as it is held here. 255 characters make 510
    // bytes and fit, and one more makes 512 and does not. In UTF-8 the same 255 characters take
    // 765 bytes, so measuring the string as it stands would wrongly refuse them.
    const std::string chinese255 = [] {
        std::string s;
        for (int i = 0; i < 255; ++i)
            s += "棋"; // two bytes as it travels
        return s;
    }();
    const struct {
        const char* Name;
        std::string Text;
        bool Game;
        bool Sent;
        std::string Message; // the start of what the person is told
    } cases[] = {
        {"no network game", "hello", false, false, "只有正在进行网络对局时, 才能发送对话"},
        {"empty line", "", true, false, ""},
        {"511 bytes", std::string(511, 'x'), true, true, ""},
        {"512 bytes", std::string(512, 'x'), true, false, "这句话太长, 没有发出"},
        {"255 Chinese characters", chinese255, true, true, ""},
        {"256 Chinese characters", chinese255 + "棋", true, false, "这句话太长, 没有发出"},
    };
    // Set before there is any game, so that the first case meets a manager without a network game
    // and gets the message about it. With no manager at all, sending is silent, as a later test
    // shows.
    Talk->SetGameManager(A->Game.get());
    bool started = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The game starts with the first case that needs one and then stays for the rest. Cases
        // that need no game must therefore stand before all the others in the table.
        if (c.Game && !started) {
            StartGame();
            started = true;
        }
        Messages.clear();
        B->Talks.clear();
        const QString before = Talk->memHistory->toPlainText();
        Send(c.Text);
        if (c.Sent) {
            ASSERT_TRUE(WaitUntil([&] { return !B->Talks.empty(); }));
            EXPECT_EQ(B->Talks, std::vector<std::string>{c.Text});
            EXPECT_TRUE(Talk->memHistory->toPlainText().endsWith(QString::fromStdString(c.Text)));
            EXPECT_TRUE(Messages.empty());
            continue;
        }
        // There is no event that says a line was not sent, so this leaves time for one sent by
        // mistake to arrive at B.
        Pause(100);
        EXPECT_TRUE(B->Talks.empty());
        EXPECT_EQ(Talk->memHistory->toPlainText(), before);
        // The refused text stays in the edit, so a person who wrote too long a line can shorten it
        // instead of typing it again.
        EXPECT_EQ(Talk->edtMessage->text().toStdString(), c.Text);
        if (c.Message.empty()) {
            EXPECT_TRUE(Messages.empty());
        } else {
            ASSERT_EQ(Messages.size(), 1u);
            EXPECT_TRUE(Messages[0].starts_with(c.Message)) << Messages[0];
        }
    }
}

// The edit holds its opening text, so it is not an empty line that stops the sending here but the
// lack of a game manager.
TEST_F(TalkWindowTest, WithoutAGameManagerSendingDoesNothing) {
    Talk->btnSendClick();
    EXPECT_TRUE(Talk->memHistory->toPlainText().isEmpty());
    EXPECT_TRUE(Messages.empty());
}

TEST_F(TalkWindowTest, AReceivedLineShowsTheHiddenWindow) {
    ASSERT_FALSE(Talk->isVisible());
    Talk->AddMessage(false, "anyone there?");
    EXPECT_TRUE(Talk->isVisible());
    EXPECT_EQ(HistoryLines(*Talk).last(), "anyone there?");
    // Lines of later games add to the same history.
    Talk->hide();
    Talk->AddMessage(false, "again");
    EXPECT_TRUE(Talk->isVisible());
    EXPECT_EQ(HistoryLines(*Talk).size(), 4);
}

TEST_F(TalkWindowTest, TheOnTopBoxKeepsTheWindowAboveOthersWhileChecked) {
    Talk->show();
    for (bool onTop : {true, false, true}) {
        SCOPED_TRACE(onTop);
        // setChecked() changes the box but gives no click, so the handler is called by itself on
        // the next line.
        Talk->ckbOnTop->setChecked(onTop);
        Talk->ckbOnTopClick();
        EXPECT_EQ(Talk->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        // Qt hides a window when its window flags are changed. The handler has to show it again,
        // or the talk window would vanish with every click on the box.
        EXPECT_TRUE(Talk->isVisible());
    }
}

// ---- The network commands of the main window ------------------------------------------

class NetCommandsTest : public NetWindowsTest {
protected:
    TLanguageHelper Languages{"/nonexistent/Kestrun.lan"};
    // The clock of the window's web game manager, in days. It stands still until a test moves it,
    // so two minutes of silence can be had by adding 121.0 / 86400, which is 121 seconds.
    double Now = Platform::NowDayNumber();
    std::unique_ptr<TfrmMain> Window;
    std::unique_ptr<TProgram> B;

    void SetUp() override {
        NetWindowsTest::SetUp();
        Window = std::make_unique<TfrmMain>(
            Languages, [] { return new TFakeEnginePlayer; }, WebGameFactory());
        Window->GameManager().StepDelay = 0;
        // Without this the window would refuse every invitation unasked, and most tests below
        // begin with one.
        Window->SetInviteState(true); // a first start begins in truce
        B = std::make_unique<TProgram>("Bo", Sockets(), FirstPort);
        // The greeting comes up after the constructor has returned, so events must run for a
        // moment first. Otherwise clearing the list would come too early and the greeting would be
        // counted among the messages of the test.
        Pause(20);
        Messages.clear(); // the first start's greeting
    }
    // The window goes first, while the peer still lives, so its end does not add a lost connection
    // to what the window has to handle.
    void TearDown() override {
        Window.reset();
        B.reset();
        NetWindowsTest::TearDown();
    }
    // Returns a function that the window calls with its own game manager once it wants the
    // network. The function uses the fixture's clock and directory, so it may not outlive the
    // fixture.
    TWebGameFactory WebGameFactory() {
        return [this](TGoManager* game) {
            const std::string ini = Dir.File("Ann.ini");
            // Name and rank are written before the manager is made, since it is given the same
            // file and takes them from there. The file is separate from the default one that the
            // window itself uses.
            TConfig config(ini);
            config.SetUserName("Ann");
            config.SetUserRank(4);
            TWebGameSetup setup;
            setup.SettingsFile = ini;
            setup.Clock = [this] { return Now; };
            setup.FirstPort = FirstPort;
            setup.Service = Sockets();
            setup.Datagrams = std::make_unique<TQuietDatagrams>();
            // Leaves the checks for silent connections to the tests, which call the ticks or
            // CheckTimeouts() themselves; a timer running alongside could close a connection
            // before the expected tick.
            setup.KeepAliveTimer = false;
            return std::make_unique<TWebGameManager>(game, std::move(setup));
        };
    }
    // Follows a pointer that is null as long as the window has no network, so it may be used only
    // after a factory has been run.
    TWebGameManager& Web() { return *Window->Net().WebGameManager(); }
    TfrmTalk& Talk() { return Window->Net().Talk(); }
    int Port() { return Web().ServicePort(); }
    // B invites the window and gets its answer.
    bool Invited(TProgram& inviter, const TGameProposal& proposal = {}) {
        // Answers of an earlier invitation are dropped, or the wait would end at once and judge
        // this one by the old reply.
        inviter.Replies.clear();
        inviter.Web->Connect("127.0.0.1", Port(), proposal);
        // False means refused, but also that no answer came within the time of WaitUntil(). Tests
        // that expect a refusal look at the questions or the state of the game as well.
        return WaitUntil([&] { return !inviter.Replies.empty(); }) && inviter.Replies[0];
    }
};

// Undoes the fixture's SetUp() and repeats only that of the base class, because the fixture's own
// would switch the window to inviting, and the state before that is what is tested here.
TEST_F(NetCommandsTest, AFirstStartRefusesInvitationsUntilInviteIsChosen) {
    TearDown();
    NetWindowsTest::SetUp();
    TLanguageHelper languages{"/nonexistent/Kestrun.lan"};
    TfrmMain window(languages, [] { return new TFakeEnginePlayer; });
    EXPECT_EQ(window.PanelText(TfrmMain::PanelInvite), "休战");
    EXPECT_FALSE(window.InviteState());
    EXPECT_TRUE(window.mnuSystemGameStatusTruce->isChecked());
}

TEST_F(NetCommandsTest, StatusPanelsShowTheInviteStateThePeersOnLineAndThePort) {
    EXPECT_EQ(Window->PanelText(TfrmMain::PanelPort), "服务端口:" + QString::number(Port()));
    EXPECT_GE(Port(), FirstPort);
    EXPECT_TRUE(Window->PanelText(TfrmMain::PanelPeers).isEmpty()); // until the first tick

    // The on-line count on the first tick and on every fifth after it.
    Window->tmrTimeTimer();
    EXPECT_EQ(Window->PanelText(TfrmMain::PanelPeers), "在线棋友数: 0");
    ASSERT_TRUE(Web().Peers().AddPeer(PeerText("Cy", "127.0.0.7", 1976)));
    // The peer was added after the first tick, so ticks 2 to 5 still show the old count, and the
    // sixth, five after the first, shows 1. Counting the calls rather than the seconds keeps the
    // test free of real time.
    for (int tick = 1; tick < 5; ++tick) {
        Window->tmrTimeTimer();
        EXPECT_EQ(Window->PanelText(TfrmMain::PanelPeers), "在线棋友数: 0") << tick;
    }
    Window->tmrTimeTimer();
    EXPECT_EQ(Window->PanelText(TfrmMain::PanelPeers), "在线棋友数: 1");
    EXPECT_EQ(Window->Net().TickCount(), 6);

    // A change of language writes both panels again in the new words.
    Window->ChangeLanguage(LanguageEnglish);
    EXPECT_EQ(Window->PanelText(TfrmMain::PanelPeers), "Players on line: 1");
    EXPECT_EQ(Window->PanelText(TfrmMain::PanelPort), "Service port: " + QString::number(Port()));
    Window->ChangeLanguage(LanguageSimplifiedChinese);
    EXPECT_EQ(Window->PanelText(TfrmMain::PanelPeers), "在线棋友数: 1");

    const struct {
        QAction* Item;
        const char* Panel;
    } states[] = {{Window->mnuSystemGameStatusTruce, "休战"},
                  {Window->mnuSystemGameStatusInvite, "邀战"}};
    for (const auto& s : states) {
        s.Item->trigger();
        EXPECT_EQ(Window->PanelText(TfrmMain::PanelInvite), s.Panel);
    }
}

TEST_F(NetCommandsTest, SilentConnectionsCloseEveryTwoMinutesOfTicks) {
    // A connection without a game, silent for more than two minutes, closes on the
    // 120th tick and not before.
    // A bare connection from a stranger: no greeting, no invitation.
    const int stranger = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(Port()));
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    ASSERT_EQ(connect(stranger, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_TRUE(WaitUntil([&] { return Web().ConnectionCount() == 1; }));
    Pause(100);
    // Now the connection has been silent for 121 seconds by the manager's clock, just over the
    // limit. That alone closes nothing: the check itself runs on the 120th tick, so after 119 the
    // connection must still be there.
    Now += 121.0 / 86400;
    for (int tick = 1; tick < 120; ++tick)
        Window->tmrTimeTimer();
    // A connection closed too early would not vanish from the count at once, so it gets a moment
    // to do so before the count is read.
    Pause(100);
    EXPECT_EQ(Web().ConnectionCount(), 1);
    Window->tmrTimeTimer();
    EXPECT_TRUE(WaitUntil([&] { return Web().ConnectionCount() == 0; }));
    close(stranger);
}

TEST_F(NetCommandsTest, InvitationsAreAskedUnlessInTruce) {
    const struct {
        const char* Name;
        bool Invite;
        bool Answer;
        bool Asked;
        bool Accepted;
    } cases[] = {
        {"invite, yes", true, true, true, true},
        {"invite, no", true, false, true, false},
        {"truce", false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        Window->SetInviteState(c.Invite);
        Answer = c.Answer;
        EXPECT_EQ(Invited(*B), c.Accepted);
        if (c.Asked) {
            EXPECT_EQ(Questions, std::vector<std::string>{
                                     "在线棋友Bo(Kestrun级别: 5)请求进行网络对局, 接受吗?"});
        } else {
            EXPECT_TRUE(Questions.empty());
        }
        EXPECT_EQ(Window->GameManager().IsNetworkGame(), c.Accepted);
        EXPECT_EQ(Talk().isVisible(), c.Accepted);
        if (c.Accepted) {
            EXPECT_EQ(Talk().PeerName(), "Bo");
            EXPECT_EQ(Talk().OwnName(), "Ann");
            EXPECT_EQ(B->Remote()->PlayerName, "Ann");
        }
    }
}

// The second line of the question appears when the proposal differs from the default game; the
// test before expects the first line alone. It speaks to the invited person: the inviter's wish
// for Black reads as playing White, and 600 seconds read as ten minutes.
TEST_F(NetCommandsTest, TheQuestionShowsTheProposedGameWhichThenStarts) {
    Window->SetInviteState(true);
    const TGameProposal proposal{{9, 0, 6.5, 1, {TTimeSystem::ByoYomi, 600, 30, 3, 0}},
                                 TColourWish::InviterBlack};
    ASSERT_TRUE(Invited(*B, proposal));
    EXPECT_EQ(Questions, std::vector<std::string>{
                             "在线棋友Bo(Kestrun级别: 5)请求进行网络对局, 接受吗?\n"
                             "对局: 9路, 贴6.5目, 不让子, 基本时间10分钟, 读秒3次30秒, 你执白"});
    const TGameSettings& game = Window->GameManager().GameSettings;
    EXPECT_EQ(game.BoardSize, 9u);
    EXPECT_EQ(game.Time, proposal.Settings.Time);
    EXPECT_EQ(B->Local()->Colour, 0);
}

// Answer is still true here, so a question, had it been asked, would have let Cy in. The running
// game must go on untouched.
TEST_F(NetCommandsTest, DuringANetworkGameAnInvitationIsRefusedUnasked) {
    ASSERT_TRUE(Invited(*B));
    Questions.clear();
    TProgram cy("Cy", Sockets(), FirstPort);
    EXPECT_FALSE(Invited(cy));
    EXPECT_TRUE(Questions.empty());
    EXPECT_TRUE(Window->GameManager().IsNetworkGame());
    EXPECT_FALSE(cy.Playing());
}

TEST_F(NetCommandsTest, LeavingOrResigningANetworkGameAsksFirstAndTellsThePeer) {
    enum TWay { NewGame, LoadGame, Resign, CloseWindow };
    const struct {
        const char* Name;
        TWay Way;
        bool Answer;
        const char* Question;
    } cases[] = {
        {"new game, kept", NewGame, false, "这将结束正在进行的网络对局: 你认输, 对方获胜. 继续吗?"},
        {"new game, resigned", NewGame, true,
         "这将结束正在进行的网络对局: 你认输, 对方获胜. 继续吗?"},
        {"load game, kept", LoadGame, false,
         "这将结束正在进行的网络对局: 你认输, 对方获胜. 继续吗?"},
        {"load game, resigned", LoadGame, true,
         "这将结束正在进行的网络对局: 你认输, 对方获胜. 继续吗?"},
        // on either turn: the game layer's tests show both
        {"resign, kept", Resign, false, "确实要认输吗? 对方将获胜."},
        {"resign, resigned", Resign, true, "确实要认输吗? 对方将获胜."},
        {"close window, kept", CloseWindow, false, "对局尚未结束, 退出程序吗?"},
        {"close window, resigned", CloseWindow, true, "对局尚未结束, 退出程序吗?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        // Needs setting in each pass, as the case before may have left it at no and the invitation
        // would then be refused.
        Answer = true; // to the invitation
        ASSERT_TRUE(Invited(*B));
        TGoManager& game = Window->GameManager();
        // Hints and the record commands mean nothing in a network game.
        EXPECT_FALSE(Window->findChild<QAction*>("mnuPlayHint")->isEnabled());
        EXPECT_FALSE(Window->findChild<QAction*>("mnuPlayUndo")->isEnabled());
        Questions.clear();
        Answer = c.Answer;
        switch (c.Way) {
        case Resign:
            Window->mnuPlayResignClick();
            break;
        case NewGame:
            // The question is asked inside this call, and the result tells the caller whether it
            // may go on with its new game.
            EXPECT_EQ(Window->Net().LeaveNetworkGame(), c.Answer);
            break;
        case LoadGame:
            // A real record is opened, so the question has to come before the file takes the place
            // of the running game.
            Window->GameFiles().Open(std::string(KESTRUN_SOURCE_DIR) + "/tests/game/sgf/ff1.sgf");
            break;
        case CloseWindow:
            Window->show();
            EXPECT_EQ(Window->close(), c.Answer);
            break;
        }
        ASSERT_EQ(Questions.size(), 1u);
        EXPECT_EQ(Questions[0], c.Question);
        if (!c.Answer) {
            // Gives a resignation sent in spite of the refusal time to reach B, so that the empty
            // list below means something.
            Pause(200);
            EXPECT_TRUE(game.IsNetworkGame());
            EXPECT_TRUE(B->GameOvers.empty());
            continue;
        }
        // The person at the window resigns, so the other colour wins: with Black played here, B
        // must hear that White won by resignation. Hearing of a lost connection instead would mean
        // that the connection closed before the resignation was sent.
        const int expected = game.Black->Kind == KindLocalHuman ? GameOverWhiteWinsByResignation
                                                                : GameOverBlackWinsByResignation;
        ASSERT_TRUE(WaitUntil([&] { return !B->GameOvers.empty(); }));
        EXPECT_EQ(B->GameOvers, std::vector<int>{expected});
        EXPECT_FALSE(game.IsNetworkGame());
        EXPECT_TRUE(Window->findChild<QAction*>("mnuPlayHint")->isEnabled());
        if (c.Way != Resign) { // leaving closes the connection at once
            EXPECT_TRUE(WaitUntil([&] { return Web().ConnectionCount() == 0; }));
        }
    }
}

// No move has been played, so there is nothing to save and one question is enough. It must still
// warn that accepting ends the current game.
TEST_F(NetCommandsTest, AnInvitationDuringALocalGameSaysThatTheGameWillEnd) {
    TGameSettings local;
    local.Black = {KindLocalHuman, 0, 0, nullptr};
    local.White = {KindLocalHuman, 0, 0, nullptr};
    ASSERT_TRUE(Window->GameManager().NewGame(local));
    Answer = true;
    EXPECT_TRUE(Invited(*B));
    EXPECT_EQ(Questions, std::vector<std::string>{"在线棋友Bo(Kestrun级别: 5)请求进行网络对局, "
                                                  "接受吗?\n接受后, 当前的对局将结束."});
    EXPECT_TRUE(Window->GameManager().IsNetworkGame());
}

TEST_F(NetCommandsTest, AnInvitationDuringAnUnsavedGameOffersToSaveItFirst) {
    std::vector<std::string> saveQuestions;
    Platform::TAnswer answer = Platform::TAnswer::Cancel;
    const struct {
        Platform::TAnswer Answer;
        bool Accepted;
    } cases[] = {{Platform::TAnswer::Cancel, false}, {Platform::TAnswer::No, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Answer));
        TearDown();
        SetUp();
        // Installed after SetUp() in every pass, because TearDown() removes it. It reads the local
        // answer by reference, so setting that further down still takes effect.
        Platform::SetAskYesNoCancelHandler([&](const std::string&, const std::string& text) {
            saveQuestions.push_back(text);
            return answer;
        });
        TGameSettings local;
        local.Black = {KindLocalHuman, 0, 0, nullptr};
        local.White = {KindLocalHuman, 0, 0, nullptr};
        TGoManager& game = Window->GameManager();
        ASSERT_TRUE(game.NewGame(local));
        game.UserPlay({4, 4});
        // The fake referee answers when told to.
        for (auto* engine : {game.Referee, game.Estimator()})
            if (engine)
                while (static_cast<TFakeEnginePlayer*>(engine)->DeliverOne()) {
                }
        ASSERT_EQ(game.Recorder().Count(), 2);
        // Questions asked while the local game was being set up do not belong to the invitation.
        saveQuestions.clear();
        answer = c.Answer;
        Answer = true; // to the invitation
        // The person says yes to the invitation in both cases. Cancel at the question about saving
        // therefore has to turn that yes into a refusal, while No goes on without saving.
        EXPECT_EQ(Invited(*B), c.Accepted);
        EXPECT_EQ(saveQuestions, std::vector<std::string>{"当前对局尚未保存。要先保存吗?"});
        EXPECT_EQ(game.IsNetworkGame(), c.Accepted);
        // Written as an equality of two truth values: the record keeps its two entries when the
        // invitation fell through, and no longer has two once the network game has replaced it.
        EXPECT_EQ(game.Recorder().Count() == 2, !c.Accepted);
    }
}

TEST_F(NetCommandsTest, ChatLinesTravelBetweenTheTalkWindowAndThePeer) {
    ASSERT_TRUE(Invited(*B));
    // Accepting an invitation opens the talk window. It is hidden again so that the check below
    // proves that the received line brought it up.
    Talk().hide();
    ASSERT_TRUE(B->Game->SendText("hi Ann"));
    ASSERT_TRUE(WaitUntil([&] { return HistoryLines(Talk()).size() >= 2; }));
    EXPECT_TRUE(Talk().isVisible());
    QStringList lines = HistoryLines(Talk());
    EXPECT_TRUE(IsFreshHeader(lines[0], "Bo")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "hi Ann");

    Talk().edtMessage->setText("hi Bo");
    // A real click on the button, where the tests of the talk window call the handler. This also
    // covers the link from the button to the handler.
    Talk().btnSend->click();
    ASSERT_TRUE(WaitUntil([&] { return !B->Talks.empty(); }));
    EXPECT_EQ(B->Talks, std::vector<std::string>{"hi Bo"});
    lines = HistoryLines(Talk());
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(IsFreshHeader(lines[2], "Ann")) << lines[2].toStdString();
    EXPECT_EQ(lines[3], "hi Bo");
}

TEST_F(NetCommandsTest, TheTalkWindowCommandOnlyDuringANetworkGame) {
    QAction* command = Window->findChild<QAction*>("mnuViewDialog");
    ASSERT_NE(command, nullptr);
    command->trigger();
    EXPECT_EQ(Messages, std::vector<std::string>{"只有正在进行网络对局时, 才能看到对话窗体"});
    EXPECT_FALSE(Talk().isVisible());

    ASSERT_TRUE(Invited(*B));
    Talk().hide();
    Messages.clear();
    command->trigger();
    EXPECT_TRUE(Messages.empty());
    EXPECT_TRUE(Talk().isVisible());
}

TEST_F(NetCommandsTest, ALostPeerEndsTheGameWithAMessageThatSaysWhy) {
    const struct {
        const char* Name;
        std::function<void()> Lose;
        const char* Reason;
    } cases[] = {
        {"the peer quits", [this] { B.reset(); }, "对方关闭了连接, 或者网络已经断开."},
        {"the peer falls silent",
         [this] {
             // B still lives and its connection is open, but by the clock it has said nothing for
             // 121 seconds. The check is called directly, which spares the 120 ticks.
             Now += 121.0 / 86400;
             Web().CheckTimeouts();
         },
         "对方两分钟没有任何消息, 连接已关闭."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        ASSERT_TRUE(Invited(*B));
        Pause(100);
        Messages.clear();
        c.Lose();
        ASSERT_TRUE(WaitUntil([&] { return !Messages.empty(); }));
        EXPECT_EQ(Messages,
                  std::vector<std::string>{std::string(ConnectionLostText) + "\n" + c.Reason});
        EXPECT_FALSE(Window->GameManager().IsNetworkGame());
    }
}

TEST_F(NetCommandsTest, TheNetworkGameCommandInvitesThroughTheDialog) {
    Window->lsbRecord->addItem("黑棋落子:D4"); // a line of the last game
    // The dialog is modal: the test works it once it is up, and gives up after a while
    // rather than waiting for a person.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrmNewNetGame*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->rdbDirectInput->setChecked(true);
        dialog->edtIp->setText("127.0.0.1");
        dialog->edtPort->setText(QString::number(B->Web->ServicePort()));
        dialog->btnOk->click();
    });
    QTimer::singleShot(10000, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    Window->mnuGameNewNetworkGameClick();
    EXPECT_TRUE(Window->GameManager().IsNetworkGame());
    EXPECT_EQ(Messages, std::vector<std::string>{"连接已建立, 对局开始"});
    EXPECT_EQ(Window->lsbRecord->count(), 0);
    EXPECT_TRUE(Talk().isVisible());
    EXPECT_EQ(Talk().PeerName(), "Bo");
    EXPECT_EQ(Talk().OwnName(), "Ann");
    EXPECT_TRUE(B->Playing());
}

TEST_F(NetCommandsTest, TheNetworkGameDialogComesBackWithTheAddressTypedLast) {
    const struct {
        const char* TypeIp; // none: leave the fields as they come
        const char* TypePort;
        const char* ShownIp;
        const char* ShownPort;
    } uses[] = {
        {"127.0.0.1", "7", "192.168.0.1", "1976"}, // the first use shows the example
        {nullptr, nullptr, "127.0.0.1", "7"},      // given up, yet the address stays
        {"127.0.0.2", "4711", "127.0.0.1", "7"},
        {nullptr, nullptr, "127.0.0.2", "4711"},
    };
    for (const auto& use : uses) {
        SCOPED_TRACE(use.ShownIp);
        QString shownIp, shownPort;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TfrmNewNetGame*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // Read before anything is typed, and kept outside the function because the dialog is
            // gone by the time the values are compared.
            shownIp = dialog->edtIp->text();
            shownPort = dialog->edtPort->text();
            if (use.TypeIp) {
                dialog->rdbDirectInput->setChecked(true);
                dialog->edtIp->setText(use.TypeIp);
                dialog->edtPort->setText(use.TypePort);
                dialog->btnOk->click();
            }
            // Gives the invitation up at once, so no game starts in any row. An address is kept
            // because it was used, not because somebody answered there.
            dialog->reject();
        });
        Window->mnuGameNewNetworkGameClick();
        EXPECT_EQ(shownIp, use.ShownIp);
        EXPECT_EQ(shownPort, use.ShownPort);
    }
}

// The program paints its window first and starts the network after: the network then
// works as in a window made with it, and a second start changes nothing.
TEST_F(NetCommandsTest, ANetworkStartedAfterTheWindowWorksAsOneMadeWithIt) {
    // Freed by itself first. Assigning alone would build the second window while the first still
    // lived, with two windows over the same settings for a while.
    Window.reset();
    Window = std::make_unique<TfrmMain>(Languages, [] { return new TFakeEnginePlayer; });
    Window->GameManager().StepDelay = 0;
    Window->SetInviteState(true);
    EXPECT_EQ(Window->Net().WebGameManager(), nullptr);
    EXPECT_EQ(Window->PanelText(TfrmMain::PanelPort), "");
    Window->StartNetwork(WebGameFactory());
    ASSERT_NE(Window->Net().WebGameManager(), nullptr);
    TWebGameManager* started = Window->Net().WebGameManager();
    EXPECT_EQ(Window->PanelText(TfrmMain::PanelPort), "服务端口:" + QString::number(Port()));
    // The pointers are compared because replacing the manager would cut off connections and could
    // change the port already shown in the panel.
    Window->StartNetwork(WebGameFactory());
    EXPECT_EQ(Window->Net().WebGameManager(), started);

    EXPECT_TRUE(Invited(*B));
    EXPECT_TRUE(Window->GameManager().IsNetworkGame());
    EXPECT_EQ(Talk().OwnName(), "Ann");
}

TEST_F(NetCommandsTest, TheUserOfTheFirstStartAndOfTheOptionsIsTheOneOnTheNetwork) {
    // A window over the program's own settings, started for the first time.
    TearDown();
    // The window made by SetUp() has used this file, so it is removed once that window is gone and
    // before the next is made. Otherwise the new window would not take this for a first start.
    std::filesystem::remove(Dir.File("Kestrun.ini"));
    NetWindowsTest::SetUp();
    Window = std::make_unique<TfrmMain>(
        Languages, [] { return new TFakeEnginePlayer; },
        [](TGoManager* game) {
            // No settings file is named here, unlike in WebGameFactory(). The manager and the
            // window then share the default file, which is what lets the name chosen at the first
            // start reach the network.
            TWebGameSetup setup;
            setup.FirstPort = FirstPort;
            setup.Service = Sockets();
            setup.Datagrams = std::make_unique<TQuietDatagrams>();
            setup.KeepAliveTimer = false;
            return std::make_unique<TWebGameManager>(game, std::move(setup));
        });
    ASSERT_TRUE(Window->FirstStart());
    const std::string firstName = TConfig().GetUserName();
    EXPECT_TRUE(firstName.starts_with("user"));
    EXPECT_EQ(Web().Peers().UserName, firstName);
    EXPECT_EQ(Talk().OwnName(), firstName);

    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TfrmOption*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->edtUseName->setText("Dee");
        dialog->btnOk->click();
    });
    QTimer::singleShot(10000, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    Window->mnuGameOptionsClick();
    EXPECT_EQ(TConfig().GetUserName(), "Dee");
    // The new name must reach three places without a restart: the settings, the name told to
    // peers, and the talk window, which puts it in the header of sent lines.
    EXPECT_EQ(Web().Peers().UserName, "Dee");
    EXPECT_EQ(Talk().OwnName(), "Dee");
}

TEST_F(NetCommandsTest, ClosingTheMainWindowEndsTheProgramWhileTheTalkWindowIsOpen) {
    Window->show();
    Talk().show();
    // The program's event loop ends with the main window; should it not, the test ends
    // it after a while.
    bool ended = false;
    // The context object of the emergency timer. It is destroyed at the end of the test, which
    // cancels the timer, so its function cannot later write to the local flag or quit the event
    // loop of another test.
    QObject guard;
    // Queued, because the window must be closed while the event loop runs; closed before exec(),
    // it would have no loop to end.
    QTimer::singleShot(0, [&] { Window->close(); });
    QTimer::singleShot(5000, &guard, [&] {
        ended = true;
        QApplication::quit();
    });
    QApplication::exec();
    EXPECT_FALSE(ended) << "the talk window kept the program running";
    EXPECT_FALSE(Window->isVisible());
}

// Uses no fixture, so it installs and removes the settings file and the message handler itself.
TEST(NetCommandsWithoutNetworkTest, TheWindowRunsWithoutAWebGameManager) {
    TTempDir dir;
    TSettings::SetDefaultFileName(dir.File("Kestrun.ini"));
    std::vector<std::string> messages;
    Platform::SetShowMessageHandler([&](Platform::TMessageKind, const std::string&,
                                        const std::string& text) { messages.push_back(text); });
    TLanguageHelper languages{"/nonexistent/Kestrun.lan"};
    {
        // The inner block ends the life of the window before the handler is removed and the
        // settings name is reset, so nothing it does while closing meets the defaults.
        TfrmMain window(languages, [] { return new TFakeEnginePlayer; });
        EXPECT_EQ(window.Net().WebGameManager(), nullptr);
        window.tmrTimeTimer();
        EXPECT_EQ(window.PanelText(TfrmMain::PanelPeers), "在线棋友数: 0");
        messages.clear();
        window.mnuGameNewNetworkGameClick();
        // One message in place of the dialog. A dialog opened here would be modal and hold the
        // test, as nothing is queued to close it.
        EXPECT_EQ(messages.size(), 1u);
    }
    Platform::SetShowMessageHandler({});
    TSettings::SetDefaultFileName({});
}

} // namespace
