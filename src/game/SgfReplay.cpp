#include "SgfReplay.h"

#include "RecordBoard.h"
#include "TimeControlText.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

namespace {

bool SameStones(const TBoardPosition& a, const TBoardPosition& b) {
    for (int row = 1; row <= MaxBoardSize; ++row)
        for (int x = 1; x <= MaxBoardSize; ++x)
            if (a.At(row, x).Stone != b.At(row, x).Stone)
                return false;
    return true;
}

} // namespace

TSgfReplay::TSgfReplay(TEngineFactory engineFactory) : FEngineFactory(std::move(engineFactory)) {}

TSgfReplay::~TSgfReplay() {
    *FAlive = false;
    StopReferee();
}

bool TSgfReplay::Start(const TSgfGame& game) {
    StopReferee();
    FGame = game;
    FSettings = SettingsFromSgfGame(game);
    FSteps.assign(game.Moves.size() + 1, TPlayStep{});
    FError = {};
    FRunning = false;

    // The referee of a game between two people: engine 1 of the list, as NewGame makes it.
    TPlayerSettings refereeSettings{KindEngine, 1, 10, nullptr};
    refereeSettings.Referee = true;
    FReferee.reset(FEngineFactory ? FEngineFactory() : nullptr);
    if (FReferee) {
        FReferee->OnBoard = [this](TGoPlayer* sender, const TBoardPosition& position) {
            if (sender->AnswerTurn() == FTurn)
                PositionArrived(position);
        };
        FReferee->OnPlayed = [this](TGoPlayer* sender, std::uint8_t, TPoint, bool accepted) {
            if (sender->AnswerTurn() == FTurn)
                PlayedArrived(accepted);
        };
        FReferee->OnGone = [this](TGoPlayer*, const TStopReason& reason) {
            TSgfError error{TSgfErrorKind::RefereeFailed, {}, 0, {}};
            error.Why = reason;
            Finish(error);
        };
    }
    // Every command is known from the start, the set-up's too: nothing need wait for the
    // answer before it.
    if (FReferee)
        FReferee->SendAhead(true);
    if (!FReferee || !FReferee->Start(FSettings, refereeSettings)) {
        StopReferee();
        FError = {TSgfErrorKind::RefereeFailed, {}, 0, {}};
        return false;
    }
    FRunning = true;
    // A set-up after the first move is laid down on the position before it, which the
    // referee tells: such a file is asked the careful way.
    const bool setUps = std::any_of(game.Moves.begin(), game.Moves.end(),
                                    [](const TSgfMove& move) { return move.SetUp; });
    if (FEveryPosition || setUps || !FReferee->AnswersMoves())
        QueueAskingEvery();
    else
        QueueAskingWhereNeeded();
    return true;
}

void TSgfReplay::QueueAskingWhereNeeded() {
    FAskingEvery = false;
    FReferee->Turn = ++FTurn;
    FPlayed = 0;
    FAsked.clear();
    FPlan.assign(FGame.Moves.size(), TPlannedMove{});
    TRecordBoard board(FGame.BoardSize, FGame.HandicapStones, FGame.WhiteStones);
    for (std::size_t i = 0; i < FGame.Moves.size(); ++i) {
        TRecordBoard::TMoveResult result = board.Play(FGame.Moves[i].Colour, FGame.Moves[i].Point);
        FPlan[i].AskPosition = !result.Taken.empty() || i + 1 == FGame.Moves.size();
        FPlan[i].Taken = std::move(result.Taken);
    }
    FReferee->RequestBoard();
    FAsked.push_back(0);
    for (std::size_t i = 0; i < FGame.Moves.size(); ++i) {
        FReferee->MovePlayed(FGame.Moves[i].Colour, FGame.Moves[i].Point);
        if (FPlan[i].AskPosition) {
            FReferee->RequestBoard();
            FAsked.push_back(static_cast<int>(i) + 1);
        }
    }
}

void TSgfReplay::QueueAskingEvery() {
    FAskingEvery = true;
    FReferee->Turn = ++FTurn;
    FPositions = 0;
    FReferee->RequestBoard();
    QueueMovesFrom(0);
}

void TSgfReplay::QueueMovesFrom(size_t first) {
    // Up to the next set-up: its position is the one before it changed, known once the
    // referee has told it.
    for (size_t i = first; i < FGame.Moves.size() && !FGame.Moves[i].SetUp; ++i) {
        FReferee->MovePlayed(FGame.Moves[i].Colour, FGame.Moves[i].Point);
        FReferee->RequestBoard();
    }
}

void TSgfReplay::QueueSetUp(size_t index) {
    // The referee's board is cleared and every stone of the new position played: GNU Go
    // has no command that takes a stone away.
    const TBoardPosition laid =
        PositionAfterSetUp(FSteps[index].Position, FGame.BoardSize, FGame.Moves[index]);
    FReferee->LayPosition(PositionStones(laid, FGame.BoardSize));
    FReferee->RequestBoard();
    QueueMovesFrom(index + 1);
}

void TSgfReplay::PlayedArrived(bool accepted) {
    if (!FRunning || FAskingEvery || FPlayed >= static_cast<int>(FGame.Moves.size()))
        return;
    const int index = ++FPlayed;
    const TSgfMove& move = FGame.Moves[index - 1];
    if (!accepted) {
        IllegalMove(index, move);
        return;
    }
    FSteps[index].Colour = move.Colour;
    FSteps[index].Point = move.Point;
    if (!FPlan[index - 1].AskPosition)
        FSteps[index].Position = Expected(index);
}

TBoardPosition TSgfReplay::Expected(int index) const {
    TBoardPosition position = FSteps[index - 1].Position;
    const TSgfMove& move = FGame.Moves[index - 1];
    const int size = FGame.BoardSize;
    if (IsOnBoard(move.Point, size)) // a stone read from the referee has no number
        position.At(size - move.Point.Y + 1, move.Point.X) = {StoneOf(move.Colour), -1};
    for (TPoint taken : FPlan[index - 1].Taken)
        position.At(size - taken.Y + 1, taken.X).Stone = StoneEmpty;
    return position;
}

void TSgfReplay::PositionArrived(const TBoardPosition& position) {
    if (!FRunning)
        return;
    if (FAskingEvery)
        PositionOfEveryStep(position);
    else
        PositionWhereNeeded(position);
}

void TSgfReplay::PositionWhereNeeded(const TBoardPosition& position) {
    if (FAsked.empty())
        return;
    const int index = FAsked.front();
    FAsked.pop_front();
    if (index == 0) {
        if (!StartPositionHolds(position))
            return;
    } else if (index > FPlayed || !SameStones(position, Expected(index))) {
        // The referee takes stones otherwise than expected: from here on only its own
        // positions can be trusted.
        FReferee->ResetEngine();
        QueueAskingEvery();
        return;
    }
    FSteps[index].Position = position;
    if (index == static_cast<int>(FGame.Moves.size()))
        Finish({});
}

bool TSgfReplay::StartPositionHolds(const TBoardPosition& position) {
    // The start position must hold the file's stones: the referee's own handicap, or
    // the set-up it was told to lay, on the empty board.
    const TSgfMove start{
        Black, PassPoint, true, FGame.HandicapStones, FGame.WhiteStones, FGame.StartCleared};
    if (std::string amiss = SetUpPropertyAmiss({}, position, FGame.BoardSize, start);
        !amiss.empty()) {
        SetUpFailed(std::move(amiss), 0);
        return false;
    }
    return true;
}

void TSgfReplay::IllegalMove(int index, const TSgfMove& move) {
    Finish({TSgfErrorKind::IllegalMove, {}, index, move, {}, move.Colour == Black ? "B" : "W"});
}

void TSgfReplay::SetUpFailed(std::string property, int index) {
    Finish({TSgfErrorKind::SetupStones, property, index, {}, {}, property});
}

void TSgfReplay::PositionOfEveryStep(const TBoardPosition& position) {
    if (FPositions >= static_cast<int>(FSteps.size()))
        return;
    const int index = FPositions++;
    if (index == 0) {
        if (!StartPositionHolds(position))
            return;
    } else if (const TSgfMove& move = FGame.Moves[index - 1]; move.SetUp) {
        // A position whose stones the referee would not all take (a group without a
        // liberty) is not one the game can go on from.
        if (std::string amiss = SetUpPropertyAmiss(FSteps[static_cast<size_t>(index) - 1].Position,
                                                   position, FGame.BoardSize, move);
            !amiss.empty()) {
            SetUpFailed(std::move(amiss), index);
            return;
        }
        FSteps[index].Colour = move.Colour;
        FSteps[index].Point = PassPoint;
        FSteps[index].SetUp = true;
    } else {
        // The referee refuses an illegal move and its position stays as it was: a
        // legal move always leaves its stone on the point it took, which was empty.
        if (!IsPass(move.Point)) {
            const int row = FGame.BoardSize - move.Point.Y + 1;
            if (FSteps[index - 1].Position.At(row, move.Point.X).Stone != StoneEmpty ||
                position.At(row, move.Point.X).Stone != StoneOf(move.Colour)) {
                IllegalMove(index, move);
                return;
            }
        }
        FSteps[index].Colour = move.Colour;
        FSteps[index].Point = move.Point;
    }
    FSteps[index].Position = position;
    if (FPositions == static_cast<int>(FSteps.size()))
        Finish({});
    else if (FGame.Moves[static_cast<size_t>(index)].SetUp)
        QueueSetUp(static_cast<size_t>(index));
}

void TSgfReplay::Finish(TSgfError error) {
    if (!FRunning)
        return;
    FRunning = false;
    FError = std::move(error);
    if (FError)
        FSteps.clear();
    else
        KeepFileClocks();
    // Leave the engine's answer first: the handler may destroy this replay.
    std::weak_ptr<bool> alive = FAlive;
    auto done = [this, alive] {
        if (alive.expired())
            return;
        if (FError) {
            StopReferee();
        } else if (FReferee) {
            // Every answer has arrived: the referee is at the last step, and stays there
            // for the game to take on.
            FReferee->OnBoard = nullptr;
            FReferee->OnPlayed = nullptr;
            FReferee->OnGone = nullptr;
            FReferee->SendAhead(false);
        }
        OnDone(this);
    };
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, done, Qt::QueuedConnection);
    else
        done();
}

void TSgfReplay::KeepFileClocks() {
    // The mover's time left after each move, as the file's clock read it.
    for (size_t i = 0; i < FGame.TimesLeft.size() && i + 1 < FSteps.size(); ++i)
        if (const TSgfGame::TTimeLeft& left = FGame.TimesLeft[i]; left.Known)
            if (const auto reading =
                    TimeControlText::ReadingFromSgf(FGame.Time, left.Seconds, left.Overtime)) {
                FSteps[i + 1].Timed = true;
                FSteps[i + 1].ClockAfter = *reading;
            }
}

std::unique_ptr<TGoPlayer> TSgfReplay::TakeReferee() {
    if (FRunning || FError)
        return nullptr;
    return std::move(FReferee);
}

void TSgfReplay::StopReferee() {
    if (!FReferee)
        return;
    FReferee->OnBoard = nullptr;
    FReferee->OnPlayed = nullptr;
    FReferee->OnGone = nullptr;
    FReferee.reset();
}
