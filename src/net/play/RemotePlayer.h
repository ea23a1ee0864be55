#pragma once

#include "DayClock.h"
#include "game/GoPlayer.h"
#include "kestrunProtocol.h"

#include <memory>

// The person at the other end of one connection: to the game manager an ordinary
// player, underneath the game messages of its connection. One exists per open
// connection, game or not; the web game manager owns it.
class TRemoteHumanPlayer : public TGoPlayer {
public:
    explicit TRemoteHumanPlayer(std::int64_t localId, TDayClock clock = {});

    static constexpr double SilenceLimit = 1.0 / 720; // two minutes, in days

    double LastActivity = 0; // day number: when the peer was last heard from
    std::unique_ptr<TKestrunProtocol> Protocol;
    double LastSent = 0; // day number: when a message last left for the peer

    void RequestMove(std::uint8_t colour) override;
    bool MovePlayed(std::uint8_t colour, TPoint point) override;
    bool Resign() override;
    void PlayAt(TPoint /*point*/) override {}
    void MoveReceived(TPoint point) override;
    bool SendText(const std::string& text) override;
    void Touch() override;
    void Released() override;
    void MoveRefused(TPoint point) override;

    // The game manager let go of the player; its connection has no game any more.
    Platform::TEvent<TRemoteHumanPlayer*> OnReleased;

    // More than two minutes without a valid message from the peer.
    bool IsSilent() const;
    // Neither heard from nor written to for the given number of days.
    bool IsQuietFor(double days) const;
    double Now() const;

private:
    TDayClock FClock;
};
