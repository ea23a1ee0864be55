#pragma once

#include <QApplication>

// The application object of Kestrun: an exception that reaches the event loop is shown
// to the user in one message, and the program goes on running.
class TGuardedApplication : public QApplication {
public:
    TGuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the message for an unexpected error (through the replaceable message box).
    static void ReportUnexpectedError(const std::string& message);
};
