#include "TalkForm.h"

#include "game/GoManager.h"
#include "net/play/kestrunProtocol.h"
#include "platform/Codec.h"
#include "platform/Shell.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr char NoNetworkGameText[] = "只有正在进行网络对局时, 才能发送对话. 这句话没有发出.";

std::string TooLongText() {
    return "这句话太长, 没有发出: 一句话最多" + std::to_string(TalkLimit - 1) +
           "字节 (一个汉字占两个字节).";
}

} // namespace

TfrmTalk::TfrmTalk(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("frmTalk");
    setWindowTitle("对话");
    // A window beside the main window: the program ends when the main window closes,
    // whether or not this one is still open.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* panel2 = new QWidget(this);
    panel2->setObjectName("Panel2");
    panel2->setFixedHeight(33);
    lblUserName = new QLabel(panel2);
    lblUserName->setObjectName("lblUserName");
    lblUserName->setTextFormat(Qt::PlainText);
    ckbOnTop = new QCheckBox("显示在最前面(&T)", panel2);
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
    btnSend = new QPushButton("发送(&S)", panel1);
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
    edtMessage->setText("你好");
    lblUserName->clear();
}

void TfrmTalk::SetPeerName(const std::string& name) {
    FPeerName = name;
    lblUserName->setText(QString::fromStdString(name));
}

QString TfrmTalk::HeaderLine(const QDateTime& at, const std::string& who) {
    return at.toString("[yyyy-MM-dd HH:mm:ss]") + QString::fromStdString(who) + "说:";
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
        Platform::ShowMessage(Platform::TMessageKind::Information, "对话", NoNetworkGameText);
        return;
    }
    if (!FGameManager->SendText(text)) {
        const bool tooLong = Platform::Utf8ToGbk(text).size() >= TalkLimit;
        Platform::ShowMessage(Platform::TMessageKind::Information, "对话",
                              tooLong ? TooLongText() : std::string("这句话没有发出."));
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
