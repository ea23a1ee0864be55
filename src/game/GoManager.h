#pragma once

#include "GameBoard.h"
#include "GameClock.h"
#include "GameRecorder.h"
#include "GameSettings.h"
#include "GoPlayer.h"
#include "RetiredPlayers.h"
#include "ScoreEstimator.h"
#include "platform/Event.h"

class QTimer;

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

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
// The peer of a network game sent a move that the referee here refused, or one off the
// board; StopReason names the move.
inline constexpr int GameOverPeerBrokeRules = 5;
// A side's time ran out (in a network game only the person here can run out: the peer's
// program ends its own game and resigns).
inline constexpr int GameOverBlackWinsOnTime = 6;
inline constexpr int GameOverWhiteWinsOnTime = 7;

// What NewGame tells: whether the game started, and when an engine could not be made
// or started, which.
struct TGameStart {
    bool Started = false;
    // The engine list index of the engine that could not be started; 0 when the game
    // failed for another reason.
    int FailedEngine = 0;
    explicit operator bool() const { return Started; }
};

// Runs one game at a time: creates the players and the referee, passes the turn, keeps
// board and record in step with the referee's positions, counts passes, handles
// resignation, hints and scores, and lets the user step through the record. Everything
// runs on the main thread; players answer through their events.
//
// Every request to a player carries the manager's turn (TGoPlayer::Turn), which moves on
// with every record command, resignation, end of game and new game; an answer for an
// earlier turn belongs to a line of play the person has left and is dropped.
//
// A game ended by passes is counted by the referee (score and dead stones), and
// announced with the count; when the referee cannot count, with the final estimate.
//
// Score estimates come from a TScoreEstimator, told every move and every replay of the
// record; while an engine thinks about its move against a person it asks nothing, so the
// engine keeps the processor. A game ended by passes is announced once the estimate for
// its final position has arrived. When the estimator cannot be started, the referee
// estimates, in turn with its other questions.
//
// Players the manager created (engines, the person here) are its own and go with the
// game; a remote player is handed in through TPlayerSettings::RemotePlayer, stays its
// maker's and is only unbound here.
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
    // The board shows another step of the record (Recorder().Current()).
    Platform::TEvent<TGoManager*> OnStepShown;
    int StepDelay = 10;
    std::uint8_t State = StateNoGame;
    Platform::TEvent<TGoManager*, int /*State*/, std::uint8_t /*Kind*/, std::uint8_t /*Colour*/>
        OnTurn;
    // Why the last game ended with GameOverEngineStopped or GameOverConnectionLost.
    TStopReason StopReason;
    // False: the referee estimates the score after each move, in turn with its other
    // questions (a move then waits behind the previous estimate). Read at each move.
    bool OwnEstimator = true;
    // The referee's count of the last game ended by passes (Counted false when there is
    // none: the game ended otherwise, or the referee could not count and the end went
    // with the last estimate). Its dead stones are marked on the board.
    TFinalCount Count;
    // The game is over but its end is not announced yet: the count or the final
    // estimate is still to come.
    bool ResultPending() const { return FCounting || FPendingGameOver >= 0; }
    // A game ended by passes can be taken up again (the players disagree with the count):
    // not a network game, whose peer has ended its own.
    bool CanResume() const;
    // Goes back to play from the last position of a game ended by passes: the count and
    // its marks go, the player to move is asked. False when CanResume is false.
    bool Resume();
    // One of the players is a person on another machine (the count is this side's own).
    bool HasRemotePlayer() const;
    // How long the referee may count (a settled board takes it well under a second, a
    // chaotic one can keep it for minutes): after that the end goes with the final
    // estimate, and a later count is dropped.
    std::chrono::milliseconds CountWait{15000};
    // The engine that estimates the score, while one runs for the current game.
    TGoPlayer* Estimator() const { return FScoreEstimator.Engine(); }
    // What passes between the program and each engine of the game, for the console.
    TEngineTranscripts& Transcripts() const { return *FTranscripts; }
    // The same, for engines made elsewhere that may later play in this manager's games.
    std::shared_ptr<TEngineTranscripts> SharedTranscripts() const { return FTranscripts; }

    // Replaces the board (the window installs its drawing board). Call before a game.
    void SetBoard(std::unique_ptr<TGameBoard> board);

    // Both sides' clocks under the game's time control (untimed: they never run). The
    // clock of the side to move runs from its turn until its move is accepted; the
    // referee's time between moves counts for nobody. Stepping back during play gives no
    // time back: the clock runs for the person to move at the position shown (an engine's
    // only once play resumes). After the game the clocks stand still.
    const TGameClock& Clock() const { return FClock; }
    // The time the clocks read; before a game (tests drive it).
    void SetClockSource(TClockSource source);
    // Ends the game when the running clock has run out; a timer calls it when the time
    // is up, the window may call it whenever it looks at the clock.
    void CheckClock();

    TGameStart NewGame(const TGameSettings& settings);
    // Starts a game from a record read from a file: NewGame(settings), then the steps laid
    // down as the record without pauses — steps[0] holds the position before the first
    // move, each further step one move and the referee's position after it — the engines
    // replayed to the last step, and play goes on from there. A side that skipped its
    // turn in the file is recorded as passing. A step with SetUp is laid down as it is
    // (the engines are given its whole position) and the side other than its Colour moves
    // after it. False when NewGame fails.
    //
    // referee: an engine player already started with settings and told every move of
    // steps (the one that checked the record), events unbound; it becomes the game's
    // referee when the game needs one of its own, so that no engine is started and told
    // the record again. Dropped otherwise.
    bool LoadRecord(const TGameSettings& settings, const std::vector<TPlayStep>& steps,
                    std::unique_ptr<TGoPlayer> referee = nullptr);
    void UserPlay(TPoint point);
    void Hint();
    // In a network game the person at this machine resigns, on either turn, and the peer
    // is told; otherwise the player whose move is awaited resigns.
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
    void StartTurn();
    // The clock of the side to move runs; an engine to move hears its time first.
    void StartClock(TGoPlayer* mover, std::uint8_t colour);
    void ArmClockTimer();
    void TimeRanOut(std::uint8_t colour);
    // Leaves the current turn: answers still to come for it will be dropped.
    void NextTurn();
    // The answer being raised by sender belongs to the current turn.
    bool IsCurrent(const TGoPlayer* sender) const;
    bool WhiteMovesFirst() const;
    // Whose turn it is at a step of the record: after a move the other side's, after a
    // set-up the side it names.
    bool BlackMovesAt(int step) const;
    // The board's cell of a stone played by the move after the step shown, with that
    // move's number: the one place stone numbers are made.
    TBoardCell NextMoveCell(std::uint8_t colour) const;
    // False when a handler of its events started a new game.
    bool GameOver(int kind);
    // upToDate: an engine that holds the step shown already and is not told it again.
    void ReplayIntoEngines(const TGoPlayer* upToDate = nullptr);
    // The score estimate after a move (the move already told to the other players).
    void EstimateAfter(std::uint8_t colour, TPoint point);
    bool EngineThinksForAPerson() const;
    void BindEstimator();
    void EstimateArrived(int kind, double score);
    void EstimatorGone(const TStopReason& reason);
    // Raises the end of the game: OnGameOver, then OnTurn for both players. False when a
    // handler started a new game.
    bool AnnounceGameOver(int kind);
    // A game ended by passes that waits for its final estimate is announced now, with
    // the last estimate there is. False when a handler started a new game.
    bool AnnouncePendingGameOver();
    // A game ended by passes goes with the final estimate (the count could not be had).
    bool EndWithEstimate(int kind);
    void CountArrived(TGoPlayer* sender, const TFinalCount& count);
    void CountTookTooLong();
    static bool IsEngine(const TGoPlayer* player) { return player && player->Kind == KindEngine; }

    void PlayerTurn(TGoPlayer* sender, int state, std::uint8_t kind, std::uint8_t colour);
    void PlayerMoved(TGoPlayer* sender, std::uint8_t colour, TPoint point, bool isHint);
    // A move or hint that counts: the opponent and the referee learn it, the stone shows.
    void AcceptMove(TGoPlayer* sender, std::uint8_t colour, TPoint point, bool isHint);
    // The peer's move broke the rules: the game ends here, and the peer is told.
    void PeerBrokeRules(TGoPlayer* sender, TPoint point);
    // A move the referee refused, of the peer or of an engine that does not referee.
    void MoverBrokeRules(TGoPlayer* sender, TPoint point);
    void PositionArrived(TGoPlayer* sender, const TBoardPosition& position);
    void ScoreArrived(TGoPlayer* sender, int kind, double score);
    void LegalityAnswered(TGoPlayer* sender, std::uint8_t colour, TPoint point, bool legal);
    void PlayerGoneAway(TGoPlayer* sender, const TStopReason& reason);
    void StepShown(TGameRecorder* sender, TPoint point, const TBoardPosition& position);

    // Declared before the factory, which hands it to every engine it makes.
    std::shared_ptr<TEngineTranscripts> FTranscripts = std::make_shared<TEngineTranscripts>();
    TEngineFactory FEngineFactory;
    std::unique_ptr<TGameBoard> FBoard;
    TGameRecorder FRecorder;
    // The players this manager made; Black, White and Referee point into it or at a
    // remote player.
    std::vector<std::unique_ptr<TGoPlayer>> FOwned;
    // The referee LoadRecord was given, until NewGame takes it on.
    std::unique_ptr<TGoPlayer> FGivenReferee;
    TRetiredPlayers FRetired;
    std::uint32_t FTurn = 0;
    // A handicap game waits for the referee's position after its set-up.
    bool FAwaitingStart = false;
    // A peer's move waits for the referee's word on its legality.
    TGoPlayer* FPeerMover = nullptr;
    TPoint FPeerMove = PassPoint;

    TGameClock FClock;
    std::unique_ptr<QTimer> FClockTimer;
    // The mover's clock after the move waiting for its position.
    TClockReading FLastClock;

    TScoreEstimator FScoreEstimator;
    int FPendingGameOver = -1;           // ended by passes, waiting for the final estimate
    bool FCounting = false;              // ended by passes, waiting for the referee's count
    std::unique_ptr<QTimer> FCountTimer; // gives the count up after CountWait
    int FLastOverKind = -1;              // how the last game ended
};
