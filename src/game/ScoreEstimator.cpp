#include "ScoreEstimator.h"

TScoreEstimator::TScoreEstimator(TEngineFactory engineFactory, const TGameRecorder& record,
                                 TRetiredPlayers& retired, std::function<bool()> mayAskNow)
    : FEngineFactory(std::move(engineFactory)), FRecord(record), FRetired(retired),
      FMayAskNow(std::move(mayAskNow)) {}

TScoreEstimator::~TScoreEstimator() {
    End();
}

void TScoreEstimator::NewGame(const TGameSettings& game, const TPlayerSettings& engine,
                              std::uint8_t colour) {
    End();
    FGame = game;
    FEngineSettings = engine;
    FColour = colour;
    FFailed = false;
}

void TScoreEstimator::MovePlayed(std::uint8_t colour, TPoint point) {
    ++FPosition;
    if (FFailed)
        return;
    if (FEngine)
        FEngine->MovePlayed(colour, point);
    FWanted = true;
    const TPlayStep move{colour, point, {}};
    AskIfWanted(&move);
}

void TScoreEstimator::SkipPosition() {
    ++FPosition;
}

void TScoreEstimator::FollowRecord() {
    if (!FEngine)
        return;
    Forget();
    FEngine->ResetEngine();
    TellRecord(*FEngine, FRecord, FRecord.Current());
}

bool TScoreEstimator::AskForNewest() {
    if (FFailed || FShown == FPosition)
        return false;
    FWanted = FWanted || FAsked == 0;
    AskIfWanted(nullptr);
    return !FFailed;
}

void TScoreEstimator::AskIfWanted(const TPlayStep* unrecorded) {
    if (!FWanted || FAsked != 0)
        return; // the estimate under way asks for the newest when it arrives
    if (FMayAskNow && !FMayAskNow())
        return;
    if (!FEngine && !StartEngine(unrecorded)) {
        FFailed = true;
        FWanted = false;
        OnUnavailable(this);
        return;
    }
    Request();
}

bool TScoreEstimator::StartEngine(const TPlayStep* unrecorded) {
    std::unique_ptr<TGoPlayer> engine(FEngineFactory ? FEngineFactory() : nullptr);
    if (!engine)
        return false;
    // It only estimates: it answers nothing else.
    engine->Colour = FColour;
    engine->OnScore = [this](TGoPlayer* s, int kind, double score) {
        EstimateArrived(s, kind, score);
    };
    engine->OnGone = [this](TGoPlayer* s, const TStopReason& reason) { EngineGone(s, reason); };
    engine->RunAtLowPriority(); // the referee and an engine opponent go first
    TGoPlayer* started = engine.get();
    FEngine = std::move(engine);
    if (!started->Start(FGame, FEngineSettings)) {
        // Its start may have raised OnGone already; it goes later, never from here.
        FRetired.Retire(std::move(FEngine));
        return false;
    }
    TellRecord(*started, FRecord, FRecord.Current());
    if (unrecorded)
        started->MovePlayed(unrecorded->Colour, unrecorded->Point);
    return true;
}

void TScoreEstimator::Request() {
    FAsked = FPosition;
    FWanted = false;
    FEngine->Turn = FPosition; // handed back with the answer
    FEngine->RequestScore(true);
}

void TScoreEstimator::Forget() {
    ++FPosition;
    FAsked = 0;
    FWanted = false;
}

void TScoreEstimator::End() {
    Forget();
    FRetired.Retire(std::move(FEngine));
}

void TScoreEstimator::EstimateArrived(TGoPlayer* sender, int kind, double score) {
    if (sender != FEngine.get() || FAsked == 0 || sender->AnswerTurn() != FAsked)
        return; // asked for a line of play that was left
    FAsked = 0;
    if (FWanted) {
        // The game moved on while this position was estimated: the newest is estimated.
        AskIfWanted(nullptr);
        return;
    }
    FShown = FPosition;
    OnEstimate(this, kind, score);
}

void TScoreEstimator::EngineGone(TGoPlayer* sender, const TStopReason& reason) {
    if (sender != FEngine.get())
        return;
    OnGone(this, reason);
}
