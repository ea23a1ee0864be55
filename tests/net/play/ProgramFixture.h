#pragma once

// One program for network play tests: its own settings file, a game manager refereed by
// the real GNU Go, and a web game manager on a given network, with what reached its
// windows recorded.

#include "engine/GnuGoEngin.h"
#include "game/GoManager.h"
#include "net/play/WebGameManager.h"
#include "platform/DayNumber.h"
#include "settings/Config.h"
#include "support/EngineTestSupport.h"
#include "support/TempDir.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

inline constexpr double Second = 1.0 / 86400;

// Stands in for the datagram endpoint where the test is about games.
class TQuietDatagrams : public TDatagramLink {
public:
    bool Bind(int) override { return true; }
    int Send(const std::string&, const std::string&, int) override { return 1; }
};

struct TProgram {
    TTempDir Dir;
    std::string Ini = Dir.File("Kestrun.ini");
    double Now = Platform::NowDayNumber();
    std::unique_ptr<TGoManager> Game;
    std::unique_ptr<TWebGameManager> Web;

    // What reached the windows.
    int Invitations = 0;
    std::string InviterName;
    bool AcceptInvitations = true;
    std::vector<bool> Replies;
    TGameProposal Proposal;       // what the last invitation asked for
    TBoardSettings ReplySettings; // the game the last answer to our invitation named
    std::vector<std::string> Talks;
    std::vector<int> GameOvers;
    std::vector<TInviteOutcome> InviteFailures; // our invitation came to nothing, and why
    std::vector<TInviteOutcome> Lapsed;         // an accepted invitation that could not start
    int Moves = 0;
    // Runs while the person is being asked about an invitation (a slow person).
    std::function<void()> WhileAsked;

    // configure adds to the settings file before the managers read it; adjust changes
    // the web game manager's setup.
    TProgram(const std::string& name, std::unique_ptr<TServiceLink> service, int firstPort,
             const std::function<void(TConfig&)>& configure = {},
             const std::function<void(TWebGameSetup&)>& adjust = {}) {
        TConfig config(Ini);
        config.SetUserName(name);
        config.SetUserRank(5);
        config.SetEnginsCount(1);
        config.SetEngin(1, {1, std::string(KESTRUN_PROGRAM_DIR) + "/gnugo/gnugo34", "GNU Go"});
        if (configure)
            configure(config);
        Game = std::make_unique<TGoManager>([file = Ini] { return new TGNUGoEnginPlayer(file); });
        Game->StepDelay = 0;
        Game->OnMove = [this](TGoManager*, std::uint8_t, TPoint, bool) { ++Moves; };
        Game->OnGameOver = [this](TGoManager*, int kind, double) { GameOvers.push_back(kind); };

        TWebGameSetup setup;
        setup.SettingsFile = Ini;
        setup.Clock = [this] { return Now; };
        setup.FirstPort = firstPort;
        setup.Service = std::move(service);
        setup.Datagrams = std::make_unique<TQuietDatagrams>();
        setup.KeepAliveTimer = false;
        if (adjust)
            adjust(setup);
        Web = std::make_unique<TWebGameManager>(Game.get(), std::move(setup));
        Web->OnInvitation = [this](TWebGameManager*, const std::string& name, std::int32_t,
                                   const TGameProposal& proposal, TGoPlayer*, TBoardSettings&,
                                   std::int32_t, std::string&, bool& accept) {
            ++Invitations;
            InviterName = name;
            Proposal = proposal;
            if (WhileAsked)
                WhileAsked();
            accept = AcceptInvitations;
        };
        Web->OnInviteFailed = [this](TWebGameManager*, TInviteOutcome why) {
            InviteFailures.push_back(why);
        };
        Web->OnInvitationLapsed = [this](TWebGameManager*, TInviteOutcome why) {
            Lapsed.push_back(why);
        };
        Web->OnInviteReply = [this](TWebGameManager*, TGoPlayer*, bool accepted,
                                    const TBoardSettings& settings, std::int32_t) {
            ReplySettings = settings;
            Replies.push_back(accepted);
        };
        Web->OnTalk = [this](TWebGameManager*, const std::string& text) { Talks.push_back(text); };
    }
    ~TProgram() {
        Game.reset(); // it refers to remote players of the web game manager
        Web.reset();
    }

    TGoPlayer* Local() const {
        if (!Game->Black || !Game->White)
            return nullptr;
        return Game->Black->Kind == KindLocalHuman ? Game->Black : Game->White;
    }
    TGoPlayer* Remote() const {
        if (!Game->Black || !Game->White)
            return nullptr;
        return Game->Black->Kind == KindRemoteHuman ? Game->Black : Game->White;
    }
    bool Playing() const { return Game->State == StatePlaying; }
};
