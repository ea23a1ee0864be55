#include "game/GameBoard.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <utility>

// What makes the board readable: outlined stones, numbers that fit their stone, a
// last-move mark beside the number, coordinates along the edges, and the wood look.
namespace {

const QColor Silver(192, 192, 192);
const QColor LightGrey(224, 224, 224);

using TPixelTest = std::function<bool(QColor)>;

// The pixels of a picture that pass a test, as (x, y) pairs.
std::set<std::pair<int, int>> PixelsWhere(const QImage& picture, QRect area,
                                          const TPixelTest& test) {
    std::set<std::pair<int, int>> found;
    area = area.intersected(picture.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(picture.pixelColor(x, y)))
                found.insert({x, y});
    return found;
}

// Yellow, as the numbers on black stones are drawn (also blended into the black).
bool Yellowish(QColor c) {
    return c.red() > 90 && c.green() > 90 && c.blue() < 60;
}

bool Reddish(QColor c) {
    return c.red() > 150 && c.green() < 80 && c.blue() < 80;
}

// Darker than the light grey of a white stone and the silver board, but not black.
bool Outline(QColor c) {
    return c.red() < 170 && c.red() > 40 && c.red() == c.green() && c.green() == c.blue();
}

double Distance(std::pair<int, int> pixel, TPoint centre) {
    return std::hypot(pixel.first + 0.5 - (centre.X + 0.5), pixel.second + 0.5 - (centre.Y + 0.5));
}

TBoardLook WithoutMarks(TBoardLook look = {}) {
    look.ShowLastMove = false;
    look.ShowCursor = false;
    return look;
}

} // namespace

TEST(BoardReadability, WhiteStonesHaveAnOutline) {
    TGameBoard board;
    board.SetLook(WithoutMarks());
    board.SetShowStoneOrder(false);
    board.PlaceStone({10, 10}, {StoneWhite, 2});
    const TPoint c = board.PointToPixel({10, 10});
    const int r = board.StoneRadius();
    const QRect square(c.X - r - 2, c.Y - r - 2, 2 * r + 5, 2 * r + 5);
    const auto rim = PixelsWhere(board.Picture(), square, Outline);
    // A ring all the way round: dark pixels in every direction, only near the edge.
    ASSERT_GT(rim.size(), static_cast<std::size_t>(4 * r));
    for (auto pixel : rim)
        EXPECT_NEAR(Distance(pixel, c), r, 1.6) << pixel.first << "," << pixel.second;
    // (Diagonals: along the axes the grid line meets the rim.)
    for (auto [dx, dy] : {std::pair{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}) {
        bool seen = false;
        for (int k = r - 2; k <= r + 1 && !seen; ++k) {
            const int d = RoundHalfEven(k / std::sqrt(2.0));
            seen = Outline(board.Picture().pixelColor(c.X + dx * d, c.Y + dy * d));
        }
        EXPECT_TRUE(seen) << dx << "," << dy;
    }
    // Inside, the stone keeps its colour.
    EXPECT_EQ(board.Picture().pixelColor(c.X + r / 2, c.Y + r / 2), LightGrey);
}

TEST(BoardReadability, NumbersStayInsideTheirStone) {
    // Board sizes, picture sides and numbers from one digit to three.
    const struct {
        int BoardSize, Side, Number;
    } cases[] = {{19, 600, 7},   {19, 600, 88},  {19, 600, 188}, {19, 400, 256},
                 {19, 900, 300}, {13, 500, 199}, {9, 300, 101}};
    for (const auto& c : cases) {
        TGameBoard board;
        board.Attach({}, QRect(0, 0, c.Side, c.Side));
        board.SetBoardSize(c.BoardSize);
        board.SetLook(WithoutMarks());
        board.PlaceStone({5, 5}, {StoneBlack, static_cast<std::int16_t>(c.Number + 1)});
        board.Render();
        const TPoint centre = board.PointToPixel({5, 5});
        const int r = board.StoneRadius();
        const QRect around(centre.X - 3 * r, centre.Y - 3 * r, 6 * r, 6 * r);
        const auto ink = PixelsWhere(board.Picture(), around, Yellowish);
        EXPECT_GT(ink.size(), 8u) << c.Number << " on " << c.Side;
        for (auto pixel : ink)
            ASSERT_LT(Distance(pixel, centre), r - 0.5)
                << c.Number << " on " << c.Side << " spills at " << pixel.first << ","
                << pixel.second;
    }
    // One digit on the default board keeps the familiar 16-pixel type; more get smaller.
    TGameBoard board;
    EXPECT_EQ(board.NumberPixelSize(1), 16);
    EXPECT_LE(board.NumberPixelSize(2), 16);
    EXPECT_LT(board.NumberPixelSize(3), board.NumberPixelSize(2));
    EXPECT_GT(board.NumberPixelSize(3), 6);
}

TEST(BoardReadability, TheLastMoveMarkLeavesTheNumberReadable) {
    TGameBoard marked, unmarked;
    TBoardLook look = WithoutMarks();
    unmarked.SetLook(look);
    look.ShowLastMove = true;
    marked.SetLook(look);
    for (TGameBoard* board : {&marked, &unmarked})
        board->PlaceStone({10, 10}, {StoneBlack, 189});
    const TPoint c = marked.PointToPixel({10, 10});
    const int r = marked.StoneRadius();
    const QRect square(c.X - r, c.Y - r, 2 * r + 1, 2 * r + 1);
    const auto number = PixelsWhere(unmarked.Picture(), square, Yellowish);
    ASSERT_GT(number.size(), 8u);
    // Every pixel of the number is as it was without the mark, and the mark is there.
    for (auto [x, y] : number)
        EXPECT_EQ(marked.Picture().pixelColor(x, y), unmarked.Picture().pixelColor(x, y))
            << x << "," << y;
    EXPECT_GT(PixelsWhere(marked.Picture(), square, Reddish).size(),
              static_cast<std::size_t>(2 * r));
    EXPECT_FALSE(Reddish(marked.Picture().pixelColor(c.X, c.Y)));

    // Without numbers the mark is the filled square in the middle of the stone.
    marked.SetShowStoneOrder(false);
    EXPECT_TRUE(Reddish(marked.Picture().pixelColor(c.X, c.Y)));
}

TEST(BoardReadability, CoordinatesAlongTheEdges) {
    TGameBoard board;
    board.Render();
    const QImage& picture = board.Picture();
    const int r = board.StoneRadius();
    auto dark = [](QColor c) { return c != Silver; };
    // Letters over and under every column, numbers beside every row, in the margin.
    for (int i = 1; i <= 19; ++i) {
        const TPoint column = board.PointToPixel({i, 1});
        const TPoint row = board.PointToPixel({1, i});
        const int band = board.Margin(false) - r;
        EXPECT_FALSE(PixelsWhere(picture, QRect(column.X - r, 0, 2 * r, band), dark).empty())
            << "top " << i;
        EXPECT_FALSE(
            PixelsWhere(picture, QRect(column.X - r, 600 - band, 2 * r, band), dark).empty())
            << "bottom " << i;
        EXPECT_FALSE(PixelsWhere(picture, QRect(0, row.Y - r / 2, band, r), dark).empty())
            << "left " << i;
        EXPECT_FALSE(PixelsWhere(picture, QRect(600 - band, row.Y - r / 2, band, r), dark).empty())
            << "right " << i;
    }
    // Column 9 is J: its letter differs from H's (column 8) and the I is skipped.
    auto letterAt = [&](int column) {
        const TPoint p = board.PointToPixel({column, 1});
        return picture.copy(p.X - r, 0, 2 * r, board.Margin(false) - r);
    };
    EXPECT_NE(letterAt(8), letterAt(9));
    // The corners hold nothing, and switching the coordinates off leaves the margin plain.
    EXPECT_EQ(picture.pixelColor(5, 5), Silver);
    TBoardLook look;
    look.ShowCoordinates = false;
    board.SetLook(look);
    board.Render();
    EXPECT_TRUE(
        PixelsWhere(board.Picture(), QRect(0, 0, 600, board.Margin(false) - r), [](QColor c) {
            return c != Silver;
        }).empty());
    // A board too small for legible coordinates draws none rather than a smudge.
    TGameBoard tiny;
    tiny.Attach({}, QRect(0, 0, 120, 120));
    EXPECT_EQ(tiny.CoordinatePixelSize(), 0);
}

TEST(BoardReadability, TheWoodLookIsDrawnWithShadedStones) {
    TGameBoard plain, wood;
    plain.SetLook(WithoutMarks());
    wood.SetLook(WithoutMarks(WoodLook()));
    for (TGameBoard* board : {&plain, &wood}) {
        board->SetShowStoneOrder(false);
        board->PlaceStone({4, 4}, {StoneBlack, 2});
        board->PlaceStone({16, 16}, {StoneWhite, 3});
    }
    // The plain board is what it always was.
    EXPECT_EQ(plain.Picture().pixelColor(5, 5), Silver);
    // Wood: warm, and grained (not one flat colour).
    std::set<QRgb> shades;
    for (int x = 0; x < 30; ++x) {
        const QColor c = wood.Picture().pixelColor(x, 5);
        EXPECT_GT(c.red(), c.blue()) << x;
        shades.insert(c.rgb());
    }
    EXPECT_GT(shades.size(), 3u);
    // Shaded stones: lighter towards the upper left, darker towards the lower right.
    const int r = wood.StoneRadius();
    for (TPoint point : {TPoint{4, 4}, TPoint{16, 16}}) {
        const TPoint c = wood.PointToPixel(point);
        const QColor lit = wood.Picture().pixelColor(c.X - r / 3, c.Y - r / 3);
        const QColor shadowed = wood.Picture().pixelColor(c.X + r / 2, c.Y + r / 2);
        EXPECT_GT(lit.lightness(), shadowed.lightness() + 10) << point.X;
    }
    const TPoint black = wood.PointToPixel({4, 4}), white = wood.PointToPixel({16, 16});
    EXPECT_LT(wood.Picture().pixelColor(black.X, black.Y).lightness(), 100);
    EXPECT_GT(wood.Picture().pixelColor(white.X, white.Y).lightness(), 200);
    // Back to plain: the same picture as a board that was never wood.
    wood.SetLook(WithoutMarks());
    wood.Render();
    EXPECT_EQ(wood.Picture(), plain.Picture());
    // The stored numbers: 1 is wood, anything else plain.
    EXPECT_EQ(LookForSurface(1).Surface, TBoardSurface::Wood);
    EXPECT_EQ(LookForSurface(0).Surface, TBoardSurface::Plain);
    EXPECT_EQ(LookForSurface(77).Surface, TBoardSurface::Plain);
}
