// A Kestrun program without windows, run inside a home's network namespace by the
// namespace test: a game manager refereed by GNU Go and a web game manager that asks the
// router to forward its port, with a settings file in the given folder listing the given
// directory. It accepts every invitation, plays the next free point of its list whenever
// it is its turn, and reports on standard output:
//
//   mapped ADDRESS PORT | unmapped PROBLEM | reach STATE REASONS | peers ADDRESS:PORT...
//   invited NAME | started | moves N | talk TEXT
//
// Commands on standard input: "directory" (ask the directory now), "invite ADDRESS PORT",
// "talk TEXT", "quit".
//
//   NatPeer FOLDER NAME DIRECTORY-URL ENGINE
#include "engine/GnuGoEngin.h"
#include "game/GoManager.h"
#include "net/play/RemotePlayer.h"
#include "net/play/WebGameManager.h"
#include "platform/MainThread.h"
#include "settings/Config.h"
#include "util/uHexEncode.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <iostream>
#include <string>
#include <unistd.h>

namespace {

void Say(const std::string& line) {
    std::cout << line << std::endl;
}

std::string ProblemName(const TPortMapProblem& problem) {
    switch (problem.Kind) {
    case TPortMapProblem::None:
        return "none";
    case TPortMapProblem::NoRouter:
        return "no-router";
    case TPortMapProblem::RouterNotConnected:
        return "not-connected";
    case TPortMapProblem::NoExternalAddress:
        return "no-external-address";
    case TPortMapProblem::Refused:
        return "refused";
    case TPortMapProblem::PortsTaken:
        return "ports-taken";
    case TPortMapProblem::BadGatewayAddress:
        return "bad-gateway";
    }
    return "?";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: NatPeer FOLDER NAME DIRECTORY-URL ENGINE\n";
        return 2;
    }
    // The board draws itself even without a window.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    Platform::TMainThread::Init();
    const std::string ini = std::string(argv[1]) + "/Kestrun.ini";
    {
        TConfig config(ini);
        config.SetUserName(argv[2]);
        config.SetUserRank(5);
        config.SetEnginsCount(1);
        config.SetEngin(1, {1, argv[4], "GNU Go"});
        config.WriteInteger("HttpServerCount", 1);
        config.WriteString("HttpServerRUL1", THexEncoder().Encode(argv[3]));
    }
    auto game = std::make_unique<TGoManager>([ini] { return new TGNUGoEnginPlayer(ini); });
    game->StepDelay = 0;
    TWebGameSetup setup;
    setup.SettingsFile = ini;
    setup.Service = MakeConnectionService();
    setup.Datagrams = MakeDatagramEndpoint();
    setup.PortMapping = TWebGameSetup::TPortMapping::On;
    setup.PortMapDelay = std::chrono::milliseconds(0);
    setup.KeepAliveTimer = false;
    TWebGameManager web(game.get(), std::move(setup));

    int moves = 0;
    int ownMoves[2] = {0, 0}; // by colour
    game->OnMove = [&](TGoManager*, std::uint8_t colour, TPoint, bool) {
        ++moves;
        if (colour < 2)
            ++ownMoves[colour];
        Say("moves " + std::to_string(moves));
    };
    web.OnInvitation = [&](TWebGameManager*, const std::string& name, std::int32_t, TGoPlayer*,
                           TBoardSettings&, std::int32_t, std::string&, bool& accept) {
        Say("invited " + name);
        accept = true;
    };
    web.OnInviteReply = [&](TWebGameManager*, TGoPlayer*, bool accepted, const TBoardSettings&,
                            std::int32_t) { Say(accepted ? "started" : "refused"); };
    web.OnTalk = [&](TWebGameManager*, const std::string& text) { Say("talk " + text); };
    web.OnReachability = [&](TWebGameManager*) {
        const TPortMapState map = web.PortMap();
        Say(map.Mapped ? "mapped " + map.ExternalAddress + " " + std::to_string(map.ExternalPort)
                       : "unmapped " + ProblemName(map.Problem));
        const TReachabilityReport reach = web.Reachability();
        if (reach.State != TReachability::Unknown)
            Say(std::string("reach ") +
                (reach.State == TReachability::Reachable ? "reachable" : "not-reachable") + " " +
                reach.DirectoryReason + (reach.PortMappingOff ? "; mapping-off" : "") +
                (reach.RouterReason ? "; router " + ProblemName(reach.RouterReason) : ""));
    };

    auto local = [&]() -> TGoPlayer* {
        if (!game->Black || !game->White || game->State != StatePlaying)
            return nullptr;
        return game->Black->Kind == KindLocalHuman ? game->Black : game->White;
    };
    auto remote = [&]() -> TRemoteHumanPlayer* {
        if (!game->Black || !game->White)
            return nullptr;
        return dynamic_cast<TRemoteHumanPlayer*>(
            game->Black->Kind == KindRemoteHuman ? game->Black : game->White);
    };
    // Points far apart, so that no move is ever illegal in a short game->
    const TPoint points[] = {{4, 4}, {16, 16}, {4, 16}, {16, 4}, {10, 10}, {10, 4}};
    int peersShown = -1;
    QTimer step;
    QObject::connect(&step, &QTimer::timeout, [&] {
        TGoPlayer* me = local();
        if (me && me->Waiting && !game->AwaitingLegality && me->Colour < 2) {
            // Each side takes the points of its colour, black the even ones and white the
            // odd, the next after those it played; a move not taken is asked again.
            const std::size_t index =
                static_cast<std::size_t>(ownMoves[me->Colour]) * 2 + me->Colour;
            if (index < std::size(points))
                game->UserPlay(points[index]);
        }
        TPeersManager& peers = web.Peers();
        if (peers.PeerCount() != peersShown) {
            peersShown = peers.PeerCount();
            std::string line = "peers";
            for (int i = 0; i < peers.PeerCount(); ++i)
                line +=
                    " " + peers.PeerAt(i)->Address + ":" + std::to_string(peers.PeerAt(i)->Port);
            Say(line);
        }
    });
    step.start(100);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[512];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QGuiApplication::quit();
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line == "quit") {
                QGuiApplication::quit();
            } else if (line == "directory") {
                web.Peers().RequestDirectory();
            } else if (line.starts_with("invite ")) {
                const std::string rest = line.substr(7);
                const auto blank = rest.find(' ');
                web.Connect(rest.substr(0, blank), std::stoi(rest.substr(blank + 1)));
            } else if (line.starts_with("talk ")) {
                if (TRemoteHumanPlayer* peer = remote())
                    peer->Protocol->SendTalk(line.substr(5));
            }
        }
    });
    Say("ready " + std::to_string(web.ServicePort()));
    const int result = app.exec();
    // The game manager refers to the remote player of the web game manager: it goes first.
    game.reset();
    return result;
}
