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
    // Why the last game ended with GameOverEngineStopped or GameOverConnectionLost: one
    // line for a person.
    std::string StopReason;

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
    // The reason, one line for a person, becomes StopReason.
    void PlayerGone(TGoPlayer* player, const std::string& reason = {});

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
    static bool IsEngine(const TGoPlayer* player) { return player && player->Kind == KindEngine; }

    void PlayerTurn(TGoPlayer* sender, int state, std::uint8_t kind, std::uint8_t colour);
    void PlayerMoved(TGoPlayer* sender, std::uint8_t colour, TPoint point, bool isHint);
    void PositionArrived(TGoPlayer* sender, const TBoardPosition& position);
    void ScoreArrived(TGoPlayer* sender, int kind, double score);
    void LegalityAnswered(TGoPlayer* sender, std::uint8_t colour, TPoint point, bool legal);
    void PlayerGoneAway(TGoPlayer* sender, const std::string& reason);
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
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
