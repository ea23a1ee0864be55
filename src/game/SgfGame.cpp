/*
 * Converts a recorded game and its settings to the SGF game structure, and the start of such a
 * structure back to settings, with the board work for stones set up in mid-game.
 * PositionAfterSetUp applies a set-up and SetUpBetween derives one from two positions, so each
 * undoes the other's work as far as stones go. SetUpPropertyAmiss builds on the first to check a
 * position, SgfGameFromRecord on the second to turn recorded set-up steps into moves. The
 * functions share no state. Points count Y from the bottom while positions count rows from the
 * top, hence the flip boardSize - Y + 1 throughout.
 */
#include "SgfGame.h"

#include "Handicap.h"
#include "TimeControlText.h"

#include <algorithm>

TBoardPosition PositionAfterSetUp(TBoardPosition position, int boardSize, const TSgfMove& setUp) {
    // Works on the by-value copy, so the caller's position stays as it was. Points off the board
    // are skipped before At is reached. On a 19-line board Y = 4 lands in row 16.
    auto set = [&](const std::vector<TPoint>& points, std::uint8_t stone) {
        for (TPoint p : points)
            if (IsOnBoard(p, boardSize))
                position.At(boardSize - p.Y + 1, p.X) = {stone, static_cast<std::int16_t>(-1)};
    };
    set(setUp.AddBlack, StoneBlack);
    set(setUp.AddWhite, StoneWhite);
    set(setUp.Clear, StoneEmpty);
    return position;
}

TSgfMove SetUpBetween(const TBoardPosition& before, const TBoardPosition& after, int boardSize) {
    TSgfMove setUp;
    setUp.SetUp = true;
    for (int row = 1; row <= boardSize; ++row)
        for (int x = 1; x <= boardSize; ++x) {
            // Only the stones are compared: a point whose other data differs but whose stone is
            // the same is no part of the set-up.
            const std::uint8_t was = before.At(row, x).Stone, now = after.At(row, x).Stone;
            if (was == now)
                continue;
            const TPoint point{x, boardSize - row + 1};
            (now == StoneBlack   ? setUp.AddBlack
             : now == StoneWhite ? setUp.AddWhite
                                 : setUp.Clear)
                .push_back(point);
        }
    return setUp;
}

std::string SetUpPropertyAmiss(const TBoardPosition& before, const TBoardPosition& position,
                               int boardSize, const TSgfMove& setUp) {
    auto stoneAt = [boardSize](const TBoardPosition& p, TPoint point) {
        return p.At(boardSize - point.Y + 1, point.X).Stone;
    };
    const struct {
        const std::vector<TPoint>& Points;
        std::uint8_t Stone;
        const char* Property;
    } lists[] = {{setUp.AddBlack, StoneBlack, "AB"},
                 {setUp.AddWhite, StoneWhite, "AW"},
                 {setUp.Clear, StoneEmpty, "AE"}};
    // Listed points come first, since a mismatch there names its property directly; the scan of
    // the whole board below has to infer one.
    for (const auto& list : lists)
        for (TPoint point : list.Points)
            if (IsOnBoard(point, boardSize) && stoneAt(position, point) != list.Stone)
                return list.Property;
    // The points the set-up leaves alone.
    const TBoardPosition expected = PositionAfterSetUp(before, boardSize, setUp);
    for (int y = 1; y <= boardSize; ++y)
        for (int x = 1; x <= boardSize; ++x) {
            const std::uint8_t was = stoneAt(expected, {x, y}), now = stoneAt(position, {x, y});
            if (was == now)
                continue;
            if (was == StoneEmpty) // a stone from nowhere: its side's stones are amiss
                return now == StoneBlack ? "AB" : "AW";
            // A white stone gone is put down to AB if that list has stones, else to AW; a black
            // one gone to AW if that has stones, else to AB.
            const bool takenByBlack =
                was == StoneWhite ? !setUp.AddBlack.empty() : setUp.AddWhite.empty();
            return takenByBlack ? "AB" : "AW";
        }
    return {};
}

TSgfGame SgfGameFromRecord(const TGameRecorder& record, const TGameSettings& settings) {
    TSgfGame game;
    game.BoardSize = static_cast<int>(settings.BoardSize);
    game.Komi = settings.Komi;
    game.Rule = settings.Rule;
    if (settings.Setup.empty()) {
        game.HandicapStones =
            FixedHandicapStones(game.BoardSize, static_cast<int>(settings.Handicap));
        // Counted from the stones actually placed, so the number and the list agree even if the
        // placement yields fewer than asked for.
        game.Handicap = static_cast<int>(game.HandicapStones.size());
    } else {
        for (const TSetupStone& stone : settings.Setup)
            (stone.Colour == Black ? game.HandicapStones : game.WhiteStones)
                .push_back({stone.X, stone.Y});
        game.Handicap = static_cast<int>(settings.Handicap);
    }
    // Step 1 is the start position, so step k becomes Moves[k - 2], and step k - 1 exists for the
    // comparison.
    for (int k = 2; k <= record.Count(); ++k) {
        const TPlayStep* step = record.GetStep(k);
        if (step->SetUp) {
            game.Moves.push_back(
                SetUpBetween(record.GetStep(k - 1)->Position, step->Position, game.BoardSize));
            game.Moves.back().Colour = step->Colour;
            // A set-up has no clock reading, but an unknown entry keeps TimesLeft in step with
            // Moves.
            if (settings.Time.Timed())
                game.TimesLeft.push_back({});
            continue;
        }
        game.Moves.push_back({step->Colour, IsPass(step->Point) ? PassPoint : step->Point});
        if (settings.Time.Timed())
            game.TimesLeft.push_back(
                {step->Timed, step->Timed ? TimeControlText::SgfSecondsLeft(step->ClockAfter) : "",
                 step->Timed ? TimeControlText::SgfOvertimeLeft(settings.Time, step->ClockAfter)
                             : ""});
    }
    game.Time = settings.Time;
    return game;
}

TGameSettings SettingsFromSgfGame(const TSgfGame& game) {
    TGameSettings settings;
    settings.BoardSize = static_cast<std::uint32_t>(game.BoardSize);
    settings.Handicap = static_cast<std::uint32_t>(game.Handicap);
    settings.Komi = game.Komi;
    // Sorts copies, so the same stones listed in another order still match the fixed placement,
    // and the set-up below keeps the game's own order.
    auto sorted = [](std::vector<TPoint> points) {
        std::sort(points.begin(), points.end(),
                  [](TPoint a, TPoint b) { return std::pair(a.X, a.Y) < std::pair(b.X, b.Y); });
        return points;
    };
    const bool fixed =
        game.WhiteStones.empty() &&
        sorted(game.HandicapStones) == sorted(FixedHandicapStones(game.BoardSize, game.Handicap));
    // With the fixed placement Setup stays empty, which makes SgfGameFromRecord derive the stones
    // from the handicap number again.
    if (!fixed) {
        for (TPoint p : game.HandicapStones)
            settings.Setup.push_back({Black, p.X, p.Y});
        for (TPoint p : game.WhiteStones)
            settings.Setup.push_back({White, p.X, p.Y});
    }
    settings.Rule = game.Rule;
    settings.Black = {KindLocalHuman, 0, 0, nullptr};
    settings.White = {KindLocalHuman, 0, 0, nullptr};
    return settings;
}
