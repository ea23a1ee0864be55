#include "GoManager.h"

#include "platform/MainThread.h"

#include <chrono>
#include <thread>

TGoManager::TGoManager(TEngineFactory engineFactory)
    : FEngineFactory(std::move(engineFactory)), FBoard(std::make_unique<TGameBoard>()) {
    FRecorder.OnStep = [this](TGameRecorder* sender, TPoint point, const TBoardPosition& position) {
        StepShown(sender, point, position);
    };
}

TGoManager::~TGoManager() {
    *FAlive = false;
    FreePlayers();
    FreeRetired();
}

void TGoManager::SetBoard(std::unique_ptr<TGameBoard> board) {
    if (board)
        FBoard = std::move(board);
}

TGoPlayer* TGoManager::CreatePlayer(const TPlayerSettings& settings) {
    TGoPlayer* player = nullptr;
    switch (settings.Kind) {
    case KindEngine:
        player = FEngineFactory ? FEngineFactory() : nullptr;
        break;
    case KindLocalHuman:
        player = new THumanPlayer;
        break;
    case KindRemoteHuman:
        if (settings.RemotePlayer && settings.RemotePlayer->Kind == KindRemoteHuman)
            player = settings.RemotePlayer;
        break;
    default:
        break;
    }
    if (player) {
        player->Turn = FTurn;
        Bind(player);
    }
    return player;
}

void TGoManager::Bind(TGoPlayer* player) {
    player->OnTurn = [this](TGoPlayer* s, int state, std::uint8_t kind, std::uint8_t colour) {
        PlayerTurn(s, state, kind, colour);
    };
    player->OnMove = [this](TGoPlayer* s, std::uint8_t colour, TPoint point, bool isHint) {
        PlayerMoved(s, colour, point, isHint);
    };
    player->OnBoard = [this](TGoPlayer* s, const TBoardPosition& p) { PositionArrived(s, p); };
    player->OnScore = [this](TGoPlayer* s, int kind, double score) {
        ScoreArrived(s, kind, score);
    };
    player->OnLegal = [this](TGoPlayer* s, std::uint8_t colour, TPoint point, bool legal) {
        LegalityAnswered(s, colour, point, legal);
    };
    player->OnGone = [this](TGoPlayer* s, const TStopReason& reason) { PlayerGoneAway(s, reason); };
}

void TGoManager::Release(TGoPlayer* player) {
    if (!player)
        return;
    // A released player must not reach this manager any more, whatever it still hears.
    player->OnTurn = nullptr;
    player->OnMove = nullptr;
    player->OnBoard = nullptr;
    player->OnScore = nullptr;
    player->OnLegal = nullptr;
    player->OnGone = nullptr;
    // Its opponent is freed with this game: a peer's late message must not reach it.
    player->Opponent = nullptr;
    if (player->Kind == KindRemoteHuman)
        return; // the web game manager owns it
    FRetired.emplace_back(player);
    Platform::TMainThread::Later(FAlive, [this] { FreeRetired(); });
}

void TGoManager::FreeRetired() {
    std::vector<std::unique_ptr<TGoPlayer>> retired;
    retired.swap(FRetired);
    for (auto& player : retired) {
        try {
            player.reset();
        } catch (...) {
            // Freeing a player must never take the program down.
        }
    }
}

void TGoManager::FreePlayers() {
    ReleaseEstimator();
    if (Referee && Referee != Black && Referee != White)
        Release(Referee);
    Release(Black);
    Release(White);
    Black = White = Referee = nullptr;
}

bool TGoManager::NewGame(const TGameSettings& settings) {
    FreePlayers();
    Black = CreatePlayer(settings.Black);
    White = CreatePlayer(settings.White);
    if (!Black || !White) {
        FreePlayers();
        return false;
    }
    Black->Colour = ::Black;
    White->Colour = ::White;
    Black->Opponent = White;
    White->Opponent = Black;
    bool started = Black->Start(settings, settings.Black);
    started = White->Start(settings, settings.White) && started;

    FEstimatorFailed = false;
    if (IsEngine(Black)) {
        Referee = Black;
        FRefereeSettings = settings.Black;
    } else if (IsEngine(White)) {
        Referee = White;
        FRefereeSettings = settings.White;
    } else {
        TPlayerSettings refereeSettings = settings.Black;
        refereeSettings.Kind = KindEngine;
        refereeSettings.EnginIndex = 1;
        refereeSettings.Level = 10;
        FRefereeSettings = refereeSettings;
        Referee = CreatePlayer(refereeSettings);
        if (Referee) {
            Referee->Colour = ::Black;
            started = Referee->Start(settings, refereeSettings) && started;
        } else {
            started = false;
        }
    }
    if (!started) {
        FreePlayers();
        return false;
    }
    GameSettings = settings;
    NextTurn();
    // The board is ready before anyone is asked: a handler of the first turn may act.
    FBoard->SetBoardSize(static_cast<int>(settings.BoardSize));
    FBoard->Clear();
    FRecorder.Reset();
    Passes = 0;
    // The referee places the handicap stones itself; they are shown as soon as its
    // position arrives, and white, who gave them, moves first.
    BlackToMove = !WhiteMovesFirst();
    if (WhiteMovesFirst()) {
        FAwaitingStart = true;
        Referee->RequestBoard();
    }
    StartTurn();
    return true;
}

bool TGoManager::LoadRecord(const TGameSettings& settings, const std::vector<TPlayStep>& steps) {
    if (!NewGame(settings))
        return false;
    const int delay = StepDelay;
    StepDelay = 0;
    FBoard->BeginUpdate();
    bool blackNext = BlackToMove; // who moves first, as NewGame decided
    const TBoardPosition* before = steps.empty() ? nullptr : &steps.front().Position;
    if (before)
        FRecorder.SetStart(*before); // the handicap stones, as the replay found them
    // The referee's own set-up answer and first-turn answers belong to the game as it
    // was before the record was laid down.
    NextTurn();
    Passes = 0;
    for (size_t i = 1; i < steps.size(); ++i) {
        const TPlayStep& step = steps[i];
        if ((step.Colour == ::Black) != blackNext) {
            FRecorder.Add(blackNext ? ::Black : ::White, PassPoint, *before);
            blackNext = !blackNext;
        }
        FBoard->PlaceStone(
            step.Point, {StoneOf(step.Colour), static_cast<std::int16_t>(FRecorder.Current() + 1)});
        FRecorder.Add(step.Colour, step.Point, step.Position);
        blackNext = !blackNext;
        before = &step.Position;
        Passes = IsPass(step.Point) ? Passes + 1 : 0;
    }
    FBoard->EndUpdate();
    StepDelay = delay;
    ReplayIntoEngines();
    BlackToMove = blackNext;
    Black->Waiting = false;
    White->Waiting = false;
    StartTurn();
    return true;
}

bool TGoManager::WhiteMovesFirst() const {
    return GameSettings.Handicap >= 2 && GameSettings.Handicap <= 9;
}

void TGoManager::NextTurn() {
    ++FTurn;
    AwaitingLegality = false;
    FAwaitingStart = false;
    for (TGoPlayer* player : {Black, White, Referee})
        if (player)
            player->Turn = FTurn;
}

bool TGoManager::IsCurrent(const TGoPlayer* sender) const {
    return sender && sender->AnswerTurn() == FTurn;
}

void TGoManager::StartTurn() {
    State = StatePlaying;
    if (BlackToMove) {
        if (Black)
            Black->RequestMove(::Black);
    } else if (White) {
        White->RequestMove(::White);
    }
}

void TGoManager::UserPlay(TPoint point) {
    if (!Black || !White || !Referee || AwaitingLegality)
        return;
    // After the game a click would put a stone on the board that no record or opponent
    // takes up; the record can still be stepped through.
    if (State != StatePlaying && State != StateReviewing)
        return;
    if (State == StateReviewing && !Referee->IsReady())
        return;
    if (State == StateReviewing) {
        State = StatePlaying;
        // Stepped back to a position where an engine is to move: the click resumes the
        // game, and the engine answers for the position shown.
        if (IsEngine(BlackToMove ? Black : White)) {
            StartTurn();
            return;
        }
    }
    TGoPlayer* mover = nullptr;
    std::uint8_t colour = ::Black;
    if (BlackToMove && Black->Waiting) {
        mover = Black;
    } else if (!BlackToMove && White->Waiting) {
        mover = White;
        colour = ::White;
    }
    if (!mover)
        return;
    if (IsPass(point)) {
        mover->PlayAt(point);
        return;
    }
    AwaitingLegality = true;
    Referee->CheckLegal(colour, point);
}

void TGoManager::LegalityAnswered(TGoPlayer* sender, std::uint8_t colour, TPoint point,
                                  bool legal) {
    if (State != StatePlaying || !IsCurrent(sender))
        return;
    AwaitingLegality = false;
    if (!legal)
        return;
    if (colour == ::Black && Black)
        Black->PlayAt(point);
    else if (colour == ::White && White)
        White->PlayAt(point);
}

void TGoManager::PlayerMoved(TGoPlayer* sender, std::uint8_t colour, TPoint point, bool isHint) {
    // Moves and hints count only during play, and only for the turn they were asked in.
    if (State != StatePlaying || !Black || !White || !Referee || !IsCurrent(sender))
        return;
    if (!isHint) {
        if (sender == Black)
            White->MovePlayed(::Black, point);
        else
            Black->MovePlayed(::White, point);
        if (Referee != Black && Referee != White)
            Referee->MovePlayed(colour, point);
        BlackToMove = !BlackToMove;
        Referee->RequestBoard();
        EstimateAfter(colour, point);
    }
    TBoardCell cell{StoneOf(colour), 0};
    if (isHint) {
        FBoard->SetHint(point, cell);
    } else {
        cell.Order = static_cast<std::int16_t>(FRecorder.Current() + 1);
        FBoard->PlaceStone(point, cell);
    }
    LastColour = colour;
    LastPoint = point;
    LastIsHint = isHint;
}

void TGoManager::PositionArrived(TGoPlayer* sender, const TBoardPosition& position) {
    if (!IsCurrent(sender))
        return;
    if (State == StatePlaying && FAwaitingStart) {
        FAwaitingStart = false;
        FRecorder.SetStart(position); // the handicap stones
    } else if (State == StatePlaying) {
        FRecorder.Add(LastColour, LastPoint, position);
        const std::uint32_t turn = FTurn;
        OnMove(this, LastColour, LastPoint, LastIsHint);
        if (State != StatePlaying || turn != FTurn)
            return; // the window's handler ended or replaced the game
        Passes = IsPass(LastPoint) ? Passes + 1 : 0;
        if (Passes < 3)
            StartTurn();
        else
            GameOver(GameOverByPasses);
    } else if (State == StateReviewing) {
        FBoard->ShowPosition(position);
    }
}

void TGoManager::StepShown(TGameRecorder*, TPoint point, const TBoardPosition& position) {
    FBoard->SetLastMove(point);
    FBoard->ShowPosition(position);
    if (StepDelay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(StepDelay));
}

void TGoManager::ScoreArrived(TGoPlayer* sender, int kind, double score) {
    if (!IsCurrent(sender))
        return;
    LastScore = score;
    OnScore(this, kind, score);
}

void TGoManager::PlayerTurn(TGoPlayer*, int state, std::uint8_t kind, std::uint8_t colour) {
    OnTurn(this, state, kind, colour);
}

void TGoManager::PlayerGoneAway(TGoPlayer* sender, const TStopReason& reason) {
    // An engine that ended mid-game would leave the game waiting forever: end it.
    if (State != StatePlaying && State != StateReviewing)
        return;
    if (sender != Black && sender != White && sender != Referee)
        return;
    StopReason = reason;
    GameOver(GameOverEngineStopped);
}

void TGoManager::Hint() {
    if (!Black || !White || !Referee)
        return;
    Referee->RequestHint(BlackToMove ? ::Black : ::White);
}

bool TGoManager::Resign() {
    if (State != StatePlaying && State != StateReviewing)
        return false;
    if (IsNetworkGame()) {
        // Only the person at this machine can resign here, on their own turn; the
        // remote player tells the peer, whose game then ends with the same winner.
        // The turn is the manager's to say: the peer's request to move can reach the
        // person here late, after their move, and leave them waiting once more.
        TGoPlayer* local = Black->Kind == KindRemoteHuman ? White : Black;
        TGoPlayer* remote = local == Black ? White : Black;
        if (local->Kind != KindLocalHuman || !local->Waiting || BlackToMove != (local == Black))
            return false;
        remote->Resign();
        GameOver(local == White ? GameOverBlackWinsByResignation : GameOverWhiteWinsByResignation);
        return true;
    }
    if (White && White->Waiting) {
        White->Resign();
        GameOver(GameOverBlackWinsByResignation);
        return true;
    }
    if (Black && Black->Waiting) {
        Black->Resign();
        GameOver(GameOverWhiteWinsByResignation);
        return true;
    }
    return false;
}

bool TGoManager::GameOver(int kind) {
    // The game is over before anyone hears of it: a handler may start the next one.
    State = StateGameOver;
    NextTurn();
    if (kind == GameOverByPasses && OwnEstimator && !FEstimatorFailed &&
        FEstimateShown != FPosition) {
        // The end tells the score of the final position: it waits for its estimate.
        FPendingGameOver = kind;
        AskForEstimate(nullptr);
        if (FPendingGameOver >= 0)
            return true;
        // The estimator could not be started: the end goes with the last estimate.
    }
    ReleaseEstimator();
    return AnnounceGameOver(kind);
}

bool TGoManager::AnnounceGameOver(int kind) {
    const std::uint32_t turn = FTurn;
    OnGameOver(this, kind, LastScore);
    if (turn == FTurn && Black)
        OnTurn(this, TurnStateGameEnded, Black->Kind, ::Black);
    if (turn == FTurn && White)
        OnTurn(this, TurnStateGameEnded, White->Kind, ::White);
    return turn == FTurn;
}

int TGoManager::Navigate(int delta, bool animate) {
    // Before a handicap game's first position the record has no start to step back to.
    if (State == StateNoGame || delta == 0 || IsNetworkGame() || !Black || !White || FAwaitingStart)
        return 0;
    if (State == StatePlaying) {
        if ((IsEngine(Black) && IsEngine(White)) || delta >= 0)
            return 0;
        State = StateReviewing;
    }
    NextTurn();
    const int result = FRecorder.Jump(delta, animate);
    ReplayIntoEngines();
    BlackToMove = (FRecorder.Current() % 2 == 1) != WhiteMovesFirst();
    if (State == StateGameOver)
        return result; // looking back at a finished game asks nobody to move
    if (!IsEngine(Black) && BlackToMove)
        Black->RequestMove(Black->Colour);
    if (!IsEngine(White) && !BlackToMove)
        White->RequestMove(White->Colour);
    return result;
}

void TGoManager::ReplayIntoEngines() {
    const bool thirdReferee = Referee && Referee != Black && Referee != White;
    // After the game the estimator has at most the final estimate to give; it follows
    // the record only while the game can go on from the step shown.
    TGoPlayer* estimator = State == StateGameOver ? nullptr : FEstimator;
    if (estimator)
        ForgetEstimates();
    for (TGoPlayer* player : {Black, White, thirdReferee ? Referee : nullptr, estimator})
        if (IsEngine(player))
            player->ResetEngine();
    for (int k = 2; k <= FRecorder.Current(); ++k) {
        const TPlayStep* step = FRecorder.GetStep(k);
        Black->MovePlayed(step->Colour, step->Point);
        White->MovePlayed(step->Colour, step->Point);
        if (thirdReferee)
            Referee->MovePlayed(step->Colour, step->Point);
        if (estimator)
            estimator->MovePlayed(step->Colour, step->Point);
    }
}

void TGoManager::EstimateAfter(std::uint8_t colour, TPoint point) {
    ++FPosition;
    if (!OwnEstimator && FEstimator)
        ReleaseEstimator(); // switched off during the game: it would fall out of step
    if (!OwnEstimator || FEstimatorFailed) {
        Referee->RequestScore(true);
        return;
    }
    if (FEstimator)
        FEstimator->MovePlayed(colour, point);
    FEstimateWanted = true;
    const TPlayStep move{colour, point, {}};
    AskForEstimate(&move);
}

bool TGoManager::EngineThinksForAPerson() const {
    TGoPlayer* toMove = BlackToMove ? Black : White;
    return State == StatePlaying && IsEngine(toMove) && !(IsEngine(Black) && IsEngine(White));
}

void TGoManager::AskForEstimate(const TPlayStep* unrecorded) {
    if (!FEstimateWanted || FEstimateAsked != 0)
        return; // the estimate under way asks for the newest when it arrives
    // An engine that a person waits for keeps the processor to itself; its move is
    // estimated when it comes. The end of the game waits for nobody's move.
    if (FPendingGameOver < 0 && EngineThinksForAPerson())
        return;
    if (!FEstimator && !StartEstimator(unrecorded)) {
        FEstimatorFailed = true;
        FEstimateWanted = false;
        FPendingGameOver = -1;
        if (State == StatePlaying)
            Referee->RequestScore(true);
        return;
    }
    RequestEstimate();
}

bool TGoManager::StartEstimator(const TPlayStep* unrecorded) {
    TGoPlayer* estimator = FEngineFactory ? FEngineFactory() : nullptr;
    if (!estimator)
        return false;
    // It only estimates: it answers nothing else, and its end ends the game.
    estimator->Colour = Referee->Colour;
    estimator->OnScore = [this](TGoPlayer* s, int kind, double score) {
        EstimateArrived(s, kind, score);
    };
    estimator->OnGone = [this](TGoPlayer* s, const TStopReason& reason) {
        EstimatorGone(s, reason);
    };
    estimator->RunAtLowPriority(); // the referee and an engine opponent go first
    FEstimator = estimator;
    if (!estimator->Start(GameSettings, FRefereeSettings)) {
        Release(estimator);
        FEstimator = nullptr;
        return false;
    }
    for (int k = 2; k <= FRecorder.Current(); ++k) {
        const TPlayStep* step = FRecorder.GetStep(k);
        estimator->MovePlayed(step->Colour, step->Point);
    }
    if (unrecorded)
        estimator->MovePlayed(unrecorded->Colour, unrecorded->Point);
    return true;
}

void TGoManager::RequestEstimate() {
    FEstimateAsked = FPosition;
    FEstimateWanted = false;
    FEstimator->Turn = FPosition; // handed back with the answer
    FEstimator->RequestScore(true);
}

void TGoManager::ForgetEstimates() {
    ++FPosition;
    FEstimateAsked = 0;
    FEstimateWanted = false;
}

void TGoManager::ReleaseEstimator() {
    ForgetEstimates();
    FPendingGameOver = -1;
    TGoPlayer* estimator = FEstimator;
    FEstimator = nullptr;
    Release(estimator);
}

void TGoManager::EstimateArrived(TGoPlayer* sender, int kind, double score) {
    if (sender != FEstimator || FEstimateAsked == 0 || sender->AnswerTurn() != FEstimateAsked)
        return; // asked for a line of play that was left
    FEstimateAsked = 0;
    if (FEstimateWanted) {
        // The game moved on while this position was estimated: the newest is estimated.
        AskForEstimate(nullptr);
        return;
    }
    FEstimateShown = FPosition;
    LastScore = score;
    OnScore(this, kind, score);
    AnnouncePendingGameOver(); // a handler that started a new game has cleared it
}

bool TGoManager::AnnouncePendingGameOver() {
    if (FPendingGameOver < 0)
        return true;
    const int over = FPendingGameOver;
    ReleaseEstimator();
    return AnnounceGameOver(over);
}

void TGoManager::EstimatorGone(TGoPlayer* sender, const TStopReason& reason) {
    if (sender != FEstimator)
        return;
    if (FPendingGameOver >= 0) {
        // The game is over already: it ends with the last estimate there is.
        AnnouncePendingGameOver();
        return;
    }
    if (State != StatePlaying && State != StateReviewing)
        return;
    StopReason = reason;
    GameOver(GameOverEngineStopped);
}

bool TGoManager::SendText(const std::string& text) {
    // False when a player refused the text (a remote player takes no text of 512 bytes or
    // more), so that the talk window never shows a line the peer did not get.
    bool sent = true;
    if (Black)
        sent = Black->SendText(text) && sent;
    if (White)
        sent = White->SendText(text) && sent;
    return sent;
}

bool TGoManager::IsNetworkGame() const {
    return (State == StatePlaying || State == StateReviewing) && Black && White &&
           (Black->Kind == KindRemoteHuman || White->Kind == KindRemoteHuman);
}

bool TGoManager::PlayerResigned(TGoPlayer* player) {
    if (State != StatePlaying && State != StateReviewing)
        return false;
    if (!player || (player != Black && player != White))
        return false;
    GameOver(player == White ? GameOverBlackWinsByResignation : GameOverWhiteWinsByResignation);
    return true;
}

void TGoManager::PlayerGone(TGoPlayer* player, const TStopReason& reason) {
    if (!player || (player != Black && player != White))
        return;
    // A game that already ended (passes, resignation) must not end a second time; a
    // handler that started a new game has replaced the players already.
    if (State == StatePlaying || State == StateReviewing) {
        StopReason = reason;
        if (GameOver(GameOverConnectionLost))
            FreePlayers();
        return;
    }
    // A game ended by passes whose final estimate is still to come ends with the last
    // estimate there is.
    if (AnnouncePendingGameOver())
        FreePlayers();
}
