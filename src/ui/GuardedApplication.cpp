/*
 * Wraps Qt's delivery of each event in a try block, so that an exception from a handler ends in a
 * message instead of unwinding through the event loop.
 */
#include "GuardedApplication.h"

#include "StatusTexts.h"
#include "platform/Shell.h"

#include <exception>

TGuardedApplication::TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ReportUnexpectedError(e.what());
    } catch (...) {
        ReportUnexpectedError("unknown exception");
    }
    // Reached only after an exception: the event counts as not handled.
    return false;
}

void TGuardedApplication::ReportUnexpectedError(const std::string& message) {
    Platform::ShowMessage(Platform::TMessageKind::Error, "Kestrun",
                          StatusTexts::UnexpectedErrorText(message));
}
