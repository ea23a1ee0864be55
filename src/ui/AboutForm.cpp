/*
 * Builds the about box completely in its constructor; afterwards it only reacts to clicks. The
 * texts come from the application name, the version of the program file, the operating system and
 * StatusTexts, and the picture is painted by AboutPicture. The widgets are children of the dialog,
 * so Qt deletes them with it. The link at the bottom left is a label with its own mouse handling,
 * which hands a mail address to WebPages::Open.
 */
#include "AboutForm.h"

#include "StatusTexts.h"

#include "Artwork.h"
#include "WebPages.h"
#include "platform/ProgramPath.h"
#include "platform/Shell.h"
#include "util/Tools.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A label that acts like a link: blue, hand cursor, runs a function when clicked.
class TLinkLabel : public QLabel {
public:
    // onClick must hold a function, because the click handler calls it without a test. It is taken
    // by value and moved into the field, so the label owns its copy.
    TLinkLabel(const QString& text, QWidget* parent, std::function<void()> onClick)
        : QLabel(text, parent), FOnClick(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
        setStyleSheet("color: blue;");
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Other buttons do nothing, so a right or middle click does not open the link.
        if (event->button() == Qt::LeftButton)
            FOnClick();
    }

private:
    std::function<void()> FOnClick;
};

} // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName("frmAbout");
    setModal(true);
    // Read once, so the large label and the caption at the end show the same name.
    const QString title = QApplication::applicationName();

    auto* image = new QLabel(this);
    image->setObjectName("Image1");
    image->setPixmap(AboutPicture());
    // The same size as the pixmap AboutPicture makes, so the picture is neither cut nor given a
    // margin.
    image->setFixedSize(174, 175);

    lblApp = new QLabel(title, this);
    lblApp->setObjectName("lblApp");
    QFont big = lblApp->font();
    big.setBold(true);
    // Scaled from the label's own font, so it follows the desktop's setting: 10 points become 15.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    lblApp->setFont(big);
    lblVersion = new QLabel(
        "V" + QString::fromStdString(GetFileVersionText(Platform::ProgramFilePath(), true)), this);
    lblVersion->setObjectName("lblVersion");
    lblOS = new QLabel(QString::fromStdString(GetOSVersionText()), this);
    lblOS->setObjectName("lblOS");
    lblOS->setWordWrap(true);
    lblCopyright = new QLabel("Free software for Go players, with GNU Go as referee.", this);
    lblCopyright->setObjectName("lblCopyright");
    for (QLabel* l : {lblApp, lblVersion, lblOS, lblCopyright})
        l->setAlignment(Qt::AlignCenter);

    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName("Memo1");
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setPlainText(QString::fromStdString(StatusTexts::AboutCredits()));
    memo->setBackgroundRole(QPalette::Window);
    memo->setMaximumHeight(80);

    // The field is a plain QLabel pointer, but mouseReleaseEvent is virtual, so clicks still reach
    // TLinkLabel.
    lblCollaborate = new TLinkLabel("Business cooperation? Write to us.", this, [] {
        WebPages::Open(std::string("mailto:") + WebPages::AuthorMail +
                       "?subject=" + QUrl::toPercentEncoding("Kestrun cooperation").toStdString());
    });
    lblCollaborate->setObjectName("lblCollaborate");

    auto* btnOK = new QPushButton("&OK", this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    // Made without a parent; addLayout below hands it to the grid, which belongs to the dialog.
    auto* right = new QVBoxLayout;
    right->addWidget(lblApp);
    right->addWidget(lblVersion);
    right->addWidget(lblOS);
    right->addWidget(lblCopyright);
    right->addWidget(memo);
    auto* layout = new QGridLayout(this);
    layout->addWidget(image, 0, 0);
    layout->addLayout(right, 0, 1);
    layout->addWidget(lblCollaborate, 1, 0);
    layout->addWidget(btnOK, 1, 1, Qt::AlignRight);
    resize(424, 221);

    // Caption after the labels, as the title may have been set late.
    setWindowTitle(QString::fromStdString(StatusTexts::AboutTitle(title.toStdString())));
}
