/*
 * Runs one invitation at a time from a dialog: OK reads the target from the peer list or the typed
 * fields, installs two handlers on the web game manager and calls Connect(). The outcome comes
 * back through InviteAnswered() or InviteFailed(). FBusy and FWaiting are separate: FBusy covers
 * the locked controls and ends at the timeout, while FWaiting lasts until an answer, a failure or
 * Unbind(). The handlers capture this dialog, so closing and destruction both pass through
 * Unbind().
 */
#include "newNetGameForm.h"

#include "StatusTexts.h"
#include "TalkForm.h"
#include "game/GoPlayer.h"
#include "net/play/WebGameManager.h"
#include "platform/Shell.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The bracketed form goes first: "端口号(&P)" becomes "端口号", whereas removing only the "&" would
// leave "(P)" behind. A plain "&Port" becomes "Port".
QString WithoutAccelerator(QString caption) {
    caption.remove(QRegularExpression("\\(&.\\)"));
    return caption.remove('&').trimmed();
}

// A listed peer's address and port travel in its list entry: the peers manager may drop
// the peer itself while the dialog is open.
constexpr int AddressRole = Qt::UserRole;
constexpr int PortRole = Qt::UserRole + 1;

void Inform(const std::string& text) {
    Platform::ShowMessage(Platform::TMessageKind::Information, "Kestrun", text);
}

} // namespace

// Widgets get a Qt parent here or through their layout, so the dialog deletes them. The object
// names must keep their exact spelling, "btncancel" included, because the language tables address
// controls by name.
TfrmNewNetGame::TfrmNewNetGame(TLanguageHelper& languages, QWidget* parent)
    : QDialog(parent), TMultiLanguageForm(*this, languages) {
    setObjectName("frmNewNetGame");
    setWindowTitle("新建网络对局");
    setModal(true);

    rdbSelectWebPlayer = new QRadioButton("选择网上找到的棋友(&W)", this);
    rdbSelectWebPlayer->setObjectName("rdbSelectWebPlayer");
    rdbSelectWebPlayer->setChecked(true);
    gbsSelectable = new QGroupBox("可选棋友", this);
    gbsSelectable->setObjectName("gbsSelectable");
    lsbFriends = new QListWidget(gbsSelectable);
    lsbFriends->setObjectName("lsbFriends");
    auto* listLayout = new QVBoxLayout(gbsSelectable);
    listLayout->addWidget(lsbFriends);

    // Both radio buttons share the dialog as parent, which makes Qt treat them as exclusive.
    // btnOkClick() relies on that, as it tests only rdbSelectWebPlayer.
    rdbDirectInput = new QRadioButton("直接输入棋友地址(&D)", this);
    rdbDirectInput->setObjectName("rdbDirectInput");
    lblIP = new QLabel("IP地址", this);
    lblIP->setObjectName("lblIP");
    edtIp = new QLineEdit("192.168.0.1", this);
    edtIp->setObjectName("edtIp");
    edtIp->setMinimumWidth(97);
    lblPort = new QLabel("端口号", this);
    lblPort->setObjectName("lblPort");
    edtPort = new QLineEdit("1976", this);
    edtPort->setObjectName("edtPort");
    // Room for the largest port in any font: a clipped "1976" reads as "976".
    edtPort->setMinimumWidth(edtPort->fontMetrics().horizontalAdvance("500000") + 16);
    edtPort->setMaximumWidth(edtPort->minimumWidth());

    lblWarning = new QLabel(this);
    lblWarning->setObjectName("lblWarning");
    lblWarning->setWordWrap(true);
    // Qt's default would render text that looks like markup as rich text; plain text shows it
    // literally.
    lblWarning->setTextFormat(Qt::PlainText);
    QPalette warning = lblWarning->palette();
    warning.setColor(QPalette::WindowText, Qt::magenta);
    lblWarning->setPalette(warning);
    lblReachability = new QLabel(this);
    lblReachability->setObjectName("lblReachability");
    lblReachability->setWordWrap(true);
    lblReachability->setTextFormat(Qt::PlainText);
    btnOk = new QPushButton("确定(&O)", this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    btncancel = new QPushButton("取消(&C)", this);
    btncancel->setObjectName("btncancel");
    tmrConnection = new QTimer(this);
    tmrConnection->setObjectName("tmrConnection");
    tmrConnection->setSingleShot(true);

    auto* direct = new QHBoxLayout;
    direct->addWidget(rdbDirectInput);
    direct->addSpacing(12);
    direct->addWidget(lblIP);
    direct->addWidget(edtIp);
    direct->addSpacing(12);
    direct->addWidget(lblPort);
    direct->addWidget(edtPort);
    direct->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblWarning, 1);
    auto* buttons = new QVBoxLayout;
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(btnOk);
    buttonRow->addWidget(btncancel);
    buttons->addLayout(buttonRow);
    buttons->addStretch();
    bottom->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rdbSelectWebPlayer);
    layout->addWidget(gbsSelectable, 1);
    layout->addLayout(direct);
    layout->addWidget(lblReachability);
    layout->addLayout(bottom);
    resize(484, 352);

    connect(btnOk, &QPushButton::clicked, this, &TfrmNewNetGame::btnOkClick);
    connect(btncancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tmrConnection, &QTimer::timeout, this, &TfrmNewNetGame::tmrConnectionTimer);
    DoCreate();
}

TfrmNewNetGame::~TfrmNewNetGame() {
    Unbind();
}

void TfrmNewNetGame::FormCreate() {
    NameForScreenReaders();
}

void TfrmNewNetGame::AfterLanguageChange() {
    NameForScreenReaders();
}

// Copies the captions as they are now, so it has to run again after each language change.
void TfrmNewNetGame::NameForScreenReaders() {
    // The fields are named by the captions beside them, in the table's language.
    edtIp->setAccessibleName(WithoutAccelerator(lblIP->text()));
    edtPort->setAccessibleName(WithoutAccelerator(lblPort->text()));
    lsbFriends->setAccessibleName(QString::fromStdString(StatusTexts::PeerListName()));
}

// Both fields are replaced together: if only one part is empty, its field is cleared.
void TfrmNewNetGame::OfferAddress(const TTypedAddress& address) {
    if (address.Host.isEmpty() && address.Port.isEmpty())
        return;
    edtIp->setText(address.Host);
    edtPort->setText(address.Port);
}

// The manager is not owned, and Unbind() uses the pointer even in the destructor, so it must still
// exist then. Null is accepted: the list and the reachability line stay empty, and OK sends
// nothing.
void TfrmNewNetGame::SetWebGameManager(TWebGameManager* webGameManager) {
    FWebGameManager = webGameManager;
    lsbFriends->clear();
    lblReachability->clear();
    if (!FWebGameManager)
        return;
    lblReachability->setText(
        QString::fromStdString(StatusTexts::ReachabilityText(FWebGameManager->Reachability())));
    TPeersManager& peers = FWebGameManager->Peers();
    for (int i = 0; i < peers.PeerCount(); ++i) {
        const TPeer* peer = peers.PeerAt(i);
        if (!peer)
            continue;
        // Passing the list to the constructor appends the item and gives the list ownership of it.
        auto* item = new QListWidgetItem(QString::fromStdString(peer->Name), lsbFriends);
        item->setData(AddressRole, QString::fromStdString(peer->Address));
        item->setData(PortRole, peer->Port);
    }
}

void TfrmNewNetGame::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    lblWarning->setText(QString::fromStdString(StatusTexts::NetWarningText()));
}

void TfrmNewNetGame::btnOkClick() {
    std::string host;
    int port = -1;
    if (rdbSelectWebPlayer->isChecked()) {
        const QListWidgetItem* item = lsbFriends->currentItem();
        // A list can have a current item that is not selected, so both are checked.
        if (!item || !item->isSelected()) {
            Inform(StatusTexts::NoPeerSelectedText());
            return;
        }
        host = item->data(AddressRole).toString().toStdString();
        port = item->data(PortRole).toInt();
    } else {
        host = edtIp->text().trimmed().toStdString();
        bool isNumber = false;
        port = edtPort->text().trimmed().toInt(&isNumber);
        if (!isNumber)
            port = -1;
        // Typed ports from 1 to 50000 pass; "0", "50001" and "abc" (turned into -1) are refused
        // and the dialog stays open.
        if (port <= 0 || port > HighestPort) {
            Inform(StatusTexts::BadPortText());
            return;
        }
    }
    // Remembered before the manager is checked, so a valid typed address is kept even when nothing
    // can be sent. Choosing a listed peer leaves the earlier one in place.
    if (!rdbSelectWebPlayer->isChecked())
        FTypedAddress = {edtIp->text().trimmed(), edtPort->text().trimmed()};
    if (!FWebGameManager)
        return;
    tmrConnection->start(AnswerWait);
    SetBusy();
    // Both handlers are in place before Connect(), so no outcome can come too early to be heard.
    FWebGameManager->OnInviteReply = [this](TWebGameManager*, TGoPlayer* player, bool accepted,
                                            const TBoardSettings&,
                                            std::int32_t) { InviteAnswered(player, accepted); };
    FWebGameManager->OnInviteFailed = [this](TWebGameManager*, TInviteOutcome why) {
        InviteFailed(StatusTexts::InviteOutcomeText(why));
    };
    // Set before Connect(): if an outcome arrived during that call, setting it afterwards would
    // mark a finished invitation as waiting.
    FWaiting = true;
    // The connection is made in the background; its answer comes through the event.
    FWebGameManager->Connect(host, port);
}

void TfrmNewNetGame::SetChoicesEnabled(bool enabled) {
    btnOk->setEnabled(enabled);
    rdbSelectWebPlayer->setEnabled(enabled);
    rdbDirectInput->setEnabled(enabled);
}

// The FBusy guard protects FSavedCaption: a second pass would save the connecting caption as the
// one to restore.
void TfrmNewNetGame::SetBusy() {
    if (FBusy)
        return;
    FBusy = true;
    // Cancel stays usable: the person may give up waiting at any time.
    SetChoicesEnabled(false);
    setCursor(Qt::WaitCursor);
    // Without a cursor of its own the button would inherit the dialog's wait cursor.
    btncancel->setCursor(Qt::ArrowCursor);
    FSavedCaption = windowTitle();
    setWindowTitle(QString::fromStdString(StatusTexts::ConnectingCaption()));
}

void TfrmNewNetGame::SetIdle() {
    if (!FBusy)
        return;
    FBusy = false;
    SetChoicesEnabled(true);
    unsetCursor();
    setWindowTitle(FSavedCaption);
}

// Only the controls are released. FWaiting and the handlers stay, so a late answer is still
// handled and closing still cancels the invitation.
void TfrmNewNetGame::tmrConnectionTimer() {
    tmrConnection->stop();
    SetIdle();
}

void TfrmNewNetGame::InviteAnswered(TGoPlayer* player, bool accepted) {
    // Cleared before accept(), which reaches Unbind() through done(); otherwise the invitation
    // just accepted would be cancelled.
    FWaiting = false;
    tmrConnection->stop();
    SetIdle();
    if (!accepted) {
        Inform(StatusTexts::InviteRefusedText());
        return;
    }
    Inform(StatusTexts::InviteAcceptedText());
    if (FTalk && player)
        FTalk->SetPeerName(player->PlayerName);
    accept();
}

void TfrmNewNetGame::InviteFailed(const std::string& why) {
    FWaiting = false;
    tmrConnection->stop();
    // The controls are released before the message, so the dialog is ready for another try unless
    // a network game already runs.
    SetIdle();
    Inform(why);
    // The person accepted another network game meanwhile: this dialog has done its part.
    if (FWebGameManager && FWebGameManager->NetworkGameRuns())
        reject();
}

// accept() and reject() both end here, so either way of closing detaches the handlers and stops
// the timer.
void TfrmNewNetGame::done(int result) {
    Unbind();
    tmrConnection->stop();
    QDialog::done(result);
}

// Can run twice, from done() and again from the destructor: the first run clears FWaiting, so the
// invitation is cancelled once.
void TfrmNewNetGame::Unbind() {
    if (!FWebGameManager)
        return;
    // The handlers go before CancelInvite(), so nothing it might report can reach a closing
    // dialog.
    FWebGameManager->OnInviteReply = nullptr;
    FWebGameManager->OnInviteFailed = nullptr;
    if (FWaiting)
        FWebGameManager->CancelInvite();
    FWaiting = false;
}
