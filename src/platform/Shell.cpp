#include "Shell.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include <cstdio>

namespace Platform {
namespace {

TOpenUrlHandler& UrlHandler() {
    static TOpenUrlHandler handler;
    return handler;
}
TShowMessageHandler& MessageHandler() {
    static TShowMessageHandler handler;
    return handler;
}
TAskYesNoHandler& YesNoHandler() {
    static TAskYesNoHandler handler;
    return handler;
}

bool HaveWidgets() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

QWidget* ActiveParent() {
    return QApplication::activeWindow();
}

// Messages are text: a name or path in them is never read as markup.
int ShowBox(QMessageBox::Icon icon, const std::string& title, const std::string& text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, QString::fromStdString(title), QString::fromStdString(text), buttons,
                    ActiveParent());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    return box.exec();
}

} // namespace

bool OpenUrl(const std::string& url) {
    if (UrlHandler())
        return UrlHandler()(url);
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

void ShowMessage(TMessageKind kind, const std::string& title, const std::string& text) {
    if (MessageHandler()) {
        MessageHandler()(kind, title, text);
        return;
    }
    if (!HaveWidgets()) {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
        return;
    }
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == TMessageKind::Warning)
        icon = QMessageBox::Warning;
    else if (kind == TMessageKind::Error)
        icon = QMessageBox::Critical;
    ShowBox(icon, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool AskYesNo(const std::string& title, const std::string& text) {
    if (YesNoHandler())
        return YesNoHandler()(title, text);
    if (!HaveWidgets())
        return false;
    // No is the default button: Enter alone never confirms.
    return ShowBox(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::No) == QMessageBox::Yes;
}

void SetOpenUrlHandler(TOpenUrlHandler handler) {
    UrlHandler() = std::move(handler);
}
void SetShowMessageHandler(TShowMessageHandler handler) {
    MessageHandler() = std::move(handler);
}
void SetAskYesNoHandler(TAskYesNoHandler handler) {
    YesNoHandler() = std::move(handler);
}

} // namespace Platform
