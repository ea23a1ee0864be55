#include "TalkForm.h"

#include "StatusTexts.h"

#include "game/GoManager.h"
#include "net/play/kestrunProtocol.h"
#include "platform/Codec.h"
#include "platform/Shell.h"

#include <QAccessibleWidget>
#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A plain widget reads as a "filler" to a screen reader; this one is a window of its own.
QAccessibleInterface* TalkWindowAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("TfrmTalk") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

TfrmTalk::TfrmTalk(QWidget* parent) : QWidget(parent, Qt::Window) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(TalkWindowAccessible);
        return true;
    }();
    (void)factoryInstalled;
    setObjectName("frmTalk");
    // A window beside the main window: the program ends when the main window closes,
    // whether or not this one is still open.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* panel2 = new QWidget(this);
    panel2->setObjectName("Panel2");
    panel2->setFixedHeight(33);
    lblUserName = new QLabel(panel2);
    lblUserName->setObjectName("lblUserName");
    lblUserName->setTextFormat(Qt::PlainText);
    ckbOnTop = new QCheckBox(panel2);
    ckbOnTop->setObjectName("ckbOnTop");
    auto* top = new QHBoxLayout(panel2);
    top->setContentsMargins(8, 4, 8, 4);
    top->addWidget(lblUserName, 1);
    top->addWidget(ckbOnTop);

    memHistory = new QPlainTextEdit(this);
    memHistory->setObjectName("memHistory");
    memHistory->setReadOnly(true);
    memHistory->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* panel1 = new QWidget(this);
    panel1->setObjectName("Panel1");
    panel1->setFixedHeight(38);
    edtMessage = new QLineEdit(panel1);
    edtMessage->setObjectName("edtMessage");
    btnSend = new QPushButton(panel1);
    btnSend->setObjectName("btnSend");
    auto* bottom = new QHBoxLayout(panel1);
    bottom->setContentsMargins(8, 4, 8, 4);
    bottom->addWidget(edtMessage, 1);
    bottom->addWidget(btnSend);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel2);
    layout->addWidget(memHistory, 1);
    layout->addWidget(panel1);
    setGeometry(458, 14, 317, 524);

    connect(btnSend, &QPushButton::clicked, this, &TfrmTalk::btnSendClick);
    connect(edtMessage, &QLineEdit::returnPressed, this, &TfrmTalk::btnSendClick);
    connect(ckbOnTop, &QCheckBox::clicked, this, &TfrmTalk::ckbOnTopClick);

    memHistory->clear();
    lblUserName->clear();
    Relabel();
}

void TfrmTalk::Relabel() {
    const QString oldGreeting = FGreeting;
    FGreeting = QString::fromStdString(StatusTexts::TalkGreeting());
    setWindowTitle(QString::fromStdString(StatusTexts::TalkTitle()));
    setAccessibleName(windowTitle());
    ckbOnTop->setText(QString::fromStdString(StatusTexts::TalkOnTopCaption()));
    btnSend->setText(QString::fromStdString(StatusTexts::TalkSendCaption()));
    memHistory->setAccessibleName(QString::fromStdString(StatusTexts::TalkHistoryName()));
    edtMessage->setAccessibleName(QString::fromStdString(StatusTexts::TalkMessageName()));
    // The greeting follows the language until the person types something of their own.
    if (edtMessage->text() == oldGreeting)
        edtMessage->setText(FGreeting);
}

void TfrmTalk::SetPeerName(const std::string& name) {
    FPeerName = name;
    lblUserName->setText(QString::fromStdString(name));
}

QString TfrmTalk::HeaderLine(const QDateTime& at, const std::string& who) {
    return at.toString("[yyyy-MM-dd HH:mm:ss]") +
           QString::fromStdString(StatusTexts::TalkSaid(who));
}

void TfrmTalk::AddMessage(bool fromSelf, const std::string& text) {
    show();
    memHistory->appendPlainText(
        HeaderLine(QDateTime::currentDateTime(), fromSelf ? FOwnName : FPeerName));
    memHistory->appendPlainText(QString::fromStdString(text));
}

void TfrmTalk::btnSendClick() {
    const std::string text = edtMessage->text().toStdString();
    if (text.empty() || !FGameManager)
        return;
    // A line is shown as said only when the peer gets it; otherwise the person hears why
    // and the line stays in the edit to be shortened or sent later.
    if (!FGameManager->IsNetworkGame()) {
        Platform::ShowMessage(Platform::TMessageKind::Information, StatusTexts::TalkTitle(),
                              StatusTexts::TalkNoGameText());
        return;
    }
    if (!FGameManager->SendText(text)) {
        const bool tooLong = Platform::Utf8ToGbk(text).size() >= TalkLimit;
        Platform::ShowMessage(Platform::TMessageKind::Information, StatusTexts::TalkTitle(),
                              tooLong ? StatusTexts::TalkTooLongText(TalkLimit - 1)
                                      : StatusTexts::TalkNotSentText());
        return;
    }
    AddMessage(true, text);
}

void TfrmTalk::ckbOnTopClick() {
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, ckbOnTop->isChecked());
    // Changing a window's flags hides it; a window the person saw stays in sight.
    if (shown)
        show();
}
