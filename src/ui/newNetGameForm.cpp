#include "newNetGameForm.h"

#include "InviteTexts.h"
#include "StatusTexts.h"
#include "TalkForm.h"
#include "game/BoardTypes.h"
#include "game/GoPlayer.h"
#include "net/play/WebGameManager.h"
#include "platform/Shell.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString WithoutAccelerator(QString caption) {
    caption.remove(QRegularExpression("\\(&.\\)"));
    return caption.remove('&').trimmed();
}

// A listed peer's address and port travel in its list entry: the peers manager may drop
// the peer itself while the dialog is open.
constexpr int AddressRole = Qt::UserRole;
constexpr int PortRole = Qt::UserRole + 1;

// The proposal of a dialog left untouched: the network game of old, 19 lines, komi 3.5,
// no handicap, colours drawn, no clock.
const TGameProposal DefaultProposal{{19, 0, 3.5, 1, {}}, TColourWish::Random};

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

void Inform(const std::string& text) {
    Platform::ShowMessage(Platform::TMessageKind::Information, "Kestrun", text);
}

} // namespace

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
    CreateGameChoices();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rdbSelectWebPlayer);
    layout->addWidget(gbsSelectable, 1);
    layout->addLayout(direct);
    layout->addWidget(gbxGame);
    layout->addWidget(lblReachability);
    layout->addLayout(bottom);
    resize(484, 352);

    // The keyboard reaches the game's choices after the address, before OK.
    QWidget* order[] = {edtPort,    cbxBoardSize,  edtKomi,     cbxHandicap,
                        cbxColour,  cbxTimeSystem, edtMainTime, edtPeriodTime,
                        edtPeriods, edtStones,     btnOk};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(btnOk, &QPushButton::clicked, this, &TfrmNewNetGame::btnOkClick);
    connect(btncancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tmrConnection, &QTimer::timeout, this, &TfrmNewNetGame::tmrConnectionTimer);
    DoCreate();
}

TfrmNewNetGame::~TfrmNewNetGame() {
    Unbind();
}

void TfrmNewNetGame::FormCreate() {
    LabelGameChoices();
    NameForScreenReaders();
}

void TfrmNewNetGame::AfterLanguageChange() {
    LabelGameChoices();
    NameForScreenReaders();
}

// The game's choices are worded by InviteTexts, not by the language tables, so they carry
// no object names: the tables relabel (and would empty) every named control of the form.
void TfrmNewNetGame::CreateGameChoices() {
    gbxGame = new QGroupBox(this);
    auto label = [this](const char*) { return new QLabel(gbxGame); };
    auto combo = [this](const char*) { return new QComboBox(gbxGame); };
    auto spin = [this](const char*, int lowest, int highest, int value) {
        auto* created = new QSpinBox(gbxGame);
        created->setRange(lowest, highest);
        created->setValue(value);
        return created;
    };
    lblGameBoard = label("lblGameBoard");
    cbxBoardSize = combo("cbxBoardSize");
    for (int size = MinBoardSize; size <= MaxBoardSize; ++size)
        cbxBoardSize->addItem(QString("%1 x %1").arg(size), size);
    lblKomi = label("lblKomi");
    edtKomi = new QDoubleSpinBox(gbxGame);
    edtKomi->setRange(-100, 100);
    edtKomi->setDecimals(1);
    edtKomi->setSingleStep(0.5);
    lblHandicap = label("lblHandicap");
    cbxHandicap = combo("cbxHandicap");
    cbxHandicap->addItem(QString(), 0);
    for (int stones = 2; stones <= 9; ++stones)
        cbxHandicap->addItem(QString::number(stones), stones);
    lblColour = label("lblColour");
    cbxColour = combo("cbxColour");
    for (TColourWish wish :
         {TColourWish::Random, TColourWish::InviterBlack, TColourWish::InviterWhite})
        cbxColour->addItem(QString(), static_cast<int>(wish));
    lblTime = label("lblTime");
    cbxTimeSystem = combo("cbxTimeSystem");
    for (TTimeSystem system :
         {TTimeSystem::None, TTimeSystem::Absolute, TTimeSystem::ByoYomi, TTimeSystem::Canadian})
        cbxTimeSystem->addItem(QString(), static_cast<int>(system));
    // What travels: main time and period up to 65535 seconds, up to 255 periods or stones.
    lblMainTime = label("lblMainTime");
    edtMainTime = spin("edtMainTime", 0, MaxWireSeconds / 60, 10);
    lblPeriodTime = label("lblPeriodTime");
    edtPeriodTime = spin("edtPeriodTime", 1, MaxWireSeconds, 30);
    lblPeriods = label("lblPeriods");
    edtPeriods = spin("edtPeriods", 1, MaxWireCount, 3);
    lblStones = label("lblStones");
    edtStones = spin("edtStones", 1, MaxWireCount, 25);

    auto* grid = new QGridLayout(gbxGame);
    const std::pair<QLabel*, QWidget*> cells[] = {
        {lblGameBoard, cbxBoardSize},   {lblKomi, edtKomi},       {lblHandicap, cbxHandicap},
        {lblColour, cbxColour},         {lblTime, cbxTimeSystem}, {lblMainTime, edtMainTime},
        {lblPeriodTime, edtPeriodTime}, {lblPeriods, edtPeriods}, {lblStones, edtStones},
    };
    int at = 0;
    for (const auto& [caption, field] : cells) {
        caption->setBuddy(field);
        grid->addWidget(caption, at / 3, (at % 3) * 2);
        grid->addWidget(field, at / 3, (at % 3) * 2 + 1);
        ++at;
    }
    connect(cbxTimeSystem, &QComboBox::currentIndexChanged, this,
            &TfrmNewNetGame::TimeSystemChanged);
    SetProposal(DefaultProposal);
}

void TfrmNewNetGame::LabelGameChoices() {
    using InviteTexts::Caption;
    using C = InviteTexts::TCaption;
    gbxGame->setTitle(Q(Caption(C::Game)));
    const std::pair<QLabel*, C> labels[] = {
        {lblGameBoard, C::BoardSize},
        {lblKomi, C::Komi},
        {lblHandicap, C::Handicap},
        {lblColour, C::Colour},
        {lblTime, C::Time},
        {lblMainTime, C::MainMinutes},
        {lblPeriodTime, C::PeriodSeconds},
        {lblPeriods, C::Periods},
        {lblStones, C::Stones},
    };
    for (const auto& [label, caption] : labels)
        label->setText(Q(Caption(caption)));
    cbxHandicap->setItemText(0, Q(Caption(C::NoHandicap)));
    const C colours[] = {C::ColourRandom, C::ColourBlack, C::ColourWhite};
    for (int i = 0; i < 3; ++i)
        cbxColour->setItemText(i, Q(Caption(colours[i])));
    const C systems[] = {C::TimeNone, C::TimeAbsolute, C::TimeByoYomi, C::TimeCanadian};
    for (int i = 0; i < 4; ++i)
        cbxTimeSystem->setItemText(i, Q(Caption(systems[i])));
}

void TfrmNewNetGame::TimeSystemChanged() {
    const auto system = static_cast<TTimeSystem>(cbxTimeSystem->currentData().toInt());
    const bool timed = system != TTimeSystem::None;
    const bool periods = system == TTimeSystem::ByoYomi || system == TTimeSystem::Canadian;
    for (QWidget* w : {static_cast<QWidget*>(lblMainTime), static_cast<QWidget*>(edtMainTime)})
        w->setEnabled(timed);
    for (QWidget* w : {static_cast<QWidget*>(lblPeriodTime), static_cast<QWidget*>(edtPeriodTime)})
        w->setEnabled(periods);
    for (QWidget* w : {static_cast<QWidget*>(lblPeriods), static_cast<QWidget*>(edtPeriods)})
        w->setEnabled(system == TTimeSystem::ByoYomi);
    for (QWidget* w : {static_cast<QWidget*>(lblStones), static_cast<QWidget*>(edtStones)})
        w->setEnabled(system == TTimeSystem::Canadian);
}

TGameProposal TfrmNewNetGame::Proposal() const {
    TGameProposal proposal;
    TBoardSettings& board = proposal.Settings;
    board.BoardSize = static_cast<std::uint32_t>(cbxBoardSize->currentData().toInt());
    board.Handicap = static_cast<std::uint32_t>(cbxHandicap->currentData().toInt());
    board.Komi = edtKomi->value();
    board.Rule = 1;
    TTimeControl& time = board.Time;
    time.System = static_cast<TTimeSystem>(cbxTimeSystem->currentData().toInt());
    if (time.System != TTimeSystem::None)
        time.MainSeconds = static_cast<std::uint32_t>(edtMainTime->value()) * 60;
    if (time.System == TTimeSystem::ByoYomi || time.System == TTimeSystem::Canadian)
        time.PeriodSeconds = static_cast<std::uint32_t>(edtPeriodTime->value());
    if (time.System == TTimeSystem::ByoYomi)
        time.Periods = static_cast<std::uint32_t>(edtPeriods->value());
    if (time.System == TTimeSystem::Canadian)
        time.Stones = static_cast<std::uint32_t>(edtStones->value());
    proposal.Colour = static_cast<TColourWish>(cbxColour->currentData().toInt());
    return proposal;
}

void TfrmNewNetGame::SetProposal(const TGameProposal& proposal) {
    if (proposal.Empty())
        return;
    const TBoardSettings& board = proposal.Settings;
    auto choose = [](QComboBox* box, int value) {
        const int index = box->findData(value);
        if (index >= 0)
            box->setCurrentIndex(index);
    };
    choose(cbxBoardSize, static_cast<int>(board.BoardSize));
    choose(cbxHandicap, static_cast<int>(board.Handicap));
    edtKomi->setValue(board.Komi);
    choose(cbxColour, static_cast<int>(proposal.Colour));
    choose(cbxTimeSystem, static_cast<int>(board.Time.System));
    if (board.Time.Timed()) {
        edtMainTime->setValue(static_cast<int>(board.Time.MainSeconds / 60));
        if (board.Time.PeriodSeconds)
            edtPeriodTime->setValue(static_cast<int>(board.Time.PeriodSeconds));
        if (board.Time.Periods)
            edtPeriods->setValue(static_cast<int>(board.Time.Periods));
        if (board.Time.Stones)
            edtStones->setValue(static_cast<int>(board.Time.Stones));
    }
    TimeSystemChanged();
}

void TfrmNewNetGame::NameForScreenReaders() {
    // The fields are named by the captions beside them, in the table's language.
    edtIp->setAccessibleName(WithoutAccelerator(lblIP->text()));
    edtPort->setAccessibleName(WithoutAccelerator(lblPort->text()));
    lsbFriends->setAccessibleName(QString::fromStdString(StatusTexts::PeerListName()));
}

void TfrmNewNetGame::OfferAddress(const TTypedAddress& address) {
    if (address.Host.isEmpty() && address.Port.isEmpty())
        return;
    edtIp->setText(address.Host);
    edtPort->setText(address.Port);
}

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
        if (port <= 0 || port > HighestPort) {
            Inform(StatusTexts::BadPortText());
            return;
        }
    }
    const TGameProposal proposal = Proposal();
    if (!PlayableBoardSettings(proposal.Settings)) {
        Inform(InviteTexts::HandicapNotPlaceableText()); // the only choice that can clash
        return;
    }
    if (!rdbSelectWebPlayer->isChecked())
        FTypedAddress = {edtIp->text().trimmed(), edtPort->text().trimmed()};
    if (!FWebGameManager)
        return;
    FAsked = proposal;
    tmrConnection->start(AnswerWait);
    SetBusy();
    FWebGameManager->OnInviteReply = [this](TWebGameManager*, TGoPlayer* player, bool accepted,
                                            const TBoardSettings& settings, std::int32_t) {
        InviteAnswered(player, accepted, settings);
    };
    FWebGameManager->OnInviteFailed = [this](TWebGameManager*, TInviteOutcome why) {
        InviteFailed(StatusTexts::InviteOutcomeText(why));
    };
    FWaiting = true;
    // The connection is made in the background; its answer comes through the event.
    FWebGameManager->Connect(host, port, proposal);
}

void TfrmNewNetGame::SetChoicesEnabled(bool enabled) {
    btnOk->setEnabled(enabled);
    rdbSelectWebPlayer->setEnabled(enabled);
    rdbDirectInput->setEnabled(enabled);
}

void TfrmNewNetGame::SetBusy() {
    if (FBusy)
        return;
    FBusy = true;
    // Cancel stays usable: the person may give up waiting at any time.
    SetChoicesEnabled(false);
    setCursor(Qt::WaitCursor);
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

void TfrmNewNetGame::tmrConnectionTimer() {
    tmrConnection->stop();
    SetIdle();
}

void TfrmNewNetGame::InviteAnswered(TGoPlayer* player, bool accepted,
                                    const TBoardSettings& settings) {
    FWaiting = false;
    tmrConnection->stop();
    SetIdle();
    if (!accepted) {
        Inform(StatusTexts::InviteRefusedText());
        return;
    }
    // A peer whose program knows no proposals plays its own default game: the person
    // learns which game started, and with which colour.
    std::string started = StatusTexts::InviteAcceptedText();
    const TGameProposal played{settings, FAsked.Colour};
    const bool asked = played == FAsked && player &&
                       (FAsked.Colour == TColourWish::Random ||
                        (player->Colour == 0) == (FAsked.Colour == TColourWish::InviterWhite));
    if (!asked && player)
        started += "\n" + InviteTexts::OtherGameText(settings, player->Colour == 0 ? 1 : 0);
    Inform(started);
    if (FTalk && player)
        FTalk->SetPeerName(player->PlayerName);
    accept();
}

void TfrmNewNetGame::InviteFailed(const std::string& why) {
    FWaiting = false;
    tmrConnection->stop();
    SetIdle();
    Inform(why);
    // The person accepted another network game meanwhile: this dialog has done its part.
    if (FWebGameManager && FWebGameManager->NetworkGameRuns())
        reject();
}

void TfrmNewNetGame::done(int result) {
    Unbind();
    tmrConnection->stop();
    QDialog::done(result);
}

void TfrmNewNetGame::Unbind() {
    if (!FWebGameManager)
        return;
    FWebGameManager->OnInviteReply = nullptr;
    FWebGameManager->OnInviteFailed = nullptr;
    if (FWaiting)
        FWebGameManager->CancelInvite();
    FWaiting = false;
}
