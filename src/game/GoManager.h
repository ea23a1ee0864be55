#pragma once

#include "GameBoard.h"
#include "GameRecorder.h"
#include "GameSettings.h"
#include "GoPlayer.h"
#include "platform/Event.h"

#include <functional>
#include <memory>
#include <vector>

// Makes the engine player for one side (or the referee); the engine link supplies it,
// so the game core needs no link to it. Returns nullptr when it cannot.
using TEngineFactory = std::function<TGoPlayer*()>;

inline constexpr std::uint8_t StateNoGame = 0;
inline constexpr std::uint8_t StatePlaying = 1;
inline constexpr std::uint8_t StateReviewing = 2;
inline constexpr std::uint8_t StateGameOver = 3;

// How a game ended (OnGameOver's Kind).
inline constexpr int GameOverByPasses = 0;
inline constexpr int GameOverWhiteWinsByResignation = 1;
inline constexpr int GameOverBlackWinsByResignation = 2;
inline constexpr int GameOverConnectionLost = 3;
inline constexpr int GameOverEngineStopped = 4;

// Runs one game at a time: creates the players and the referee, passes the turn, keeps
// board and record in step with the referee's positions, counts passes, handles
// resignation, hints and scores, and lets the user step through the record. Everything
// runs on the main thread; players answer through their events.
//
// Every request to a player carries the manager's turn (TGoPlayer::Turn), which moves on
// with every record command, resignation, end of game and new game; an answer for an
// earlier turn belongs to a line of play the person has left and is dropped.
//
// Score estimates come from an engine of their own (the estimator: the referee's program
// and level, made by the same factory), so that no move waits behind an estimate, which
// can take the better part of a second on a large board. It is started at the first move
// of a game, told every move and every replay of the record, asked for one estimate at a
// time (a position passed by before its estimate arrived is not estimated; only the
// newest position's estimate is shown), and ended with the game. While an engine thinks
// about its move against a person, no estimate is asked: the engine keeps the processor,
// and the position after its move is estimated. A game ended by passes
// is announced once the estimate for its final position has arrived. When the estimator
// cannot be started, the referee estimates, in turn with its other questions.
//
// Players the manager created are its own; a remote player (kind 3) belongs to the
// web game manager and is never freed here.
class TGoManager {
public:
    explicit TGoManager(TEngineFactory engineFactory);
    ~TGoManager();
    TGoManager(const TGoManager&) = delete;
    TGoManager& operator=(const TGoManager&) = delete;

    TGoPlayer* Black = nullptr;
    TGoPlayer* White = nullptr;
    TGoPlayer* Referee = nullptr;
    TGameBoard& Board() { return *FBoard; }
    TGameRecorder& Recorder() { return FRecorder; }
    TGameSettings GameSettings;
    bool BlackToMove = true;
    bool AwaitingLegality = false;
    int Passes = 0;
    std::uint8_t LastColour = ::Black;
    TPoint LastPoint = PassPoint;
    bool LastIsHint = false;
    double LastScore = 0;
    Platform::TEvent<TGoManager*, int /*Kind*/, double /*Score*/> OnScore;
    Platform::TEvent<TGoManager*, std::uint8_t /*Colour*/, TPoint, bool /*IsHint*/> OnMove;
    Platform::TEvent<TGoManager*, int /*Kind*/, double /*Score*/> OnGameOver;
    int StepDelay = 10;
    std::uint8_t State = StateNoGame;
    Platform::TEvent<TGoManager*, int /*State*/, std::uint8_t /*Kind*/, std::uint8_t /*Colour*/>
        OnTurn;
    // Why the last game ended with GameOverEngineStopped or GameOverConnectionLost.
    TStopReason StopReason;
    // False: the referee estimates the score after each move, in turn with its other
    // questions (a move then waits behind the previous estimate). Read at each move.
    bool OwnEstimator = true;
    // The engine that estimates the score, while one runs for the current game.
    TGoPlayer* Estimator() const { return FEstimator; }

    // Replaces the board (the window installs its drawing board). Call before a game.
    void SetBoard(std::unique_ptr<TGameBoard> board);

    bool NewGame(const TGameSettings& settings);
    // Starts a game from a record read from a file: NewGame(settings), then the steps laid
    // down as the record without pauses — steps[0] holds the position before the first
    // move, each further step one move and the referee's position after it — the engines
    // replayed to the last step, and play goes on from there. A side that skipped its
    // turn in the file is recorded as passing. False when NewGame fails.
    bool LoadRecord(const TGameSettings& settings, const std::vector<TPlayStep>& steps);
    void UserPlay(TPoint point);
    void Hint();
    // In a network game only the person at this machine resigns, on their own turn,
    // and the peer is told; otherwise the player whose move is awaited resigns.
    bool Resign();
    // A player of the game resigned on its own (the peer of a network game said so),
    // whoever is to move.
    bool PlayerResigned(TGoPlayer* player);
    int Navigate(int delta, bool animate);
    // Hands a chat line to both players; false when one of them refused it.
    bool SendText(const std::string& text);
    bool IsNetworkGame() const;
    // The connection to a player was lost: ends a running game and frees the players.
    // The reason becomes StopReason.
    void PlayerGone(TGoPlayer* player, const TStopReason& reason = {});

private:
    TGoPlayer* CreatePlayer(const TPlayerSettings& settings);
    void Bind(TGoPlayer* player);
    void Release(TGoPlayer* player);
    void FreePlayers();
    void FreeRetired();
    void StartTurn();
    // Leaves the current turn: answers still to come for it will be dropped.
    void NextTurn();
    // The answer being raised by sender belongs to the current turn.
    bool IsCurrent(const TGoPlayer* sender) const;
    bool WhiteMovesFirst() const;
    // False when a handler of its events started a new game.
    bool GameOver(int kind);
    void ReplayIntoEngines();
    // The score estimate after a move (the move already told to the other players).
    void EstimateAfter(std::uint8_t colour, TPoint point);
    // Asks for the estimate of the newest position when one is wanted, none is under way
    // and no engine is thinking while a person waits; starts the estimator if need be.
    // Unrecorded: the newest move when its position has not been recorded yet.
    void AskForEstimate(const TPlayStep* unrecorded);
    bool EngineThinksForAPerson() const;
    // Starts the estimator and brings it to the record's position (and the move given).
    bool StartEstimator(const TPlayStep* unrecorded);
    void RequestEstimate();
    // Estimates asked so far belong to a line of play that was left.
    void ForgetEstimates();
    void ReleaseEstimator();
    // Raises the end of the game: OnGameOver, then OnTurn for both players. False when a
    // handler started a new game.
    bool AnnounceGameOver(int kind);
    // A game ended by passes that waits for its final estimate is announced now, with
    // the last estimate there is. False when a handler started a new game.
    bool AnnouncePendingGameOver();
    void EstimateArrived(TGoPlayer* sender, int kind, double score);
    void EstimatorGone(TGoPlayer* sender, const TStopReason& reason);
    static bool IsEngine(const TGoPlayer* player) { return player && player->Kind == KindEngine; }

    void PlayerTurn(TGoPlayer* sender, int state, std::uint8_t kind, std::uint8_t colour);
    void PlayerMoved(TGoPlayer* sender, std::uint8_t colour, TPoint point, bool isHint);
    void PositionArrived(TGoPlayer* sender, const TBoardPosition& position);
    void ScoreArrived(TGoPlayer* sender, int kind, double score);
    void LegalityAnswered(TGoPlayer* sender, std::uint8_t colour, TPoint point, bool legal);
    void PlayerGoneAway(TGoPlayer* sender, const TStopReason& reason);
    void StepShown(TGameRecorder* sender, TPoint point, const TBoardPosition& position);

    TEngineFactory FEngineFactory;
    std::unique_ptr<TGameBoard> FBoard;
    TGameRecorder FRecorder;
    // Released players wait here until the event loop is back at the top: a player may
    // be released from inside one of its own events (or an engine's hand-over).
    std::vector<std::unique_ptr<TGoPlayer>> FRetired;
    std::uint32_t FTurn = 0;
    // A handicap game waits for the referee's position after its set-up.
    bool FAwaitingStart = false;

    // The score estimates of the current game.
    TPlayerSettings FRefereeSettings; // the estimator runs the same engine and level
    TGoPlayer* FEstimator = nullptr;  // owned; none before the first move
    bool FEstimatorFailed = false;    // could not be started: the referee estimates
    std::uint32_t FPosition = 0;      // the position in play; moves on with every move
    std::uint32_t FEstimateAsked = 0; // the position of the estimate under way, 0 for none
    bool FEstimateWanted = false;     // a newer position waits for the one under way
    std::uint32_t FEstimateShown = 0; // the position of the last estimate shown
    int FPendingGameOver = -1;        // ended by passes, waiting for the final estimate
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
