#include "SgfReplay.h"

#include "TimeControlText.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

namespace {

bool SamePoints(std::vector<TPoint> a, std::vector<TPoint> b) {
    auto less = [](TPoint p, TPoint q) { return std::pair(p.X, p.Y) < std::pair(q.X, q.Y); };
    std::sort(a.begin(), a.end(), less);
    std::sort(b.begin(), b.end(), less);
    return a == b;
}

bool SameStones(const TBoardPosition& a, const TBoardPosition& b, int size) {
    for (int row = 1; row <= size; ++row)
        for (int x = 1; x <= size; ++x)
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
    FPositions = 0;
    FError = {};
    FRunning = false;

    // The referee of a game between two people: engine 1 of the list, as NewGame makes it.
    TPlayerSettings refereeSettings{KindEngine, 1, 10, nullptr};
    FReferee.reset(FEngineFactory ? FEngineFactory() : nullptr);
    if (FReferee) {
        FReferee->OnBoard = [this](TGoPlayer*, const TBoardPosition& position) {
            PositionArrived(position);
        };
        FReferee->OnGone = [this](TGoPlayer*, const TStopReason& reason) {
            TSgfError error{TSgfErrorKind::RefereeFailed, {}, 0, {}};
            error.Why = reason;
            Finish(error);
        };
    }
    if (!FReferee || !FReferee->Start(FSettings, refereeSettings)) {
        StopReferee();
        FError = {TSgfErrorKind::RefereeFailed, {}, 0, {}};
        return false;
    }
    FRunning = true;
    FReferee->RequestBoard();
    QueueMovesFrom(0);
    return true;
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
    FSetUpPosition =
        PositionAfterSetUp(FSteps[index].Position, FGame.BoardSize, FGame.Moves[index]);
    FReferee->LayPosition(PositionStones(FSetUpPosition, FGame.BoardSize));
    FReferee->RequestBoard();
    QueueMovesFrom(index + 1);
}

void TSgfReplay::PositionArrived(const TBoardPosition& position) {
    if (!FRunning || FPositions >= static_cast<int>(FSteps.size()))
        return;
    const int index = FPositions++;
    if (index == 0) {
        // The start position must hold the file's stones: the referee's own handicap, or
        // the set-up it was told to lay.
        std::vector<TPoint> black, white;
        const int size = FGame.BoardSize;
        for (int row = 1; row <= size; ++row)
            for (int x = 1; x <= size; ++x) {
                const std::uint8_t stone = position.At(row, x).Stone;
                if (stone == StoneBlack)
                    black.push_back({x, size - row + 1});
                else if (stone == StoneWhite)
                    white.push_back({x, size - row + 1});
            }
        if (!SamePoints(white, FGame.WhiteStones) || !SamePoints(black, FGame.HandicapStones)) {
            Finish({TSgfErrorKind::SetupStones, FGame.WhiteStones.empty() ? "AB" : "AW", 0, {}});
            return;
        }
    } else if (const TSgfMove& move = FGame.Moves[index - 1]; move.SetUp) {
        // A position whose stones the referee would not all take (a group without a
        // liberty) is not one the game can go on from.
        if (!SameStones(position, FSetUpPosition, FGame.BoardSize)) {
            Finish({TSgfErrorKind::SetupStones, "AB", index, {}});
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
                Finish({TSgfErrorKind::IllegalMove, {}, index, move});
                return;
            }
        }
        FSteps[index].Colour = move.Colour;
        FSteps[index].Point = move.Point;
    }
    FSteps[index].Position = position;
    // The mover's time left after the move, as the file's clock read it.
    if (index > 0 && static_cast<size_t>(index) <= FGame.TimesLeft.size())
        if (const TSgfGame::TTimeLeft& left = FGame.TimesLeft[static_cast<size_t>(index - 1)];
            left.Known)
            if (const auto reading =
                    TimeControlText::ReadingFromSgf(FGame.Time, left.Seconds, left.Overtime)) {
                FSteps[index].Timed = true;
                FSteps[index].ClockAfter = *reading;
            }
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
    // Leave the engine's answer first: the handler may destroy this replay.
    std::weak_ptr<bool> alive = FAlive;
    auto done = [this, alive] {
        if (alive.expired())
            return;
        StopReferee();
        OnDone(this);
    };
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, done, Qt::QueuedConnection);
    else
        done();
}

void TSgfReplay::StopReferee() {
    if (!FReferee)
        return;
    FReferee->OnBoard = nullptr;
    FReferee->OnGone = nullptr;
    FReferee.reset();
}
