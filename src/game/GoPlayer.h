#pragma once

#include "BoardTypes.h"
#include "EngineTranscripts.h"
#include "FinalCount.h"
#include "GameClock.h"
#include "GameSettings.h"
#include "StopReason.h"
#include "platform/Event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// OnTurn's State: a player is asked for a move, or the game ended and nobody is.
inline constexpr int TurnStateGameEnded = 0;
inline constexpr int TurnStateToMove = 2;

// The contract between the game manager and a player: a local person, an engine or a
// person on another machine, interchangeable on either colour. The manager talks to a
// player only through these operations and hears from it only through the events,
// always on the main thread. A player that answers from another thread hands its
// answer to the main thread before raising the event.
class TGoPlayer {
public:
    TGoPlayer() = default;
    virtual ~TGoPlayer() = default;
    TGoPlayer(const TGoPlayer&) = delete;
    TGoPlayer& operator=(const TGoPlayer&) = delete;

    Platform::TEvent<TGoPlayer*, int /*State*/, std::uint8_t /*Kind*/, std::uint8_t /*Colour*/>
        OnTurn;
    Platform::TEvent<TGoPlayer*, std::uint8_t /*Colour*/, TPoint, bool /*IsHint*/> OnMove;
    Platform::TEvent<TGoPlayer*, const TBoardPosition&> OnBoard;
    Platform::TEvent<TGoPlayer*, int /*Kind*/, double /*Score*/> OnScore;
    std::uint8_t Colour = Black;
    Platform::TEvent<TGoPlayer*, std::uint8_t /*Colour*/, TPoint, bool /*Legal*/> OnLegal;
    TGoPlayer* Opponent = nullptr;
    std::int32_t NextSequence = 1;
    std::int32_t LastSequence = 1;
    std::string PlayerName;
    bool Waiting = false;
    TBoardSettings Settings;
    std::uint8_t Kind = 0; // 1 engine, 2 local human, 3 remote human; set by the class
    // The turn of the game the manager's requests belong to, set by the manager before it
    // asks. A player that answers later reports, while it raises an answer (OnMove,
    // OnLegal, OnBoard, OnScore), the Turn of the request it answers as AnswerTurn, so
    // that the manager can drop an answer for a turn the person has left. A player that
    // answers at once needs nothing more.
    std::uint32_t Turn = 0;
    virtual std::uint32_t AnswerTurn() const { return Turn; }
    // The count of a finished game, the answer to RequestCount.
    Platform::TEvent<TGoPlayer*, const TFinalCount&> OnCount;
    // The player can take no further part in the game (an engine that ended or could
    // not be started), and why. Raised at most once.
    Platform::TEvent<TGoPlayer*, const TStopReason& /*Reason*/> OnGone;
    // An engine player's engine answered a move it was told (MovePlayed): Accepted false
    // when it refused the move as illegal. Other players raise nothing.
    Platform::TEvent<TGoPlayer*, std::uint8_t /*Colour*/, TPoint, bool /*Accepted*/> OnPlayed;

    virtual bool IsReady() { return true; }
    virtual bool Start(const TGameSettings& game, const TPlayerSettings& player);
    virtual void RequestMove(std::uint8_t colour);
    virtual void CheckLegal(std::uint8_t /*colour*/, TPoint /*point*/) {}
    virtual bool MovePlayed(std::uint8_t colour, TPoint point) = 0;
    virtual bool Resign() { return true; }
    virtual void RequestBoard() {}
    virtual void RequestHint(std::uint8_t /*colour*/) {}
    virtual void RequestScore(bool /*estimate*/) {}
    // Counts the finished game (answered by OnCount); false when this player cannot
    // count, and nothing will be raised.
    virtual bool RequestCount() { return false; }
    virtual void PlayAt(TPoint /*point*/) {}
    virtual void MoveReceived(TPoint /*point*/) {}
    virtual bool SendText(const std::string& /*text*/) { return true; }
    virtual void Touch() {}
    // Engine players start a new game in their engine with the kept settings, so that
    // the manager can replay the record into it; other players ignore it.
    virtual void ResetEngine() {}
    // Engine players clear their engine's board and lay every stone of a position (the
    // colours of TColor): the record's set-up. Added one by one, the stones of a position
    // whose groups all have a liberty capture nothing. Other players ignore it.
    virtual void LayPosition(const std::vector<TSetupStone>& /*stones*/) {}
    // An engine player started after this runs its engine at the lowest priority: for
    // work that must not take the processor from the engines a person waits for.
    virtual void RunAtLowPriority() {}
    // While on, an engine player writes what it is asked to its engine without waiting
    // for the answers in between (the answers keep their order): for moves that are all
    // known, such as a record being laid down; set before Start, it holds for the
    // engine's set-up too. Others ignore it.
    virtual void SendAhead(bool /*on*/) {}
    // The player raises OnPlayed for every move it is told (an engine player does).
    virtual bool AnswersMoves() const { return false; }
    // The game manager lets go of the player: the game it played in is over or replaced.
    virtual void Released() { Waiting = false; }
    // The player's move broke the rules (the referee refused it); the game ends.
    virtual void MoveRefused(TPoint /*point*/) {}
    // In a timed game, just before RequestMove: the time colour has left on its clock.
    // An engine player tells its engine; others ignore it.
    virtual void TimeLeft(std::uint8_t /*colour*/, const TClockReading& /*reading*/) {}

    // After a successful Start: the player's engine answers what a referee is asked
    // (legality, position, score); an engine that does not is only an opponent.
    virtual bool CanReferee() const { return Kind == KindEngine; }
    // The name a person knows the player's engine by (empty for other players).
    virtual std::string EngineName() const { return {}; }
    // Where an engine player writes what passes between it and its engine, set before
    // Start; none: nothing is written.
    std::shared_ptr<TEngineTranscripts> Transcripts;
    // The transcript of the running engine, 0 when none.
    virtual int TranscriptId() const { return 0; }
};

// The person at this machine: asked for a move, it waits for the click that the game
// manager passes on through PlayAt.
class THumanPlayer : public TGoPlayer {
public:
    THumanPlayer() { Kind = KindLocalHuman; }

    void RequestMove(std::uint8_t colour) override;
    bool MovePlayed(std::uint8_t /*colour*/, TPoint /*point*/) override { return true; }
    void PlayAt(TPoint point) override;
};

// Makes the engine player for one side (or the referee); the engine link supplies it,
// so the game core needs no link to it. Returns nullptr when it cannot; the caller owns
// what it returns.
using TEngineFactory = std::function<TGoPlayer*()>;

class TGameRecorder;

// Tells player the record's steps 2..upTo, after a ResetEngine: the moves, and from the
// last set-up among them on, the position it set up and the moves after it.
void TellRecord(TGoPlayer& player, const TGameRecorder& record, int upTo);
