#pragma once

#include "BoardTypes.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class QPainter;

// A colour as the board settings store it: 0xBBGGRR, blue in the high byte.
using TColorRef = std::uint32_t;

// Where Repaint hands the finished picture: the board's paint box on the main window.
// It receives the whole composed picture and the place to copy it to; keeping the image
// beyond the call is allowed, but then the next render has to copy it first (the picture
// is implicitly shared), so a receiver should let it go once shown.
using TBoardCanvas = std::function<void(const QImage& picture, QPoint origin)>;

// The board's surface and stones: the plain silver board with flat stones, or a wood
// board with shaded stones. Both are drawn by the board itself, no pictures needed.
enum class TBoardSurface : std::uint8_t { Plain = 0, Wood = 1 };

// How the board looks. The defaults are the plain silver board with blue lines and drawn
// stones; WoodLook() gives the wood board.
struct TBoardLook {
    double MarginRatio = 0.06; // of Width horizontally and of Height vertically
    // 1: plain BackgroundColor; 2: the picture BackgroundResource of the program's
    // resources (":/RESOURCE/<name>"); 3: the picture file BackgroundFile. Pictures are
    // stretched over the whole area.
    std::uint8_t BackgroundKind = 1;
    TColorRef BackgroundColor = 0xC0C0C0;
    std::string BackgroundResource;
    std::string BackgroundFile;
    // 1: stones are drawn discs; any other value: the stone pictures are stretched.
    std::uint8_t StoneStyle = 1;
    TColorRef BlackColor = 0x000000;
    TColorRef WhiteColor = 0xE0E0E0;
    TColorRef GridColor = 0xFF0000;
    bool ShowLastMove = true;
    TColorRef LastMoveColor = 0x0000FF;
    bool ShowCursor = true;
    TColorRef CursorColor = 0x008000;
    // Wood draws a grained surface under the grid and shaded stones over it, in place of
    // BackgroundKind and StoneStyle.
    TBoardSurface Surface = TBoardSurface::Plain;
    // Letters A-T (no I) along the top and bottom, numbers 1-19 (1 at the bottom) along
    // the sides, in the margin outside the stones.
    bool ShowCoordinates = true;
};

// The wood board: light wood, dark lines and shaded stones.
TBoardLook WoodLook();
// The look stored under a surface's number in the settings; an unknown number is plain.
TBoardLook LookForSurface(int surface);

// The one board of the program: a mirror of what the referee reports, never a position
// derived by rules of its own, and its picture.
//
// Every operation that changes what the board shows ends with Repaint(), which composes
// the whole picture (cached background, then stones, then marks) in a work image and hands
// it to the attached canvas in one piece, so the screen never shows a half-drawn board.
// All pixel arithmetic rounds to the nearest integer with halves to even, and halves
// spacings by truncating division, so the grid is the same on every machine.
class TGameBoard {
public:
    TGameBoard();
    virtual ~TGameBoard() = default;

    // --- the model ---
    int BoardSize() const { return FBoardSize; }
    bool IsOnBoard(TPoint p) const { return ::IsOnBoard(p, FBoardSize); }

    // Cells indexed by board point: row 1 is the bottom line.
    const TBoardCell& Cell(TPoint p) const { return FCells[p.Y - 1][p.X - 1]; }
    TPoint LastMove() const { return FLastMove; }
    TPoint HintPoint() const { return FHintPoint; }
    TBoardCell HintCell() const { return FHintCell; }
    TPoint CursorPoint() const { return FCursorPoint; }
    bool ShowStoneOrder() const { return FShowStoneOrder; }
    // The stones the count of a finished game takes as dead; empty during play.
    const std::vector<TPoint>& DeadStones() const { return FDeadStones; }

    void Clear();
    void SetBoardSize(int size);
    void PlaceStone(TPoint point, TBoardCell cell);
    // Copies only the stones: placing numbers stay in the board's cells.
    void ShowPosition(const TBoardPosition& position);
    void SetLastMove(TPoint point);
    void SetHint(TPoint point, TBoardCell cell);
    // Marks the dead stones of a count (an empty list removes the marks); Clear removes
    // them too.
    void SetDeadStones(std::vector<TPoint> points);
    // Repaints only when the cursor moved and the cursor cross is shown.
    void SetCursor(TPoint point);
    // Always repaints, so a menu toggle shows at once.
    void SetShowStoneOrder(bool show);

    // --- the view ---
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    const TBoardLook& Look() const { return FLook; }
    // Replaces the look and rebuilds the background; does not paint.
    void SetLook(const TBoardLook& look);
    // Pictures for StoneStyle other than 1; empty until set.
    void SetStonePictures(const QImage& black, const QImage& white);

    // Keeps the canvas and the rectangle; the picture takes the rectangle's size and the
    // background is rebuilt for it. Does not paint. An empty canvas detaches.
    // pixelRatio is the canvas's device pixels per pixel (2 on a doubled screen): the
    // picture holds that many more pixels and is drawn at the screen's full resolution,
    // while every size and position of the board stays in the rectangle's pixels.
    void Attach(TBoardCanvas canvas, const QRect& rect, double pixelRatio = 1);
    double PixelRatio() const { return FPixelRatio; }
    // Renders and hands the picture to the attached canvas (if any); held back between
    // BeginUpdate and EndUpdate.
    virtual void Repaint();
    // Many changes in a row (a whole record laid down) paint once, at the last EndUpdate.
    void BeginUpdate() { ++FUpdating; }
    void EndUpdate();
    // Renders; then, if a canvas is given, hands it the picture at origin.
    void PaintTo(const TBoardCanvas& canvas, QPoint origin);
    // Renders; then, if a painter is given, copies the picture through it at origin.
    void PaintTo(QPainter* painter, QPoint origin);
    // The composed picture (Width x Height times the pixel ratio, which it carries as its
    // device pixel ratio; null while the width or height is 0), composed now if the board
    // changed while no canvas showed it.
    const QImage& Picture();

    // Pixel centre of a board point; (-1, -1) for a point off the board or a collapsed
    // picture.
    TPoint PointToPixel(TPoint point) const;
    // The board point nearest to a pixel; always on the board, also far outside it.
    TPoint PixelToPoint(TPoint pixel) const;
    int StoneRadius() const;
    int Margin(bool horizontal) const;
    bool IsStarPoint(TPoint point) const;
    // Sizes of the drawn marks, all derived from StoneRadius.
    int StarPointHalfSize() const;
    int LastMoveHalfSide() const;
    int HintHalfSide() const;
    int CursorArm() const;
    int CursorPenWidth() const;
    // The pixel size of the placing number with that many digits: as large as fits
    // inside a stone. 0 when the stones are too small for any number.
    int NumberPixelSize(int digits) const;
    // The pixel size of the coordinates along the edges; 0 when they are not drawn.
    int CoordinatePixelSize() const;

    // Composes background, stones and marks into the work picture.
    void Render();

protected:
    // The grid depends on the size and the picture's size: redrawn at the first render
    // after Attach, SetBoardSize and SetLook, and copied on every render.
    virtual void RebuildBackground();

private:
    void DrawBackground(QPainter& painter);
    void DrawWood();
    void DrawGrid(QPainter& painter);
    void DrawCoordinates(QPainter& painter);
    void BuildStoneSprites();
    void DrawShadedStone(QPainter& painter, bool black, int r);
    const QImage& NumberLabel(int number, bool onBlack);
    void DrawStone(QPainter& painter, TPoint point, const TBoardCell& cell);
    void DrawLastMoveMark(QPainter& painter);
    bool ShowsNumber(TPoint point) const;
    void DrawHintMark(QPainter& painter);
    void DrawDeadMarks(QPainter& painter);
    void DrawCursor(QPainter& painter);
    void FillSquare(QPainter& painter, TPoint point, int halfSide, TColorRef color);

    std::array<std::array<TBoardCell, MaxBoardSize>, MaxBoardSize> FCells{};
    int FBoardSize = DefaultBoardSize;
    TPoint FLastMove{0, 0};
    TPoint FHintPoint{0, 0};
    TBoardCell FHintCell{};
    std::vector<TPoint> FDeadStones;
    TPoint FCursorPoint{0, 0};
    bool FShowStoneOrder = true;
    int FUpdating = 0;

    int FWidth = 600;
    int FHeight = 600;
    double FPixelRatio = 1;
    bool FBackgroundStale = true;
    bool FSpritesStale = true;
    bool FWorkStale = true; // changed while no canvas showed it
    TBoardLook FLook;
    TBoardCanvas FCanvas;
    QPoint FOrigin;
    QImage FWork;
    QImage FBackground;
    QImage FBlackStone;
    QImage FWhiteStone;
    // The two stones as drawn at the current radius, and the placing numbers as drawn.
    std::array<QImage, 2> FStoneSprites;
    std::unordered_map<int, QImage> FNumberLabels;
    // NumberPixelSize for 1 to 4 digits at the current radius (index 0 unused), -1 until
    // first asked: measuring loads a font.
    mutable std::array<int, 5> FNumberSizes{-1, -1, -1, -1, -1};
    int NumberSizeFor(int number) const;
};

// Rounds to the nearest integer, a half to the even neighbour (2.5 -> 2, 3.5 -> 4).
int RoundHalfEven(double value);
// 0xBBGGRR as stored to the colour Qt paints with.
QColor ColorFromRef(TColorRef color);
