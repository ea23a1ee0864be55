#include "engine/GnuGoEngin.h"
#include "platform/MainThread.h"
#include "settings/LanguageHelper.h"
#include "ui/BoardPaintBox.h"
#include "ui/GuardedApplication.h"
#include "ui/StartupProbe.h"
#include "ui/mainForm.h"

int main(int argc, char* argv[]) {
    TGuardedApplication app(argc, argv);
    TGuardedApplication::setApplicationName("Kestrun");
    Platform::TMainThread::Init();
    TLanguageHelper languages;
    TfrmMain window(languages, [] { return new TGNUGoEnginPlayer; });
    InstallFirstPaintProbe(window.pbxGameBoard);
    window.show();
    return app.exec();
}
