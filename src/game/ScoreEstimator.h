#pragma once

#include "GameRecorder.h"
#include "GameSettings.h"
#include "GoPlayer.h"
#include "RetiredPlayers.h"
#include "platform/Event.h"

#include <functional>
#include <memory>
#include <string>

// Estimates the score of a game's newest position with an engine of its own (the
// referee's program and level, made by the same factory), so that no move waits behind
// an estimate, which can take the better part of a second on a large board.
//
// Its engine is started at the first position asked for, told every move and every
// replay of the record, asked for one estimate at a time and ended with the game. A
// position passed by before its estimate arrived is not estimated; only the newest
// position's estimate is raised. While mayAskNow() says no (an engine thinks about its
// move against a person and keeps the processor), no estimate is asked; the next
// position is asked for instead. When the engine cannot be started, OnUnavailable is
// raised and nothing more is tried in this game.
//
// The record is read, never changed: at the start of the engine it is brought to the
// record's position.
class TScoreEstimator {
public:
    TScoreEstimator(TEngineFactory engineFactory, const TGameRecorder& record,
                    TRetiredPlayers& retired, std::function<bool()> mayAskNow);
    ~TScoreEstimator();
    TScoreEstimator(const TScoreEstimator&) = delete;
    TScoreEstimator& operator=(const TScoreEstimator&) = delete;

    // The estimate of the newest position.
    Platform::TEvent<TScoreEstimator*, int /*Kind*/, double /*Score*/> OnEstimate;
    // The engine could not be started; the game is estimated otherwise.
    Platform::TEvent<TScoreEstimator*> OnUnavailable;
    // The running engine ended, and why.
    Platform::TEvent<TScoreEstimator*, const TStopReason& /*Reason*/> OnGone;

    // A new game: ends the engine of the last one; the engine to start runs the given
    // program settings and plays colour (it only estimates).
    void NewGame(const TGameSettings& game, const TPlayerSettings& engine, std::uint8_t colour);
    // A move was played; its position is not recorded yet. Asks for its estimate.
    void MovePlayed(std::uint8_t colour, TPoint point);
    // A position came that this object does not follow (another estimates it).
    void SkipPosition();
    // The record was stepped through: the engine follows the record's current step, and
    // estimates asked before belong to a line of play that was left.
    void FollowRecord();
    // Asks for the estimate of the newest position when there is none yet. True when one
    // is on its way (raised by OnEstimate); false when it was shown already or cannot
    // come (the engine could not be started).
    bool AskForNewest();
    // Ends the engine and forgets what was asked.
    void End();

    bool Failed() const { return FFailed; }
    // The engine, while one runs for the current game.
    TGoPlayer* Engine() const { return FEngine.get(); }

private:
    void AskIfWanted(const TPlayStep* unrecorded);
    bool StartEngine(const TPlayStep* unrecorded);
    void Request();
    void Forget();
    void EstimateArrived(TGoPlayer* sender, int kind, double score);
    void EngineGone(TGoPlayer* sender, const TStopReason& reason);

    TEngineFactory FEngineFactory;
    const TGameRecorder& FRecord;
    TRetiredPlayers& FRetired;
    std::function<bool()> FMayAskNow;
    TGameSettings FGame;
    TPlayerSettings FEngineSettings;
    std::uint8_t FColour = Black;
    std::unique_ptr<TGoPlayer> FEngine; // none before the first estimate
    bool FFailed = false;               // could not be started in this game
    std::uint32_t FPosition = 0;        // the newest position; moves on with every move
    std::uint32_t FAsked = 0;           // the position of the estimate under way, 0 for none
    bool FWanted = false;               // a newer position waits for the one under way
    std::uint32_t FShown = 0;           // the position of the last estimate raised
};
