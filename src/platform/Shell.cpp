/*
 * Hands messages, questions and links either to a replaceable handler or to Qt. Each public
 * function looks first at its own slot, a function-local static that the matching Set function
 * assigns, and goes on to the desktop only when the slot is empty. Without a QApplication no box
 * can be made, so messages then go to stderr and questions get the answer that confirms nothing.
 * OpenUrlOrTell reports through ShowMessage, so a message handler receives its failures too.
 * Nothing locks the slots: setting a handler must not overlap a call that uses it.
 */
#include "Shell.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>

namespace Platform {
namespace {

// Made on the first call, so a handler can be set during static initialisation of another file,
// whatever the order.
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
TAskYesNoCancelHandler& YesNoCancelHandler() {
    static TAskYesNoCancelHandler handler;
    return handler;
}

// The cast gives null both without an application and with a plain QCoreApplication; making a
// widget in either case would abort the program.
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
    // exec() runs an event loop of its own, so timers and other events are still handled before
    // this returns.
    return box.exec();
}

} // namespace

bool OpenUrl(const std::string& url) {
    if (UrlHandler())
        return UrlHandler()(url);
    // StrictMode makes a malformed address, for instance one with a space, an invalid QUrl instead
    // of quietly repairing it.
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

void OpenUrlOrTell(const std::string& url, const std::string& title,
                   const std::string& failedText) {
    // Captured by value: the opener may fail after this function has returned, when the caller's
    // strings can be gone.
    auto tell = [title, failedText] { ShowMessage(TMessageKind::Warning, title, failedText); };
    if (UrlHandler()) {
        if (!UrlHandler()(url))
            tell();
        return;
    }
    // The desktop's opener is asked directly: Qt counts it as done once it was started,
    // and a missing browser would only be told on the console.
    const QString opener = QStandardPaths::findExecutable("xdg-open");
    // The asynchronous route needs an application whose event loop delivers the process's signals.
    if (opener.isEmpty() || !QCoreApplication::instance()) {
        if (!OpenUrl(url))
            tell();
        return;
    }
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    // One argument with no shell between, so an & in the address needs no quoting.
    process->setArguments({QString::fromStdString(url)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, tell](int exitCode, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || exitCode != 0)
                             tell();
                         process->deleteLater();
                     });
    // Only a failed start comes without finished(). A crash raises both signals, and handling it
    // here as well would tell the person twice.
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, tell](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         tell();
                         process->deleteLater();
                     });
    // Started after both connections are made, since a failed start may be signalled from within
    // start().
    process->start();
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

TAnswer AskYesNoCancel(const std::string& title, const std::string& text) {
    if (YesNoCancelHandler())
        return YesNoCancelHandler()(title, text);
    if (!HaveWidgets())
        return TAnswer::Cancel;
    // Yes is the default: Enter alone keeps what would otherwise be lost.
    const int answer =
        ShowBox(QMessageBox::Question, title, text,
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    // Whatever is neither Yes nor No counts as Cancel, so an unexpected result discards nothing.
    return answer == QMessageBox::Yes  ? TAnswer::Yes
           : answer == QMessageBox::No ? TAnswer::No
                                       : TAnswer::Cancel;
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
void SetAskYesNoCancelHandler(TAskYesNoCancelHandler handler) {
    YesNoCancelHandler() = std::move(handler);
}

} // namespace Platform
