#include "GoManager.h"

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Every engine the manager makes writes its transcript to the manager's.
TEngineFactory WithTranscripts(TEngineFactory factory,
                               const std::shared_ptr<TEngineTranscripts>& transcripts) {
    if (!factory)
        return factory;
    return [factory = std::move(factory), transcripts]() -> TGoPlayer* {
        TGoPlayer* player = factory();
        if (player)
            player->Transcripts = transcripts;
        return player;
    };
}

} // namespace

TGoManager::TGoManager(TEngineFactory engineFactory)
    : FEngineFactory(WithTranscripts(std::move(engineFactory), FTranscripts)),
      FBoard(std::make_unique<TGameBoard>()),
      // One factory makes every engine of the game, the estimator's too.
      FScoreEstimator([this] { return FEngineFactory ? FEngineFactory() : nullptr; }, FRecorder,
                      FRetired, [this] { return !EngineThinksForAPerson(); }) {
    BindEstimator();
    FClockTimer = std::make_unique<QTimer>();
    FClockTimer->setSingleShot(true);
    QObject::connect(FClockTimer.get(), &QTimer::timeout, [this] { CheckClock(); });
    FCountTimer = std::make_unique<QTimer>();
    FCountTimer->setSingleShot(true);
    QObject::connect(FCountTimer.get(), &QTimer::timeout, [this] { CountTookTooLong(); });
    FRecorder.OnStep = [this](TGameRecorder* sender, TPoint point, const TBoardPosition& position) {
        StepShown(sender, point, position);
    };
}

TGoManager::~TGoManager() {
    FreePlayers();
    FRetired.FreeAll();
}

void TGoManager::SetClockSource(TClockSource source) {
    FClock = TGameClock(std::move(source));
    FClock.Reset(GameSettings.Time);
}

void TGoManager::SetBoard(std::unique_ptr<TGameBoard> board) {
    if (board)
        FBoard = std::move(board);
}

TGoPlayer* TGoManager::CreatePlayer(const TPlayerSettings& settings) {
    TGoPlayer* player = nullptr;
    switch (settings.Kind) {
    case KindEngine:
        if (TGoPlayer* engine = FEngineFactory ? FEngineFactory() : nullptr)
            player = FOwned.emplace_back(engine).get();
        break;
    case KindLocalHuman:
        player = FOwned.emplace_back(std::make_unique<THumanPlayer>()).get();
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
        // A remote player may come from a game that ended without being released (the
        // peer resigned and invites again): it starts this game waiting for nothing.
        player->Waiting = false;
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
    player->OnCount = [this](TGoPlayer* s, const TFinalCount& count) { CountArrived(s, count); };
}

void TGoManager::Release(TGoPlayer* player) {
    if (!player)
        return;
    // A released player must not reach this manager any more, whatever it still hears.
    TRetiredPlayers::Unbind(*player);
    player->Released();
    const auto owned = std::find_if(FOwned.begin(), FOwned.end(),
                                    [player](const auto& p) { return p.get() == player; });
    if (owned == FOwned.end())
        return; // a remote player: its maker frees it
    std::unique_ptr<TGoPlayer> retired = std::move(*owned);
    FOwned.erase(owned);
    FRetired.Retire(std::move(retired));
}

void TGoManager::FreePlayers() {
    FScoreEstimator.End();
    FPendingGameOver = -1;
    FCounting = false;
    FCountTimer->stop();
    if (Referee && Referee != Black && Referee != White)
        Release(Referee);
    Release(Black);
    Release(White);
    Black = White = Referee = nullptr;
}

TGameStart TGoManager::NewGame(const TGameSettings& settings) {
    FreePlayers();
    TGameStart result;
    // The first engine that cannot be made or started is the one named.
    const auto failed = [&result](const TPlayerSettings& player) {
        if (result.FailedEngine == 0 && player.Kind == KindEngine)
            result.FailedEngine = player.EnginIndex;
    };
    Black = CreatePlayer(settings.Black);
    if (!Black)
        failed(settings.Black);
    White = CreatePlayer(settings.White);
    if (!White)
        failed(settings.White);
    if (!Black || !White) {
        FreePlayers();
        return result;
    }
    Black->Colour = ::Black;
    White->Colour = ::White;
    Black->Opponent = White;
    White->Opponent = Black;
    bool started = true;
    if (!Black->Start(settings, settings.Black)) {
        started = false;
        failed(settings.Black);
    }
    if (!White->Start(settings, settings.White)) {
        started = false;
        failed(settings.White);
    }

    // An engine that cannot referee (any GTP engine but GNU Go's launcher) only plays;
    // a GNU Go referee then runs beside it.
    TPlayerSettings refereeSettings;
    if (IsEngine(Black) && Black->CanReferee()) {
        Referee = Black;
        refereeSettings = settings.Black;
    } else if (IsEngine(White) && White->CanReferee()) {
        Referee = White;
        refereeSettings = settings.White;
    } else {
        refereeSettings = settings.Black;
        refereeSettings.Kind = KindEngine;
        refereeSettings.EnginIndex = 1;
        refereeSettings.Level = 10;
        refereeSettings.Referee = true;
        if (FGivenReferee) {
            // Started already, with the settings of this game: see LoadRecord.
            Referee = FOwned.emplace_back(std::move(FGivenReferee)).get();
            Referee->Turn = FTurn;
            Referee->Waiting = false;
            Referee->Colour = ::Black;
            Bind(Referee);
        } else if ((Referee = CreatePlayer(refereeSettings))) {
            Referee->Colour = ::Black;
            if (!Referee->Start(settings, refereeSettings)) {
                started = false;
                failed(refereeSettings);
            }
        } else {
            started = false;
            failed(refereeSettings);
        }
    }
    if (!started) {
        FreePlayers();
        return result;
    }
    GameSettings = settings;
    Count = {};
    FLastOverKind = -1;
    // The estimator runs the referee's engine and level.
    refereeSettings.Referee = true;
    FScoreEstimator.NewGame(settings, refereeSettings, Referee->Colour);
    NextTurn();
    // The board is ready before anyone is asked: a handler of the first turn may act.
    FBoard->SetBoardSize(static_cast<int>(settings.BoardSize));
    FBoard->Clear();
    FRecorder.Reset();
    FClock.Reset(settings.Time);
    Passes = 0;
    // The referee places the handicap stones itself; they are shown as soon as its
    // position arrives, and white, who gave them, moves first.
    BlackToMove = !WhiteMovesFirst();
    if (WhiteMovesFirst()) {
        FAwaitingStart = true;
        Referee->RequestBoard();
    }
    StartTurn();
    result.Started = true;
    return result;
}

bool TGoManager::LoadRecord(const TGameSettings& settings, const std::vector<TPlayStep>& steps,
                            std::unique_ptr<TGoPlayer> referee) {
    // Laying a record down shows no step by step replay: no pause after a step, the
    // new game's empty start included.
    const int delay = StepDelay;
    StepDelay = 0;
    FGivenReferee = std::move(referee);
    const TGoPlayer* given = FGivenReferee.get();
    const bool started = NewGame(settings).Started;
    if (FGivenReferee) // not taken on: the game has an engine to referee
        FRetired.Retire(std::move(FGivenReferee));
    if (!started) {
        StepDelay = delay;
        return false;
    }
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
        if (step.SetUp) {
            // The position as it was set up; the side other than its colour moves next.
            FRecorder.Add(step.Colour, PassPoint, step.Position, true);
            blackNext = step.Colour != ::Black;
            before = &step.Position;
            Passes = 0;
            continue;
        }
        if ((step.Colour == ::Black) != blackNext) {
            FRecorder.Add(blackNext ? ::Black : ::White, PassPoint, *before);
            blackNext = !blackNext;
        }
        FBoard->PlaceStone(step.Point, NextMoveCell(step.Colour));
        FRecorder.Add(step.Colour, step.Point, step.Position);
        if (step.Timed) // the file's clock
            FRecorder.SetClockAfter(FRecorder.Current(), step.ClockAfter);
        blackNext = !blackNext;
        before = &step.Position;
        Passes = IsPass(step.Point) ? Passes + 1 : 0;
    }
    FBoard->EndUpdate();
    StepDelay = delay;
    ReplayIntoEngines(Referee == given ? Referee : nullptr);
    BlackToMove = blackNext;
    Black->Waiting = false;
    White->Waiting = false;
    StartTurn();
    return true;
}

TBoardCell TGoManager::NextMoveCell(std::uint8_t colour) const {
    // The move's number counts the moves up to the step shown; set-ups take none. A
    // cell's order is one more than the number it shows.
    const int number = FRecorder.MovesUpTo(FRecorder.Current()) + 1;
    return {StoneOf(colour), static_cast<std::int16_t>(number + 1)};
}

bool TGoManager::BlackMovesAt(int step) const {
    const TPlayStep* shown = FRecorder.GetStep(step);
    if (step <= 1 || !shown)
        return !WhiteMovesFirst();
    return shown->Colour != ::Black;
}

bool TGoManager::WhiteMovesFirst() const {
    return GameSettings.Handicap >= 2 && GameSettings.Handicap <= 9;
}

void TGoManager::NextTurn() {
    ++FTurn;
    AwaitingLegality = false;
    FAwaitingStart = false;
    FPeerMover = nullptr;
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
        if (Black) {
            StartClock(Black, ::Black);
            Black->RequestMove(::Black);
        }
    } else if (White) {
        StartClock(White, ::White);
        White->RequestMove(::White);
    }
}

void TGoManager::StartClock(TGoPlayer* mover, std::uint8_t colour) {
    if (!FClock.Timed())
        return;
    FClock.Start(colour);
    ArmClockTimer();
    if (IsEngine(mover))
        mover->TimeLeft(colour, FClock.Reading(colour));
}

void TGoManager::ArmClockTimer() {
    const std::int64_t left = FClock.MsUntilExpiry();
    if (left < 0) {
        FClockTimer->stop();
        return;
    }
    // Just past the end, so that the clock reads out of time when the timer fires; a
    // game of days is looked at again every day.
    constexpr std::int64_t Day = 24LL * 60 * 60 * 1000;
    FClockTimer->start(static_cast<int>(std::min(left + 1, Day)));
}

void TGoManager::CheckClock() {
    if (State != StatePlaying && State != StateReviewing)
        return;
    const int running = FClock.Running();
    if (running < 0)
        return;
    if (FClock.Expired(static_cast<std::uint8_t>(running)))
        TimeRanOut(static_cast<std::uint8_t>(running));
    else
        ArmClockTimer();
}

void TGoManager::TimeRanOut(std::uint8_t colour) {
    TGoPlayer* loser = colour == ::Black ? Black : White;
    if (!loser)
        return;
    FClock.Stop();
    const int kind = colour == ::Black ? GameOverWhiteWinsOnTime : GameOverBlackWinsOnTime;
    if (IsNetworkGame()) {
        // The peer's program keeps the peer's time and ends its own game; here its clock
        // only shows. The person here who ran out resigns, so that a peer that knows no
        // clocks sees an ordinary resignation.
        if (loser->Kind == KindRemoteHuman)
            return;
        (loser == Black ? White : Black)->Resign();
    }
    GameOver(kind);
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
    if (FPeerMover) {
        TGoPlayer* mover = FPeerMover;
        FPeerMover = nullptr;
        if (mover != (BlackToMove ? Black : White))
            return;
        if (legal)
            AcceptMove(mover, mover->Colour, point, false);
        else
            MoverBrokeRules(mover, point);
        return;
    }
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
    // Only the player whose turn it is moves; a hint comes from the referee.
    if (!isHint && sender != (BlackToMove ? Black : White))
        return;
    // The peer's move, and the move of an engine that does not referee, counts only
    // when this side's referee takes it, like a person's click.
    const bool checked = sender->Kind == KindRemoteHuman || (IsEngine(sender) && sender != Referee);
    if (!isHint && checked && point != PassPoint) {
        if (!IsOnBoard(point, static_cast<int>(GameSettings.BoardSize)) || FPeerMover ||
            AwaitingLegality) {
            MoverBrokeRules(sender, point);
            return;
        }
        FPeerMover = sender;
        FPeerMove = point;
        Referee->CheckLegal(colour, point);
        return;
    }
    AcceptMove(sender, colour, point, isHint);
}

void TGoManager::AcceptMove(TGoPlayer* sender, std::uint8_t colour, TPoint point, bool isHint) {
    if (!isHint && FClock.Timed()) {
        // A move after the flag fell does not count; the peer's is taken as its own
        // program timed it.
        if (!FClock.MoveMade(colour) && sender->Kind != KindRemoteHuman) {
            TimeRanOut(colour);
            return;
        }
        FClockTimer->stop();
        FLastClock = FClock.Reading(colour);
    }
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
    if (isHint)
        FBoard->SetHint(point, {StoneOf(colour), 0});
    else
        FBoard->PlaceStone(point, NextMoveCell(colour));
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
        if (FClock.Timed())
            FRecorder.SetClockAfter(FRecorder.Current(), FLastClock);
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
    OnStepShown(this);
}

void TGoManager::ScoreArrived(TGoPlayer* sender, int kind, double score) {
    if (!IsCurrent(sender))
        return;
    LastScore = score;
    OnScore(this, kind, score);
}

void TGoManager::PlayerTurn(TGoPlayer* sender, int state, std::uint8_t kind, std::uint8_t colour) {
    // A turn is announced only for the player to move of a game that goes on: a peer's
    // request to move after the end, or out of turn, changes nothing the window shows.
    if (State != StatePlaying && State != StateReviewing)
        return;
    if (sender != (BlackToMove ? Black : White))
        return;
    OnTurn(this, state, kind, colour);
}

void TGoManager::PlayerGoneAway(TGoPlayer* sender, const TStopReason& reason) {
    // A referee that ended while it counted: the end goes with the last estimate.
    if (FCounting && sender == Referee) {
        FCounting = false;
        EndWithEstimate(GameOverByPasses);
        return;
    }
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
        // Only the person at this machine can resign here, on either turn (as on the
        // servers people know); the remote player tells the peer, whose game then ends
        // with the same winner.
        TGoPlayer* local = Black->Kind == KindRemoteHuman ? White : Black;
        TGoPlayer* remote = local == Black ? White : Black;
        if (local->Kind != KindLocalHuman)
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

namespace {

// A point as a person reads it: "D4", or its two numbers when it is off every board.
std::string PointText(TPoint point) {
    if (point.X < 1 || point.X > MaxBoardSize || point.Y < 1 || point.Y > MaxBoardSize)
        return "(" + std::to_string(point.X) + ", " + std::to_string(point.Y) + ")";
    const char column = static_cast<char>('A' + point.X - 1 + (point.X >= 9 ? 1 : 0));
    return std::string(1, column) + std::to_string(point.Y);
}

} // namespace

void TGoManager::MoverBrokeRules(TGoPlayer* sender, TPoint point) {
    if (sender->Kind == KindRemoteHuman) {
        PeerBrokeRules(sender, point);
        return;
    }
    // An engine that does not referee played a move the referee refused: the game
    // cannot go on the engine's board and the record alike.
    StopReason =
        TStopReason{TStopCode::EngineIllegalMove, sender->EngineName(), 0, PointText(point)};
    GameOver(GameOverEngineStopped);
}

void TGoManager::PeerBrokeRules(TGoPlayer* sender, TPoint point) {
    StopReason = TStopReason{TStopCode::PeerIllegalMove, {}, 0, PointText(point)};
    sender->MoveRefused(point);
    if (GameOver(GameOverPeerBrokeRules))
        FreePlayers();
}

bool TGoManager::GameOver(int kind) {
    // The game is over before anyone hears of it: a handler may start the next one.
    State = StateGameOver;
    FClock.Stop();
    FClockTimer->stop();
    NextTurn();
    // A peer's late messages find nobody waiting for them.
    for (TGoPlayer* player : {Black, White})
        if (player && player->Kind == KindRemoteHuman)
            player->Waiting = false;
    FLastOverKind = kind;
    Count = {};
    if (kind == GameOverByPasses && Referee) {
        // The referee counts the final position; the end is told with its count.
        FCounting = true;
        if (Referee->RequestCount()) {
            FCountTimer->start(CountWait);
            return true;
        }
        FCounting = false;
    }
    return EndWithEstimate(kind);
}

bool TGoManager::EndWithEstimate(int kind) {
    if (kind == GameOverByPasses && OwnEstimator) {
        // The end tells the score of the final position: it waits for its estimate.
        FPendingGameOver = kind;
        if (FScoreEstimator.AskForNewest())
            return true;
        // Shown already, or the estimator could not be started: the end goes with the
        // last estimate.
    }
    FScoreEstimator.End();
    FPendingGameOver = -1;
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
    // The referee counts the final position: its engine stays there until the count is in.
    if (FCounting)
        return 0;
    if (State == StatePlaying) {
        if ((IsEngine(Black) && IsEngine(White)) || delta >= 0)
            return 0;
        State = StateReviewing;
    }
    NextTurn();
    const int result = FRecorder.Jump(delta, animate);
    // The dead marks belong to the counted final position.
    FBoard->SetDeadStones(FRecorder.Current() == FRecorder.Count() ? Count.Dead
                                                                   : std::vector<TPoint>{});
    ReplayIntoEngines();
    BlackToMove = BlackMovesAt(FRecorder.Current());
    if (State == StateGameOver)
        return result; // looking back at a finished game asks nobody to move
    // No time is given back; a person to move thinks on their own time, an engine's
    // clock waits for the click that resumes play.
    FClock.Stop();
    FClockTimer->stop();
    TGoPlayer* toMove = BlackToMove ? Black : White;
    if (!IsEngine(toMove))
        StartClock(toMove, BlackToMove ? ::Black : ::White);
    if (!IsEngine(Black) && BlackToMove)
        Black->RequestMove(Black->Colour);
    if (!IsEngine(White) && !BlackToMove)
        White->RequestMove(White->Colour);
    return result;
}

void TGoManager::ReplayIntoEngines(const TGoPlayer* upToDate) {
    const bool thirdReferee =
        Referee && Referee != Black && Referee != White && Referee != upToDate;
    for (TGoPlayer* player : {Black, White, thirdReferee ? Referee : nullptr})
        if (IsEngine(player)) {
            player->ResetEngine();
            player->SendAhead(true); // the moves are known: no need to wait between them
        }
    for (TGoPlayer* player : {Black, White, thirdReferee ? Referee : nullptr})
        if (player)
            TellRecord(*player, FRecorder, FRecorder.Current());
    for (TGoPlayer* player : {Black, White, thirdReferee ? Referee : nullptr})
        if (IsEngine(player))
            player->SendAhead(false);
    // After the game the estimator has at most the final estimate to give; it follows
    // the record only while the game can go on from the step shown.
    if (State != StateGameOver)
        FScoreEstimator.FollowRecord();
}

void TGoManager::EstimateAfter(std::uint8_t colour, TPoint point) {
    if (!OwnEstimator && FScoreEstimator.Engine())
        FScoreEstimator.End(); // switched off during the game: it would fall out of step
    if (!OwnEstimator || FScoreEstimator.Failed()) {
        FScoreEstimator.SkipPosition();
        Referee->RequestScore(true);
        return;
    }
    FScoreEstimator.MovePlayed(colour, point);
}

bool TGoManager::EngineThinksForAPerson() const {
    TGoPlayer* toMove = BlackToMove ? Black : White;
    return State == StatePlaying && IsEngine(toMove) && !(IsEngine(Black) && IsEngine(White));
}

void TGoManager::BindEstimator() {
    FScoreEstimator.OnEstimate = [this](TScoreEstimator*, int kind, double score) {
        EstimateArrived(kind, score);
    };
    // Without an estimator of its own the referee estimates the game from now on.
    FScoreEstimator.OnUnavailable = [this](TScoreEstimator*) {
        if (State == StatePlaying && Referee)
            Referee->RequestScore(true);
    };
    FScoreEstimator.OnGone = [this](TScoreEstimator*, const TStopReason& reason) {
        EstimatorGone(reason);
    };
}

void TGoManager::EstimateArrived(int kind, double score) {
    LastScore = score;
    OnScore(this, kind, score);
    AnnouncePendingGameOver(); // a handler that started a new game has cleared it
}

void TGoManager::CountTookTooLong() {
    if (!FCounting)
        return;
    FCounting = false;
    EndWithEstimate(GameOverByPasses);
}

void TGoManager::CountArrived(TGoPlayer* sender, const TFinalCount& count) {
    if (!FCounting || sender != Referee || !IsCurrent(sender))
        return;
    FCounting = false;
    FCountTimer->stop();
    if (!count.Counted) {
        EndWithEstimate(GameOverByPasses);
        return;
    }
    Count = count;
    LastScore = count.Score;
    FBoard->SetDeadStones(count.Dead);
    FScoreEstimator.End();
    FPendingGameOver = -1;
    AnnounceGameOver(GameOverByPasses);
}

bool TGoManager::HasRemotePlayer() const {
    return (Black && Black->Kind == KindRemoteHuman) || (White && White->Kind == KindRemoteHuman);
}

bool TGoManager::CanResume() const {
    return State == StateGameOver && FLastOverKind == GameOverByPasses && !ResultPending() &&
           Black && White && Referee && !HasRemotePlayer();
}

bool TGoManager::Resume() {
    if (!CanResume())
        return false;
    NextTurn();
    Count = {};
    FLastOverKind = -1;
    FBoard->SetDeadStones({});
    State = StatePlaying;
    // Play goes on from the last position, also when the record was stepped back since.
    if (FRecorder.Current() != FRecorder.Count()) {
        FRecorder.Jump(FRecorder.Count() - FRecorder.Current(), false);
        ReplayIntoEngines();
    }
    BlackToMove = BlackMovesAt(FRecorder.Current());
    Passes = 0;
    StartTurn();
    return true;
}

bool TGoManager::AnnouncePendingGameOver() {
    if (FPendingGameOver < 0)
        return true;
    const int over = FPendingGameOver;
    FScoreEstimator.End();
    FPendingGameOver = -1;
    return AnnounceGameOver(over);
}

void TGoManager::EstimatorGone(const TStopReason& reason) {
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
    // A game ended by passes whose count or final estimate is still to come ends with
    // the last estimate there is.
    if (FCounting) {
        FCounting = false;
        FPendingGameOver = GameOverByPasses;
    }
    if (AnnouncePendingGameOver())
        FreePlayers();
}
