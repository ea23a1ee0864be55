#include "engine/EngineProbe.h"
#include "engine/GnuGoEngin.h"
#include "net/play/WebGameManager.h"
#include "platform/DesktopCheck.h"
#include "platform/FontWarmUp.h"
#include "platform/MainThread.h"
#include "platform/StartupProbe.h"
#include "settings/Config.h"
#include "settings/LanguageHelper.h"
#include "ui/BoardPaintBox.h"
#include "ui/GameFiles.h"
#include "ui/GuardedApplication.h"
#include "ui/mainForm.h"

#include <QTimer>

namespace {

// The engine link's probe and search, as the options dialog asks for them.
TEngineCatalog EngineCatalog() {
    TEngineCatalog catalog;
    catalog.Check = [](const std::vector<std::string>& words, const std::string& description) {
        TEngineCandidate candidate;
        const std::vector<std::string> arguments(words.begin() + 1, words.end());
        const TEngineProbeResult probe = ProbeEngine(words.front(), arguments);
        candidate.Accepted = probe.IsGtp;
        candidate.Problem = probe.Problem;
        candidate.Said = probe.Said;
        if (probe.IsGtp)
            candidate.Entry = EnginEntry(words.front(), arguments, description, probe);
        return candidate;
    };
    catalog.FindInstalled = [] { return FindInstalledEngines(); };
    return catalog;
}

} // namespace

int main(int argc, char* argv[]) {
    Platform::RequireDesktop("Kestrun");
    // The fonts' configuration is read beside the application's and the window's set-up.
    const Platform::TFontWarmUp fonts;
    TGuardedApplication app(argc, argv);
    Platform::DesktopFound();
    TGuardedApplication::setApplicationName("Kestrun");
    InstallQuitAfterFirstPaint();
    Platform::TMainThread::Init();
    TLanguageHelper languages;
    TfrmMain window(languages, [] { return new TGNUGoEnginPlayer; });
    window.SetEngineCatalog(EngineCatalog());
    InstallFirstPaintProbe(window.pbxGameBoard);
    // The network (service ports, the datagram endpoint, the peer list) starts once the
    // board is on the screen: the person sees the window without waiting for it. The
    // web game manager's connection service is the program's own, with the shutdown
    // watchdog armed.
    AfterFirstPaint(window.pbxGameBoard, [&window] {
        // The router is asked to forward the service's port unless the person said no.
        window.StartNetwork([](TGoManager* game) {
            TWebGameSetup setup;
            setup.Service = MakeConnectionService();
            setup.Datagrams = MakeDatagramEndpoint();
            setup.PortMapping = TConfig().GetPortMapping() ? TWebGameSetup::TPortMapping::On
                                                           : TWebGameSetup::TPortMapping::Off;
            return std::make_unique<TWebGameManager>(game, std::move(setup));
        });
    });
    window.show();
    // A game record named on the command line (a file manager's "open with") opens
    // once the window is up, so that a message about it stands over the window; an
    // unsaved game is not dropped unasked.
    const QStringList arguments = TGuardedApplication::arguments();
    if (arguments.size() > 1) {
        const std::string path = arguments.at(1).toStdString();
        QTimer::singleShot(0, &window, [&window, path] { window.GameFiles().OpenAsked(path); });
    }
    return app.exec();
}
