/*
 * Checks the geometry of a Go board picture and what is drawn into it: points are turned into
 * pixels and back, and stones, marks, numbers and backgrounds are probed at chosen pixels for
 * exact colours. The board tests set up a TGameBoard through its setters, then read Picture() or a
 * recording canvas that counts paints. SetLook and Attach do not paint by themselves, so Render,
 * Repaint or a setter that draws has to follow before pixels are read. Fixed offsets of a few
 * pixels rest on the default 600-pixel picture, whose sizes are pinned in one of the first tests.
 */
#include "game/GameBoard.h"

#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

#include <set>

namespace {

// A canvas that remembers what it was handed, like the main window's paint box.
struct TRecordingCanvas {
    // Goes up on each call whatever the picture holds, so a test can tell a skipped repaint from
    // one that drew the same thing again.
    int Calls = 0;
    QImage Last;
    QPoint Origin;
    // The returned function holds a pointer to this struct, so the struct must stay alive and in
    // place for as long as the board may paint.
    TBoardCanvas Canvas() {
        return [this](const QImage& picture, QPoint origin) {
            ++Calls;
            // A deep copy, so that Last shares no pixels with the picture the board goes on
            // drawing into.
            Last = picture.copy();
            Origin = origin;
        };
    }
};

// Coordinates are those of the image itself, which match the board's own pixels only at pixel
// ratio 1; the doubled picture is therefore read directly, with its coordinates multiplied by two.
QColor PixelAt(TGameBoard& board, int x, int y) {
    return board.Picture().pixelColor(x, y);
}

QColor PixelAt(TGameBoard& board, TPoint p) {
    return PixelAt(board, p.X, p.Y);
}

// Scans 2r by 2r pixels, from centre - r up to but not including centre + r. The match is exact,
// so a smoothed edge blended with the stone's colour does not count: a number is found only if its
// strokes have at least one pixel of pure colour.
bool SquareHolds(TGameBoard& board, TPoint centre, int r, QColor colour) {
    for (int y = centre.Y - r; y < centre.Y + r; ++y)
        for (int x = centre.X - r; x < centre.X + r; ++x)
            if (board.Picture().pixelColor(x, y) == colour)
                return true;
    return false;
}

// Colours are compared for equality, so a change to the board's default palette has to be repeated
// here.
const QColor Silver(192, 192, 192);
const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);
const QColor Green(0, 128, 0);
const QColor Yellow(255, 255, 0);
const QColor LightGrey(224, 224, 224);

} // namespace

// Ties go to the even neighbour, so 1.5 and 2.5 both give 2, and negative values mirror this. The
// last value lies just under 36 and must not be cut down to 35, as a product of floating-point
// factors can land there.
TEST(BoardView, RoundingIsHalfToEven) {
    for (auto [value, rounded] : {std::pair{0.5, 0},
                                  {1.5, 2},
                                  {2.5, 2},
                                  {6.5, 6},
                                  {4.33, 4},
                                  {4.67, 5},
                                  {-0.5, 0},
                                  {-1.5, -2},
                                  {35.99999999, 36}})
        EXPECT_EQ(RoundHalfEven(value), rounded) << value;
}

// The lowest byte is red, the next green and the third blue, the reverse of the usual RRGGBB:
// 0x00FFFF has full red and green and so is yellow.
TEST(BoardView, ColoursAreStoredBlueHigh) {
    EXPECT_EQ(ColorFromRef(0xFF0000), Blue);
    EXPECT_EQ(ColorFromRef(0x0000FF), Red);
    EXPECT_EQ(ColorFromRef(0x00FFFF), Yellow);
}

TEST(BoardView, DefaultPictureSizes) {
    TGameBoard board;
    EXPECT_EQ(board.Width(), 600);
    EXPECT_EQ(board.Height(), 600);
    EXPECT_EQ(board.Margin(true), 36);
    EXPECT_EQ(board.Margin(false), 36);
    EXPECT_EQ(board.PointToPixel({1, 1}), (TPoint{36, 564}));
    EXPECT_EQ(board.PointToPixel({19, 19}), (TPoint{564, 36}));
    EXPECT_EQ(board.PointToPixel({10, 10}), (TPoint{300, 300}));
    EXPECT_EQ(board.StoneRadius(), 13);
    EXPECT_EQ(board.StarPointHalfSize(), 3);
    EXPECT_EQ(board.LastMoveHalfSide(), 4);
    EXPECT_EQ(board.HintHalfSide(), 6); // 6.5 rounds to the even 6
    EXPECT_EQ(board.CursorArm(), 9);
    EXPECT_EQ(board.CursorPenWidth(), 6);
}

TEST(BoardView, SizesFollowTheAttachedRectangle) {
    TGameBoard board;
    TRecordingCanvas canvas;
    board.Attach(canvas.Canvas(), QRect(10, 20, 400, 300));
    EXPECT_EQ(canvas.Calls, 0); // attaching does not paint
    // Each direction has its own margin, 6 percent of its side: 400 gives 24 and 300 gives 18.
    // Points are relative to the picture, so the rectangle's offset of (10, 20) reaches only the
    // canvas, as the origin.
    EXPECT_EQ(board.Margin(true), 24);
    EXPECT_EQ(board.Margin(false), 18);
    // The smaller side decides the radius: (300 - 2 * 18) / 19 * 0.47 = 6.53.
    EXPECT_EQ(board.StoneRadius(), 7);
    EXPECT_EQ(board.PointToPixel({1, 1}), (TPoint{24, 282}));
    EXPECT_EQ(board.PointToPixel({19, 19}), (TPoint{376, 18}));
    board.Repaint();
    EXPECT_EQ(canvas.Calls, 1);
    EXPECT_EQ(canvas.Origin, QPoint(10, 20));
    EXPECT_EQ(canvas.Last.size(), QSize(400, 300));
}

TEST(BoardView, NoPixelForPointsOffTheBoard) {
    TGameBoard board;
    board.SetBoardSize(9);
    // (10, 10) and (12, 3) would be on a 19-line board; here they show that the limit follows the
    // current size.
    for (TPoint p : {PassPoint, TPoint{0, 0}, TPoint{10, 10}, TPoint{12, 3}, TPoint{1, 20}})
        EXPECT_EQ(board.PointToPixel(p), (TPoint{-1, -1}));
    EXPECT_EQ(board.PointToPixel({9, 9}), (TPoint{564, 36}));
    EXPECT_EQ(board.PointToPixel({5, 5}), (TPoint{300, 300}));
}

TEST(BoardView, PixelToPointStaysOnTheBoard) {
    TGameBoard board;
    for (int size : {9, 13, 19}) {
        // Pixels outside the grid, even outside the picture, are clamped to the nearest edge line,
        // so a mouse position gives a playable point and not an error. The top of the picture is
        // the highest row.
        board.SetBoardSize(size);
        EXPECT_EQ(board.PixelToPoint({0, 0}), (TPoint{1, size}));
        EXPECT_EQ(board.PixelToPoint({10000, 10000}), (TPoint{size, 1}));
        EXPECT_EQ(board.PixelToPoint({-50, 10000}), (TPoint{1, 1}));
        EXPECT_EQ(board.PixelToPoint({10000, -50}), (TPoint{size, size}));
        for (int y = 1; y <= size; ++y)
            for (int x = 1; x <= size; ++x) {
                const TPoint pixel = board.PointToPixel({x, y});
                EXPECT_EQ(board.PixelToPoint(pixel), (TPoint{x, y}));
                // Five pixels is well under half a gap even at 19 lines, where half is about 14,
                // so a slightly inexact click still finds its crossing.
                EXPECT_EQ(board.PixelToPoint({pixel.X + 5, pixel.Y - 5}), (TPoint{x, y}));
            }
    }
}

TEST(BoardView, PixelToPointSwitchesHalfWayBetweenLines) {
    TGameBoard board; // lines 1 and 2 at x 36 and 65, y 564 and 535: half spacing 29 div 2
    EXPECT_EQ(board.PixelToPoint({50, 564}).X, 1);
    EXPECT_EQ(board.PixelToPoint({51, 564}).X, 2);
    EXPECT_EQ(board.PixelToPoint({36, 550}).Y, 1);
    EXPECT_EQ(board.PixelToPoint({36, 549}).Y, 2);
}

TEST(BoardView, StarPointsForEverySize) {
    TGameBoard board;
    struct TCase {
        int Size;
        std::set<int> Lines;
    };
    // Star lines lie 3 from the edge up to size 12 and 4 from size 13 on; odd sizes add the middle
    // line, such as 6 for size 11. Even sizes have no middle line.
    const TCase cases[] = {{9, {3, 5, 7}},   {10, {3, 8}},  {11, {3, 6, 9}},  {12, {3, 10}},
                           {13, {4, 7, 10}}, {14, {4, 11}}, {15, {4, 8, 12}}, {16, {4, 13}},
                           {17, {4, 9, 14}}, {18, {4, 15}}, {19, {4, 10, 16}}};
    for (const TCase& c : cases) {
        board.SetBoardSize(c.Size);
        int stars = 0;
        for (int y = 1; y <= c.Size; ++y)
            for (int x = 1; x <= c.Size; ++x) {
                const bool expected = c.Lines.count(x) && c.Lines.count(y);
                EXPECT_EQ(board.IsStarPoint({x, y}), expected) << c.Size << ": " << x << "," << y;
                stars += board.IsStarPoint({x, y});
            }
        // The stars are the crossings of the listed lines: three lines give 3 * 3 = 9, two give 2
        // * 2 = 4.
        EXPECT_EQ(stars, c.Size % 2 ? 9 : 4) << c.Size;
    }
}

// A width of zero leaves no gap to divide by and no image to draw on, so points give (-1, -1)
// while the setters must still accept stones, hints and cursors.
TEST(BoardView, CollapsedPictureStaysEmpty) {
    TGameBoard board;
    TRecordingCanvas canvas;
    board.Attach(canvas.Canvas(), QRect(0, 0, 0, 600));
    EXPECT_EQ(board.PointToPixel({10, 10}), (TPoint{-1, -1}));
    EXPECT_EQ(board.PointToPixel({1, 1}), (TPoint{-1, -1}));
    EXPECT_TRUE(board.Picture().isNull());
    board.PlaceStone({4, 4}, {StoneBlack, 2});
    board.SetHint({5, 5}, {StoneWhite, 0});
    board.SetCursor(board.PixelToPoint({0, 0}));
    // Even with no width, the pixel conversion has to give a point on the board, or the cursor
    // would be stored outside it.
    EXPECT_TRUE(IsOnBoard(board.CursorPoint(), 19));
    EXPECT_TRUE(canvas.Last.isNull());
    // Growing again brings the picture back.
    board.Attach(canvas.Canvas(), QRect(0, 0, 300, 300));
    // Attaching alone hands nothing to the canvas; the repaint is what delivers the new picture.
    board.Repaint();
    EXPECT_EQ(canvas.Last.size(), QSize(300, 300));
}

TEST(BoardView, EmptyBoardShowsGridAndStars) {
    TGameBoard board;
    board.Render();
    EXPECT_EQ(PixelAt(board, 5, 5), Silver);
    EXPECT_EQ(PixelAt(board, 36, 200), Blue);  // left line
    EXPECT_EQ(PixelAt(board, 200, 564), Blue); // bottom line
    // Lies inside the first cell, between lines at 36 and 65, so no grid line touches it.
    EXPECT_EQ(PixelAt(board, 50, 50), Silver);
    // Star disc at (4, 4): filled around the crossing, not only on the lines.
    const TPoint star = board.PointToPixel({4, 4});
    // One pixel off both lines, so a bare crossing would show the background here, as (5, 5) does
    // below.
    EXPECT_EQ(PixelAt(board, star.X + 1, star.Y + 1), Blue);
    const TPoint plain = board.PointToPixel({5, 5});
    EXPECT_EQ(PixelAt(board, plain.X + 1, plain.Y + 1), Silver);
}

TEST(BoardView, StonesAndMarksAreDrawn) {
    TGameBoard board;
    board.SetShowStoneOrder(false);
    // The second value is the stone's place in the order, and the number drawn is one less. The
    // stone placed last also becomes the last move.
    board.PlaceStone({4, 4}, {StoneWhite, 2});
    board.PlaceStone({16, 16}, {StoneBlack, 3}); // last move
    board.SetHint({10, 4}, {StoneBlack, 0});
    board.SetCursor({4, 16});
    const int r = board.StoneRadius();
    const TPoint white = board.PointToPixel({4, 4});
    EXPECT_EQ(PixelAt(board, white.X + r / 2, white.Y + r / 2), LightGrey);
    const TPoint black = board.PointToPixel({16, 16});
    EXPECT_EQ(PixelAt(board, black), Red); // the last-move mark sits on the stone
    // Six pixels out along both axes is past the mark's half side of 4 but still within the
    // stone's radius of 13.
    EXPECT_EQ(PixelAt(board, black.X + r / 2, black.Y + r / 2), QColor(0, 0, 0));
    EXPECT_EQ(PixelAt(board, black.X + r + 2, black.Y + r + 2), Silver);
    const TPoint hint = board.PointToPixel({10, 4});
    // The hint is a square of half side 6, so 5 pixels out is inside it and 7 is outside. A round
    // stone of radius 13 would still cover the second probe.
    EXPECT_EQ(PixelAt(board, hint.X - 5, hint.Y - 5), QColor(0, 0, 0));
    EXPECT_EQ(PixelAt(board, hint.X - 7, hint.Y - 7), Silver);
    const TPoint cursor = board.PointToPixel({4, 16});
    // The arms reach 9 pixels, so 8 along an axis is green while 8 along both axes lies between
    // the arms. The cursor stands on a star point, but its disc of half size 3 ends well before
    // these probes.
    EXPECT_EQ(PixelAt(board, cursor.X + 8, cursor.Y), Green);
    EXPECT_EQ(PixelAt(board, cursor.X, cursor.Y - 8), Green);
    EXPECT_EQ(PixelAt(board, cursor.X + 8, cursor.Y - 8), Silver);
}

TEST(BoardView, WhiteHintAndHiddenMarks) {
    TGameBoard board;
    TBoardLook look;
    look.ShowLastMove = false;
    look.ShowCursor = false;
    board.SetLook(look);
    board.SetLastMove({3, 3});
    board.SetCursor({5, 5});
    board.SetHint({7, 7}, {StoneWhite, 0});
    // The point is empty and no star, and 2 pixels out is within the mark's half side of 4, so the
    // mark would show here if it were drawn.
    EXPECT_EQ(PixelAt(board, board.PointToPixel({3, 3}).X - 2, board.PointToPixel({3, 3}).Y - 2),
              Silver);
    const TPoint cursor = board.PointToPixel({5, 5});
    EXPECT_EQ(PixelAt(board, cursor.X + 8, cursor.Y), Blue); // the grid line, no cross
    // With a pen 6 wide the cross would cover 3 pixels either side of the line, so silver at 2
    // proves it absent.
    EXPECT_EQ(PixelAt(board, cursor.X + 8, cursor.Y - 2), Silver);
    const TPoint hint = board.PointToPixel({7, 7});
    EXPECT_EQ(PixelAt(board, hint.X - 5, hint.Y - 5), LightGrey);
}

TEST(BoardView, PlacingNumbersFollowTheSwitch) {
    TGameBoard board;
    TRecordingCanvas canvas;
    board.Attach(canvas.Canvas(), QRect(0, 0, 600, 600));
    TBoardLook look;
    look.ShowLastMove = false;
    board.SetLook(look);
    board.PlaceStone({4, 4}, {StoneBlack, 5});
    board.PlaceStone({16, 16}, {StoneWhite, 6});
    board.PlaceStone({10, 10}, {StoneBlack, 0}); // never numbered: no "-1"
    const int r = board.StoneRadius();
    const TPoint black = board.PointToPixel({4, 4}), white = board.PointToPixel({16, 16});
    const TPoint plain = board.PointToPixel({10, 10});
    // Numbers are yellow on black stones and blue on white ones; orders 5 and 6 are drawn as 4 and
    // 5.
    EXPECT_TRUE(SquareHolds(board, black, r, Yellow));
    EXPECT_TRUE(SquareHolds(board, white, r, Blue));
    EXPECT_FALSE(SquareHolds(board, plain, r, Yellow));
    const int calls = canvas.Calls;
    board.SetShowStoneOrder(false);
    EXPECT_EQ(canvas.Calls, calls + 1);
    EXPECT_FALSE(SquareHolds(board, black, r, Yellow));
    board.SetShowStoneOrder(false); // the same value still repaints
    EXPECT_EQ(canvas.Calls, calls + 2);
}

TEST(BoardView, CursorRepaintsOnlyWhenItMovesAndShows) {
    TGameBoard board;
    TRecordingCanvas canvas;
    board.Attach(canvas.Canvas(), QRect(0, 0, 200, 200));
    board.SetCursor({3, 3});
    // The first move paints because the cursor did not start at (3, 3); setting the same point
    // again is dropped.
    EXPECT_EQ(canvas.Calls, 1);
    board.SetCursor({3, 3});
    EXPECT_EQ(canvas.Calls, 1);
    TBoardLook look;
    look.ShowCursor = false;
    board.SetLook(look);
    board.SetCursor({4, 3});
    // A hidden cursor still moves, so switching it on later shows it at the right point, but there
    // is nothing new to paint. The count also shows that SetLook did not paint.
    EXPECT_EQ(board.CursorPoint(), (TPoint{4, 3}));
    EXPECT_EQ(canvas.Calls, 1);
}

TEST(BoardView, PaintToCopiesThroughAPainter) {
    TGameBoard board;
    board.PlaceStone({1, 1}, {StoneBlack, 2});
    QImage target(700, 700, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    board.PaintTo(&painter, QPoint(50, 50));
    // Ends the drawing before the target's pixels are read.
    painter.end();
    EXPECT_EQ(target.pixelColor(10, 10), QColor(Qt::white));
    // Target (55, 55) is the board's own (5, 5), in the plain corner of the margin; (10, 10) lies
    // before the offset and keeps its white.
    EXPECT_EQ(target.pixelColor(55, 55), Silver);
    board.PaintTo(static_cast<QPainter*>(nullptr), QPoint()); // renders only
}

TEST(BoardView, BackgroundPictures) {
    QImage resource(":/RESOURCE/BOARDBACKGROUND");
    // Stops the test at once if the resource is not built in, since the board would then fall back
    // to its plain colour and the checks below would mislead.
    ASSERT_EQ(resource.size(), QSize(280, 280));

    TGameBoard board;
    TBoardLook look;
    // Kind 2 takes a built-in picture by its bare name, without the resource path, and kind 3
    // takes a file.
    look.BackgroundKind = 2;
    look.BackgroundResource = "BOARDBACKGROUND";
    board.SetLook(look);
    board.Render();
    const QColor wood = PixelAt(board, 5, 5);
    EXPECT_NE(wood, Silver);
    EXPECT_GT(wood.red(), wood.blue());       // a warm wood colour
    EXPECT_EQ(PixelAt(board, 36, 200), Blue); // the grid is drawn over it

    // A picture that cannot be loaded leaves the plain colour.
    look.BackgroundKind = 3;
    look.BackgroundFile = "/nonexistent/board.png";
    board.SetLook(look);
    board.Render();
    EXPECT_EQ(PixelAt(board, 5, 5), Silver);
    look.BackgroundKind = 2;
    look.BackgroundResource = "NOSUCHPICTURE";
    board.SetLook(look);
    board.Render();
    EXPECT_EQ(PixelAt(board, 5, 5), Silver);
}

TEST(BoardView, StonePicturesAreStretched) {
    TGameBoard board;
    TBoardLook look;
    look.StoneStyle = 2;
    look.ShowLastMove = false;
    board.SetLook(look);
    QImage blackPicture(8, 8, QImage::Format_RGB32), whitePicture(8, 8, QImage::Format_RGB32);
    blackPicture.fill(QColor(10, 20, 30));
    whitePicture.fill(QColor(200, 210, 220));
    board.SetStonePictures(blackPicture, whitePicture);
    board.SetShowStoneOrder(false);
    board.PlaceStone({5, 5}, {StoneBlack, 2});
    board.PlaceStone({6, 6}, {StoneWhite, 3});
    const TPoint b = board.PointToPixel({5, 5}), w = board.PointToPixel({6, 6});
    const int r = board.StoneRadius();
    // The picture fills the whole square of 2r by 2r pixels, from -r to r - 1. Its corners are
    // about 18 pixels from the centre, where a drawn round stone of radius 13 would not reach.
    // Stones a gap apart do not overlap, as 26 is less than 29.
    EXPECT_EQ(PixelAt(board, b.X - r, b.Y - r), QColor(10, 20, 30)); // square corner
    EXPECT_EQ(PixelAt(board, w.X + r - 1, w.Y + r - 1), QColor(200, 210, 220));
}

namespace {

// Sum of squared differences between horizontal neighbours: sharp edges score high,
// the same edges smeared over more pixels score lower.
double EdgeEnergy(const QImage& picture) {
    // One grey byte per pixel, so that a difference of neighbours is a single number.
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    double energy = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 1; x < grey.width(); ++x) {
            // Squaring favours sharp edges: a jump of 200 in one step adds 40000, the same jump
            // spread over two steps of 100 only 20000.
            const double d = line[x] - line[x - 1];
            energy += d * d;
        }
    }
    return energy;
}

void SetUpGame(TGameBoard& board, double ratio) {
    // The empty canvas means nothing is handed out, so the tests read Picture() after the explicit
    // Render.
    board.Attach({}, QRect(0, 0, 300, 300), ratio);
    board.PlaceStone({4, 4}, {StoneWhite, 2});
    board.PlaceStone({16, 16}, {StoneBlack, 13});
    board.SetCursor({10, 10});
    board.Render();
}

} // namespace

TEST(BoardView, ADoubledPixelRatioDrawsEveryDevicePixel) {
    TGameBoard single, doubled;
    SetUpGame(single, 1);
    SetUpGame(doubled, 2);
    EXPECT_EQ(single.Picture().size(), QSize(300, 300));
    // The picture holds 300 * 2 = 600 device pixels a side and carries its ratio, so Qt still
    // draws it 300 wide.
    EXPECT_EQ(doubled.Picture().size(), QSize(600, 600));
    EXPECT_EQ(doubled.Picture().devicePixelRatio(), 2);
    EXPECT_EQ(doubled.PixelRatio(), 2);

    // Sizes and places stay in the board's own pixels: the mouse and the marks agree.
    EXPECT_EQ(doubled.Width(), 300);
    EXPECT_EQ(doubled.StoneRadius(), single.StoneRadius());
    for (TPoint point : {TPoint{1, 1}, TPoint{4, 4}, TPoint{19, 19}}) {
        EXPECT_EQ(doubled.PointToPixel(point), single.PointToPixel(point));
        EXPECT_EQ(doubled.PixelToPoint(doubled.PointToPixel(point)), point);
    }
    // Not the small picture scaled up: its edges are as sharp as the screen allows.
    const QImage blurred =
        single.Picture().scaled(600, 600, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Both pictures have 600 by 600 pixels, so their sums compare directly; the factor 1.3 demands
    // a clear gain rather than a rounding difference.
    EXPECT_GT(EdgeEnergy(doubled.Picture()), 1.3 * EdgeEnergy(blurred));

    // The same picture: stones, background and cursor where they were, at twice the
    // pixels (without the numbers, whose glyphs differ in detail).
    single.SetShowStoneOrder(false);
    doubled.SetShowStoneOrder(false);
    const int r = single.StoneRadius();
    const TPoint white = single.PointToPixel({4, 4});
    const TPoint black = single.PointToPixel({16, 16});
    const TPoint cursor = single.PointToPixel({10, 10});
    // One probe each for the white stone, the black stone, the background beside it and an arm of
    // the cursor.
    const QPoint probes[] = {{white.X + r / 2, white.Y + r / 2},
                             {black.X + r / 2, black.Y - r / 2},
                             {black.X + r + 3, black.Y + r + 3},
                             {cursor.X + 3, cursor.Y}};
    for (QPoint p : probes)
        EXPECT_EQ(doubled.Picture().pixelColor(2 * p.x(), 2 * p.y()),
                  single.Picture().pixelColor(p))
            << p.x() << "," << p.y();

    // Back at ratio 1 the picture and its placing numbers are drawn small again.
    doubled.Attach({}, QRect(0, 0, 300, 300), 1);
    doubled.Render();
    EXPECT_EQ(doubled.Picture().size(), QSize(300, 300));
    // Compares every pixel, so a size or stone picture kept from ratio 2 would show; stones and
    // cursor survive the new Attach.
    EXPECT_EQ(doubled.Picture(), single.Picture());
}

// The dead stones of a count are crossed out in the other stone's colour; points off the
// board are left out, and clearing the board takes the marks away.
TEST(BoardView, DeadStonesAreCrossedOut) {
    TGameBoard board;
    board.SetShowStoneOrder(false);
    board.PlaceStone({4, 4}, {StoneWhite, 1});
    board.PlaceStone({10, 10}, {StoneBlack, 2});
    // A point off the board removes the last-move mark, which the second stone would otherwise
    // carry under its cross.
    board.SetLastMove({0, 0});
    const int d = board.StoneRadius() / 2;
    const TPoint white = board.PointToPixel({4, 4});
    const TPoint black = board.PointToPixel({10, 10});
    // With radius 13, d is 6, so the probes sit 5 pixels out on the diagonals. This first one
    // shows the bare stone, so the later black can only come from the cross.
    EXPECT_EQ(PixelAt(board, white.X + d - 1, white.Y + d - 1), LightGrey);
    board.SetDeadStones({{4, 4}, {10, 10}, {20, 4}});
    EXPECT_EQ(board.DeadStones(), (std::vector<TPoint>{{4, 4}, {10, 10}}));
    // Two probes on different diagonals show that both strokes are drawn, not just one.
    EXPECT_EQ(PixelAt(board, white.X + d - 1, white.Y + d - 1), QColor(0, 0, 0));
    EXPECT_EQ(PixelAt(board, white.X - d + 1, white.Y + d - 1), QColor(0, 0, 0));
    EXPECT_EQ(PixelAt(board, black.X + d - 1, black.Y - d + 1), LightGrey);
    board.Clear();
    EXPECT_TRUE(board.DeadStones().empty());
}
