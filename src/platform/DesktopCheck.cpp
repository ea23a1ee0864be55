#include "DesktopCheck.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace Platform {
namespace {

const char* ProgramName = "Kestrun";
QtMessageHandler PreviousHandler = nullptr;

// While the application object is made, a fatal message can only be the platform
// plugin failing: there is no desktop to show a window on.
void NoDesktopHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s: %s\n", ProgramName, NoDesktopText());
        std::fflush(stderr);
        std::_Exit(1);
    }
    // Qt's explanations before the fatal one would only repeat it less clearly.
    if (text.contains(QLatin1String("platform plugin")) ||
        text.contains(QLatin1String("could not connect to display")))
        return;
    if (PreviousHandler)
        PreviousHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

} // namespace

const char* NoDesktopText() {
    return "needs a graphical desktop (X11 or Wayland) and found none.";
}

void RequireDesktop(const char* programName) {
    ProgramName = programName;
    PreviousHandler = qInstallMessageHandler(NoDesktopHandler);
}

void DesktopFound() {
    qInstallMessageHandler(PreviousHandler);
    PreviousHandler = nullptr;
}

} // namespace Platform
