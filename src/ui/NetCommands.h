#pragma once

#include "newNetGameForm.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TGoManager;
class TWebGameManager;
class TNetCommandsWindow;
class TfrmTalk;
class QDialog;

// Makes the main window's web game manager for its game manager. The program makes the
// real one; tests make one on their own ports and settings file, or none.
using TWebGameFactory = std::function<std::unique_ptr<TWebGameManager>(TGoManager*)>;

// The network side of the main window: owns the web game manager and the talk window,
// runs the network commands (network game, talk window), asks the person about
// invitations, hands chat lines to the talk window and runs the network steps of the
// window's one-second timer. Without a web game manager the commands say that no
// network game is possible.
class TNetCommands {
public:
    TNetCommands(TNetCommandsWindow& window, TGoManager& gameManager,
                 std::unique_ptr<TWebGameManager> webGameManager);
    ~TNetCommands();
    TNetCommands(const TNetCommands&) = delete;
    TNetCommands& operator=(const TNetCommands&) = delete;

    TWebGameManager* WebGameManager() const { return FWebGameManager.get(); }
    // The talk window, made the first time it is needed: most runs never chat, and the
    // window costs start-up time.
    TfrmTalk& Talk() const;
    int TickCount() const { return FTickCount; }

    // Binds the web game manager's events and fills the port panel; once, at creation.
    void Start();
    // Takes a web game manager made after the window (the program starts its network once
    // the window is painted) and starts it as creation would have; ignored when there is
    // one already.
    void Attach(std::unique_ptr<TWebGameManager> webGameManager);
    // The user's name or rank may have changed in the settings (the first start writes
    // them, the options dialog changes them): invitations and chat lines carry the new.
    void UserChanged();
    // The port forwarding setting may have changed in the options dialog.
    void PortMappingChanged();
    // The router's forwarding or the directory's reachability answer changed: the status
    // bar says whether invitations from the internet reach this program.
    void ReachabilityChanged();
    void mnuGameNewNetworkGameClick();
    // What follows an invitation the peer accepted: the game runs already.
    void NetworkGameStarted();
    void mnuViewDialogClick();
    // Before something replaces the game on the board: a running network game ends only
    // when the person agrees, by resigning it, so that the peer learns of it. False when
    // the person keeps the network game.
    bool LeaveNetworkGame();
    // The window closes during a network game (the person agreed to it): the game is
    // resigned, so that the peer shows its end rather than a lost connection.
    void ResignBeforeClosing();
    // A peer asks for a game; accept tells whether the person here agreed.
    void AskInvitation(const std::string& name, std::int32_t rank, const TGameProposal& proposal,
                       bool& accept);
    void ChatArrived(const std::string& text);
    // The network steps of one tick of the window's one-second timer.
    void TimerStep();
    // Writes the port and on-line panels again, in the language now chosen.
    void RelabelPanels();

    static QString PeersText(int count);
    static QString PortText(int port);
    static std::string InvitationQuestion(const std::string& name, std::int32_t rank);

    static constexpr int PeersEvery = 5;   // ticks between updates of the on-line count
    static constexpr int CheckEvery = 120; // ticks between checks for silent connections

private:
    // Shows the talk window for the game that starts, speaking for the person here.
    void OpenTalk();

    TNetCommandsWindow& FWindow;
    TGoManager& FGameManager;
    mutable std::unique_ptr<TfrmTalk> FTalk;
    std::unique_ptr<TWebGameManager> FWebGameManager;
    int FTickCount = 0;
    // The invitation dialog while it is open: a game accepted meanwhile closes it.
    QDialog* FInviteDialog = nullptr;
    // The address and port last typed in the new network game dialog.
    TfrmNewNetGame::TTypedAddress FLastAddress;
    TGameProposal FLastProposal; // the game proposed last, offered again
};
