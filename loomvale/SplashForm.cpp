/*
 * Builds a fixed-size, frameless splash that stays above other windows. The constructor does all
 * the setup: it creates the labels, stacks them between equal stretches, centres the window and
 * then has the version text filled in.
 */
#include "SplashForm.h"

#include "util/Tools.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QFont ChineseFont(const QString& preferred, int pixelSize, bool bold) {
    QFont font;
    font.setFamilies({preferred, "WenQuanYi Zen Hei", "Noto Sans CJK SC"});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace

TfrmSplash::TfrmSplash(const std::string& programFile, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("frmSplash");
    setFixedSize(379, 191);
    setWindowOpacity(200.0 / 255.0);
    setAutoFillBackground(true);

    lblTitle = new QLabel(QString::fromUtf8("Loomvale词典"), this);
    lblTitle->setFont(ChineseFont(QString::fromUtf8("新宋体"), 48, true));
    lblTitle->setStyleSheet("color: #FF00FF;");
    lblTitle->setAlignment(Qt::AlignCenter);
    lblWait = new QLabel(QString::fromUtf8("正在读取词库， 请稍候..."), this);
    lblWait->setFont(ChineseFont(QString::fromUtf8("宋体"), 16, false));
    lblWait->setAlignment(Qt::AlignCenter);
    lblVersion = new QLabel(this);
    lblVersion->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(lblTitle);
    layout->addWidget(lblWait);
    layout->addWidget(lblVersion);
    layout->addStretch(1);

    // Relies on the fixed size set above: rect().center() is (189, 95) for 379 by 191. With no
    // primary screen the window system picks the place.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    // Comes last because it writes to lblVersion, which has to exist by then.
    FormCreate(programFile);
}

void TfrmSplash::FormCreate(const std::string& programFile) {
    lblVersion->setText(QString::fromStdString(GetFileVersionText(programFile, false)));
}
