/*
 * Passes a request for a file path to an installed handler if there is one, otherwise to Qt's
 * modal open or save dialog. The handler sits in a function-local static shared by asking and
 * replacing, with no lock around it.
 */
#include "FileDialog.h"

#include <QApplication>
#include <QFileDialog>

namespace Platform {
namespace {

TChooseFileHandler& Handler() {
    static TChooseFileHandler handler;
    return handler;
}

} // namespace

std::string ChooseFile(TFileDialogKind kind, const std::string& title, const std::string& startPath,
                       const std::string& filter) {
    if (Handler())
        return Handler()(kind, title, startPath, filter);
    // Widgets need a QApplication; with none, or only a QCoreApplication, the answer is empty,
    // just like a cancelled dialog.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};
    const QString t = QString::fromStdString(title);
    const QString start = QString::fromStdString(startPath);
    const QString f = QString::fromStdString(filter);
    QWidget* parent = QApplication::activeWindow();
    const QString chosen = kind == TFileDialogKind::Open
                               ? QFileDialog::getOpenFileName(parent, t, start, f)
                               : QFileDialog::getSaveFileName(parent, t, start, f);
    return chosen.toStdString();
}

void SetChooseFileHandler(TChooseFileHandler handler) {
    Handler() = std::move(handler);
}

} // namespace Platform
