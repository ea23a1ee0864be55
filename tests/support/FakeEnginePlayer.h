#pragma once

#include "engine/RequestQueue.h"
#include "game/GoPlayer.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// An engine player whose answers wait in a queue until the test delivers them, in the
// order asked, as a real engine's answers arrive later on the main thread. Its queue
// follows the GTP client's rules: the first answer is in flight, ResetEngine drops the
// waiting ones and the one in flight still arrives, a hint is taken only when nothing
// waits, and every answer hands back the Turn it was asked in. It keeps a simple board of
// the moves it was told or made; captures are scripted by the test.
class TFakeEnginePlayer : public TGoPlayer {
public:
    static inline int Alive = 0;

    TFakeEnginePlayer() {
        Kind = KindEngine;
        ++Alive;
    }
    ~TFakeEnginePlayer() override { --Alive; }

    bool StartResult = true;
    int Starts = 0, Resets = 0;
    TPlayerSettings StartedWith;
    std::deque<TPoint> Moves; // what genmove answers; a pass when empty
    TPoint HintAnswer{4, 4};
    double Score = 1.5;
    std::set<std::pair<int, int>> Captured;            // points that vanish from the next position
    std::vector<std::pair<std::uint8_t, TPoint>> Told; // MovePlayed calls
    std::vector<std::string> Asked;                    // requests, by kind ("move", ...)

    bool LowPriority = false;

    bool IsReady() override { return FQueue.Idle(); }
    void RunAtLowPriority() override { LowPriority = true; }
    std::uint32_t AnswerTurn() const override { return FAnswerTurn; }
    bool Start(const TGameSettings& game, const TPlayerSettings& player) override {
        TGoPlayer::Start(game, player);
        ++Starts;
        StartedWith = player;
        return StartResult;
    }
    void ResetEngine() override {
        ++Resets;
        ++FGame;
        FQueue.DropWaiting();
        FStones.clear();
    }
    void RequestMove(std::uint8_t colour) override {
        Ask("move", [this, colour, game = FGame] {
            TPoint p = PassPoint;
            if (!Moves.empty()) {
                p = Moves.front();
                Moves.pop_front();
            }
            if (game == FGame)
                Put(colour, p);
            OnMove(this, colour, p, false);
        });
        TGoPlayer::RequestMove(colour);
    }
    void CheckLegal(std::uint8_t colour, TPoint point) override {
        // The engine answers for the board as it is when the question is read.
        const bool legal = !FStones.count({point.X, point.Y});
        Ask("legality", [this, colour, point, legal] { OnLegal(this, colour, point, legal); });
    }
    bool MovePlayed(std::uint8_t colour, TPoint point) override {
        Told.emplace_back(colour, point);
        Put(colour, point);
        return true;
    }
    void RequestBoard() override {
        for (const auto& c : Captured)
            FStones.erase(c);
        Captured.clear();
        TBoardPosition position;
        const int size = static_cast<int>(Settings.BoardSize);
        for (const auto& [xy, colour] : FStones)
            if (IsOnBoard({xy.first, xy.second}, size)) // a pass puts no stone down
                position.At(size - xy.second + 1, xy.first) = {StoneOf(colour), -1};
        Ask("position", [this, position] { OnBoard(this, position); });
    }
    void RequestScore(bool) override {
        Ask("score", [this] { OnScore(this, 1, Score); });
    }
    void RequestHint(std::uint8_t colour) override {
        if (!FQueue.AcceptsHint())
            return;
        Ask("hint", [this, colour] { OnMove(this, colour, HintAnswer, true); });
    }
    std::vector<std::pair<std::uint8_t, TClockReading>> TimesTold; // TimeLeft calls
    void TimeLeft(std::uint8_t colour, const TClockReading& reading) override {
        TimesTold.emplace_back(colour, reading);
    }
    void Stop() { OnGone(this, {TStopCode::EngineExited, "fake", 0}); }

    // Delivers the answer in flight; false when none is.
    bool DeliverOne() {
        if (!FQueue.Busy())
            return false;
        TAnswer answer = std::move(FQueue.InFlight());
        FQueue.Finish();
        FAnswerTurn = answer.Turn;
        answer.Raise();
        FAnswerTurn = Turn;
        return true;
    }
    // The kind of the answer in flight ("legality", "move", "position", "score", "hint"),
    // empty when none is.
    std::string NextAnswer() const { return FQueue.Busy() ? FQueue.InFlight().Kind : ""; }
    size_t PendingCount() const { return FQueue.Count(); }
    bool HasStone(TPoint p) const { return FStones.count({p.X, p.Y}) != 0; }

private:
    struct TAnswer {
        std::string Kind;
        std::uint32_t Turn = 0;
        std::function<void()> Raise;
    };

    void Ask(const std::string& kind, std::function<void()> raise) {
        Asked.push_back(kind);
        FQueue.Push({kind, Turn, std::move(raise)});
    }
    void Put(std::uint8_t colour, TPoint p) {
        if (!IsPass(p))
            FStones[{p.X, p.Y}] = colour;
    }

    TRequestQueue<TAnswer> FQueue;
    std::uint32_t FAnswerTurn = 0;
    unsigned FGame = 0;
    std::map<std::pair<int, int>, std::uint8_t> FStones;
};
