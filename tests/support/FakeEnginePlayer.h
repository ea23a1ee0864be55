#pragma once

#include "game/GoPlayer.h"

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

// An engine player whose answers wait in a queue until the test delivers them, in the
// order asked, as a real engine's answers arrive later on the main thread. It keeps a
// simple board of the moves it was told or made; captures are scripted by the test.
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

    bool IsReady() override { return FPending.empty(); }
    bool Start(const TGameSettings& game, const TPlayerSettings& player) override {
        TGoPlayer::Start(game, player);
        ++Starts;
        StartedWith = player;
        return StartResult;
    }
    void ResetEngine() override {
        ++Resets;
        FStones.clear();
    }
    void RequestMove(std::uint8_t colour) override {
        FPending.push_back([this, colour] {
            TPoint p = PassPoint;
            if (!Moves.empty()) {
                p = Moves.front();
                Moves.pop_front();
            }
            Put(colour, p);
            OnMove(this, colour, p, false);
        });
        TGoPlayer::RequestMove(colour);
    }
    void CheckLegal(std::uint8_t colour, TPoint point) override {
        FPending.push_back([this, colour, point] {
            OnLegal(this, colour, point, !FStones.count({point.X, point.Y}));
        });
    }
    bool MovePlayed(std::uint8_t colour, TPoint point) override {
        Told.emplace_back(colour, point);
        Put(colour, point);
        return true;
    }
    void RequestBoard() override {
        FPending.push_back([this] {
            for (const auto& c : Captured)
                FStones.erase(c);
            Captured.clear();
            TBoardPosition position;
            const int size = static_cast<int>(Settings.BoardSize);
            for (const auto& [xy, colour] : FStones)
                if (IsOnBoard({xy.first, xy.second}, size)) // a pass puts no stone down
                    position.At(size - xy.second + 1, xy.first) = {StoneOf(colour), -1};
            OnBoard(this, position);
        });
    }
    void RequestScore(bool) override {
        FPending.push_back([this] { OnScore(this, 1, Score); });
    }
    void RequestHint(std::uint8_t colour) override {
        if (!FPending.empty())
            return; // a hint asked while commands wait has no effect
        FPending.push_back([this, colour] { OnMove(this, colour, HintAnswer, true); });
    }
    void Stop() { OnGone(this, "the engine ended"); }

    // Delivers one waiting answer; false when none waits.
    bool DeliverOne() {
        if (FPending.empty())
            return false;
        auto answer = std::move(FPending.front());
        FPending.pop_front();
        answer();
        return true;
    }
    size_t PendingCount() const { return FPending.size(); }
    bool HasStone(TPoint p) const { return FStones.count({p.X, p.Y}) != 0; }

private:
    void Put(std::uint8_t colour, TPoint p) {
        if (!IsPass(p))
            FStones[{p.X, p.Y}] = colour;
    }

    std::deque<std::function<void()>> FPending;
    std::map<std::pair<int, int>, std::uint8_t> FStones;
};
