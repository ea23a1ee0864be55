#include "GameBoard.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstring>

int RoundHalfEven(double value) {
    const double below = std::floor(value);
    const double rest = value - below;
    double result = below;
    if (rest > 0.5)
        result = below + 1;
    else if (rest == 0.5)
        result = std::fmod(below, 2.0) == 0 ? below : below + 1;
    return static_cast<int>(result);
}

QColor ColorFromRef(TColorRef color) {
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

namespace {

constexpr TColorRef HighlightColor = 0xFFFFFF;
constexpr TColorRef NumberOnBlack = 0x00FFFF; // yellow
constexpr TColorRef NumberOnWhite = 0xFF0000; // blue
// On shaded stones plain white and black read best.
constexpr TColorRef WoodNumberOnBlack = 0xFFFFFF;
constexpr TColorRef WoodNumberOnWhite = 0x000000;

// Placing numbers are 12 point bold at the design's 96 dots per inch (16 pixels) on the
// default board; a pixel size keeps them the same on every screen and on the offscreen
// platform. Longer numbers and smaller stones get smaller type, so that a number stays
// inside its stone.
constexpr int LargestNumberPixels = 16;
constexpr double NumberWidthOfRadius = 1.6;  // the text's width, at most
constexpr double NumberHeightOfRadius = 1.5; // the font's ascent plus descent, at most
constexpr int SmallestTextPixels = 5;

const char ColumnLetters[] = "ABCDEFGHJKLMNOPQRST"; // no I, as Go boards are lettered

// A picture of width x height board pixels at a pixel ratio, in device pixels.
QSize DeviceSize(int width, int height, double ratio) {
    return {static_cast<int>(std::ceil(width * ratio)),
            static_cast<int>(std::ceil(height * ratio))};
}

QFont BoardFont(int pixelSize, bool bold) {
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(pixelSize, 1));
    font.setBold(bold);
    return font;
}

// A deterministic wood grain: rings along the board's height, gently waving, with fine
// streaks across them. value in 0..1, 1 the lightest.
double Grain(double x, double y) {
    const double wave = 9 * std::sin(y * 0.013) + 4 * std::sin(y * 0.041 + 1.3);
    const double rings = 0.5 + 0.5 * std::sin((x + wave) * 0.09 + 2.5 * std::sin(x * 0.007));
    const double streaks = 0.5 + 0.5 * std::sin(x * 0.83 + std::sin(y * 0.05) * 3);
    return 0.75 * rings + 0.25 * streaks;
}

} // namespace

TBoardLook WoodLook() {
    TBoardLook look;
    look.Surface = TBoardSurface::Wood;
    look.BackgroundColor = 0x62B4DC; // (220, 180, 98)
    look.GridColor = 0x1A2A3A;       // dark brown
    look.BlackColor = 0x141414;
    look.WhiteColor = 0xF4F4F4;
    look.LastMoveColor = 0x0000E0;
    return look;
}

TBoardLook LookForSurface(int surface) {
    return surface == static_cast<int>(TBoardSurface::Wood) ? WoodLook() : TBoardLook{};
}

TGameBoard::TGameBoard() = default;

// --- the model ---

void TGameBoard::Clear() {
    for (auto& row : FCells)
        row.fill(TBoardCell{});
    FLastMove.X = -1;
    FHintPoint = {-1, -1}; // a hint belongs to the position it was asked for
    FDeadStones.clear();
    Repaint();
}

void TGameBoard::SetBoardSize(int size) {
    FBoardSize = std::clamp(size, MinBoardSize, MaxBoardSize);
    Clear();
    FBackgroundStale = true;
    Repaint();
}

void TGameBoard::PlaceStone(TPoint point, TBoardCell cell) {
    if (!IsOnBoard(point))
        return;
    FHintPoint = {-1, -1};
    FCells[point.Y - 1][point.X - 1] = cell;
    FLastMove = point;
    Repaint();
}

void TGameBoard::ShowPosition(const TBoardPosition& position) {
    for (int y = 1; y <= FBoardSize; ++y)
        for (int x = 1; x <= FBoardSize; ++x)
            FCells[y - 1][x - 1].Stone = position.At(FBoardSize - y + 1, x).Stone;
    Repaint();
}

void TGameBoard::SetLastMove(TPoint point) {
    if (point == FLastMove)
        return;
    FLastMove = point;
    Repaint();
}

void TGameBoard::SetDeadStones(std::vector<TPoint> points) {
    std::erase_if(points, [this](TPoint p) { return !IsOnBoard(p); });
    if (points == FDeadStones)
        return;
    FDeadStones = std::move(points);
    Repaint();
}

void TGameBoard::SetHint(TPoint point, TBoardCell cell) {
    if (!IsOnBoard(point))
        return;
    FHintPoint = point;
    FHintCell = cell;
    Repaint();
}

void TGameBoard::SetCursor(TPoint point) {
    if (point == FCursorPoint)
        return;
    FCursorPoint = point;
    if (FLook.ShowCursor)
        Repaint();
}

void TGameBoard::SetShowStoneOrder(bool show) {
    FShowStoneOrder = show;
    Repaint();
}

// --- the view ---

void TGameBoard::SetLook(const TBoardLook& look) {
    FLook = look;
    FBackgroundStale = true;
}

void TGameBoard::SetStonePictures(const QImage& black, const QImage& white) {
    FBlackStone = black;
    FWhiteStone = white;
    FSpritesStale = true;
}

void TGameBoard::Attach(TBoardCanvas canvas, const QRect& rect, double pixelRatio) {
    FCanvas = std::move(canvas);
    FOrigin = rect.topLeft();
    FWidth = std::max(0, rect.width());
    FHeight = std::max(0, rect.height());
    const double ratio = pixelRatio > 0 ? pixelRatio : 1;
    if (ratio != FPixelRatio)
        FNumberLabels.clear(); // drawn at the old ratio
    FPixelRatio = ratio;
    FBackgroundStale = true;
}

void TGameBoard::Repaint() {
    if (FUpdating > 0)
        return;
    // Without a canvas nobody sees the picture yet: it is drawn when asked for.
    if (!FCanvas) {
        FWorkStale = true;
        return;
    }
    PaintTo(FCanvas, FOrigin);
}

const QImage& TGameBoard::Picture() {
    if (FWorkStale)
        Render();
    return FWork;
}

void TGameBoard::EndUpdate() {
    if (FUpdating > 0 && --FUpdating == 0)
        Repaint();
}

void TGameBoard::PaintTo(const TBoardCanvas& canvas, QPoint origin) {
    Render();
    if (canvas)
        canvas(FWork, origin);
}

void TGameBoard::PaintTo(QPainter* painter, QPoint origin) {
    Render();
    if (painter && !FWork.isNull())
        painter->drawImage(origin, FWork);
}

int TGameBoard::Margin(bool horizontal) const {
    return RoundHalfEven((horizontal ? FWidth : FHeight) * FLook.MarginRatio);
}

int TGameBoard::StoneRadius() const {
    const int m = Margin(FHeight > FWidth);
    return RoundHalfEven(static_cast<double>(std::min(FWidth, FHeight) - 2 * m) / FBoardSize *
                         0.47);
}

TPoint TGameBoard::PointToPixel(TPoint point) const {
    if (!IsOnBoard(point))
        return {-1, -1};
    const int mx = Margin(true);
    if (FWidth - 2 * mx <= 0)
        return {-1, -1};
    const int my = Margin(false);
    if (FHeight - 2 * my <= 0)
        return {-1, -1};
    // Integer products divided as reals: an exact half stays exact and rounds to even.
    const double lines = FBoardSize - 1;
    const int x = mx + RoundHalfEven(static_cast<double>(FWidth - 2 * mx) * (point.X - 1) / lines);
    const int y =
        FHeight - my - RoundHalfEven(static_cast<double>(FHeight - 2 * my) * (point.Y - 1) / lines);
    return {x, y};
}

TPoint TGameBoard::PixelToPoint(TPoint pixel) const {
    TPoint result{1, 1};
    const int hx = (PointToPixel({2, 1}).X - PointToPixel({1, 1}).X) / 2;
    for (int i = 1; i <= FBoardSize; ++i) {
        if (pixel.X < PointToPixel({i, 1}).X - hx)
            break;
        result.X = i;
    }
    const int hy = (PointToPixel({1, 1}).Y - PointToPixel({1, 2}).Y) / 2;
    for (int j = 1; j <= FBoardSize; ++j) {
        if (pixel.Y > PointToPixel({1, j}).Y + hy)
            break;
        result.Y = j;
    }
    return result;
}

bool TGameBoard::IsStarPoint(TPoint point) const {
    if (FBoardSize < 9)
        return false;
    const int k = FBoardSize < 13 ? 3 : 4;
    const bool hasCentre = FBoardSize % 2 == 1;
    const int centre = (FBoardSize + 1) / 2;
    auto onStarLine = [&](int v) {
        return v == k || v == FBoardSize - k + 1 || (hasCentre && v == centre);
    };
    return onStarLine(point.X) && onStarLine(point.Y);
}

int TGameBoard::StarPointHalfSize() const {
    const int e = RoundHalfEven(StoneRadius() / 4.0);
    return e < 2 ? 1 : e;
}

int TGameBoard::LastMoveHalfSide() const {
    return RoundHalfEven(StoneRadius() / 3.0);
}

int TGameBoard::HintHalfSide() const {
    return RoundHalfEven(StoneRadius() / 2.0);
}

int TGameBoard::CursorArm() const {
    return RoundHalfEven(2.0 * StoneRadius() / 3.0);
}

int TGameBoard::CursorPenWidth() const {
    return RoundHalfEven(2.0 * CursorArm() / 3.0);
}

void TGameBoard::RebuildBackground() {
    FBackgroundStale = false;
    if (FWidth < 1 || FHeight < 1) {
        FBackground = QImage();
        FWork = QImage();
        return;
    }
    // Painters on these pictures work in board pixels; the pictures hold device pixels.
    const QSize device = DeviceSize(FWidth, FHeight, FPixelRatio);
    if (FBackground.size() != device || FBackground.devicePixelRatio() != FPixelRatio) {
        FBackground = QImage(device, QImage::Format_RGB32);
        FBackground.setDevicePixelRatio(FPixelRatio);
    }
    if (FWork.size() != device || FWork.devicePixelRatio() != FPixelRatio) {
        FWork = QImage(device, QImage::Format_RGB32);
        FWork.setDevicePixelRatio(FPixelRatio);
    }
    if (FLook.Surface == TBoardSurface::Wood)
        DrawWood();
    QPainter painter(&FBackground);
    if (FLook.Surface != TBoardSurface::Wood)
        DrawBackground(painter);
    DrawGrid(painter);
    if (FLook.ShowCoordinates)
        DrawCoordinates(painter);
    BuildStoneSprites();
}

void TGameBoard::DrawWood() {
    // Pixel by pixel in device pixels, so a doubled screen gets the grain at its full
    // resolution; the grain's scale stays in board pixels.
    const QColor base = ColorFromRef(FLook.BackgroundColor);
    for (int y = 0; y < FBackground.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(FBackground.scanLine(y));
        for (int x = 0; x < FBackground.width(); ++x) {
            const double shade = 0.86 + 0.16 * Grain(x / FPixelRatio, y / FPixelRatio);
            line[x] = qRgb(std::min(255, static_cast<int>(base.red() * shade)),
                           std::min(255, static_cast<int>(base.green() * shade)),
                           std::min(255, static_cast<int>(base.blue() * shade)));
        }
    }
}

int TGameBoard::CoordinatePixelSize() const {
    // In the band between the picture's edge and the stones of the outer lines; at least
    // 9 pixels to be legible, where a stone on the edge may then cover a sliver of it.
    const int band = std::min(Margin(true), Margin(false)) - StoneRadius();
    const int size = std::min(std::max(RoundHalfEven(0.8 * band), 9), StoneRadius());
    return size < 7 ? 0 : size;
}

void TGameBoard::DrawCoordinates(QPainter& painter) {
    const int size = CoordinatePixelSize();
    if (size == 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(BoardFont(size, false));
    painter.setPen(ColorFromRef(FLook.GridColor));
    const int r = StoneRadius();
    // Centred in the band outside the stones, and never half outside the picture.
    const QFontMetrics metrics(painter.font());
    const int across = std::max((Margin(false) - r) / 2, metrics.height() / 2);
    const int along =
        std::max((Margin(true) - r) / 2,
                 (metrics.horizontalAdvance(QString::number(FBoardSize)) + 1) / 2 + 1);
    const int box = 2 * std::max(r, size);
    for (int i = 1; i <= FBoardSize; ++i) {
        const QString letter{QChar(ColumnLetters[i - 1])};
        const TPoint column = PointToPixel({i, 1});
        for (int y : {across, FHeight - across})
            painter.drawText(QRect(column.X - box / 2, y - box / 2, box, box), Qt::AlignCenter,
                             letter);
        const QString number = QString::number(i);
        const TPoint row = PointToPixel({1, i});
        for (int x : {along, FWidth - along})
            painter.drawText(QRect(x - box / 2, row.Y - box / 2, box, box), Qt::AlignCenter,
                             number);
    }
    painter.restore();
}

void TGameBoard::DrawBackground(QPainter& painter) {
    const QRect area(0, 0, FWidth, FHeight);
    // A picture that cannot be loaded leaves the plain colour rather than stopping a
    // resize or a new game with an error.
    painter.fillRect(area, ColorFromRef(FLook.BackgroundColor));
    QImage picture;
    if (FLook.BackgroundKind == 2)
        picture.load(QString::fromStdString(":/RESOURCE/" + FLook.BackgroundResource));
    else if (FLook.BackgroundKind == 3)
        picture.load(QString::fromStdString(FLook.BackgroundFile));
    if (!picture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(area, picture);
    }
}

void TGameBoard::DrawGrid(QPainter& painter) {
    const QColor grid = ColorFromRef(FLook.GridColor);
    painter.setPen(QPen(grid, 1));
    painter.setBrush(grid);
    for (int i = 1; i <= FBoardSize; ++i) {
        const TPoint a = PointToPixel({i, 1}), b = PointToPixel({i, FBoardSize});
        painter.drawLine(a.X, a.Y, b.X, b.Y);
        const TPoint c = PointToPixel({1, i}), d = PointToPixel({FBoardSize, i});
        painter.drawLine(c.X, c.Y, d.X, d.Y);
    }
    // Star discs, like the stones, are shifted half a pixel to sit centred on the lines.
    const int e = StarPointHalfSize();
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int y = 1; y <= FBoardSize; ++y)
        for (int x = 1; x <= FBoardSize; ++x)
            if (IsStarPoint({x, y})) {
                const TPoint p = PointToPixel({x, y});
                painter.drawEllipse(QRectF(p.X - e, p.Y - e, 2 * e, 2 * e).translated(0.5, 0.5));
            }
}

void TGameBoard::Render() {
    // The pictures are drawn when they are first needed, not at every change of size or
    // look: a window that is laid out several times before it shows draws them once.
    FWorkStale = false;
    if (FBackgroundStale)
        RebuildBackground();
    else if (FSpritesStale)
        BuildStoneSprites();
    if (FWork.isNull() || FBackground.isNull())
        return;
    // A plain byte copy: both images have the same size and format. bits() detaches the
    // work picture first if a canvas still holds the previous one.
    std::memcpy(FWork.bits(), FBackground.constBits(), FBackground.sizeInBytes());
    QPainter painter(&FWork);
    for (int y = 1; y <= FBoardSize; ++y)
        for (int x = 1; x <= FBoardSize; ++x)
            DrawStone(painter, {x, y}, FCells[y - 1][x - 1]);
    DrawDeadMarks(painter);
    DrawLastMoveMark(painter);
    DrawHintMark(painter);
    DrawCursor(painter);
}

void TGameBoard::BuildStoneSprites() {
    FSpritesStale = false;
    FNumberLabels.clear(); // sized for the old stones
    FNumberSizes.fill(-1); // measured when a number of that length is first drawn
    const int r = StoneRadius();
    for (int i = 0; i < 2; ++i) {
        const bool black = i == 0;
        // One pixel more than the square: the disc is shifted half a pixel to sit centred
        // on the one-pixel grid lines.
        QImage sprite(DeviceSize(2 * r + 1, 2 * r + 1, FPixelRatio),
                      QImage::Format_ARGB32_Premultiplied);
        sprite.setDevicePixelRatio(FPixelRatio);
        sprite.fill(Qt::transparent);
        if (r > 0) {
            QPainter painter(&sprite);
            if (FLook.Surface == TBoardSurface::Wood) {
                DrawShadedStone(painter, black, r);
            } else if (FLook.StoneStyle == 1) {
                painter.setRenderHint(QPainter::Antialiasing);
                const QColor colour = ColorFromRef(black ? FLook.BlackColor : FLook.WhiteColor);
                // A darker rim inside the disc: a light stone stays readable on a light
                // board.
                painter.setPen(QPen(colour.darker(250), 1));
                painter.setBrush(colour);
                painter.drawEllipse(QRectF(1, 1, 2 * r - 1, 2 * r - 1));
                painter.setPen(QPen(ColorFromRef(HighlightColor), 2));
                painter.drawLine(QPointF(RoundHalfEven(0.6 * r), RoundHalfEven(0.8 * r)),
                                 QPointF(RoundHalfEven(0.9 * r), RoundHalfEven(0.6 * r)));
            } else {
                const QImage& picture = black ? FBlackStone : FWhiteStone;
                if (!picture.isNull()) {
                    painter.setRenderHint(QPainter::SmoothPixmapTransform);
                    painter.drawImage(QRect(0, 0, 2 * r, 2 * r), picture);
                }
            }
        }
        FStoneSprites[i] = sprite;
    }
}

void TGameBoard::DrawShadedStone(QPainter& painter, bool black, int r) {
    painter.setRenderHint(QPainter::Antialiasing);
    // Lit from the upper left: the highlight's centre sits there, the far rim is darkest.
    const QPointF centre(0.5 + r, 0.5 + r);
    const QPointF light(0.5 + 0.65 * r, 0.5 + 0.6 * r);
    QRadialGradient shade(centre, r, light);
    if (black) {
        shade.setColorAt(0, QColor(120, 120, 120));
        shade.setColorAt(0.35, QColor(45, 45, 45));
        shade.setColorAt(1, ColorFromRef(FLook.BlackColor));
    } else {
        shade.setColorAt(0, QColor(255, 255, 255));
        shade.setColorAt(0.6, ColorFromRef(FLook.WhiteColor));
        shade.setColorAt(1, QColor(190, 190, 185));
    }
    painter.setPen(QPen(black ? QColor(0, 0, 0) : QColor(120, 120, 115), 1));
    painter.setBrush(shade);
    painter.drawEllipse(QRectF(1, 1, 2 * r - 1, 2 * r - 1));
}

int TGameBoard::NumberPixelSize(int digits) const {
    const int r = StoneRadius();
    const QString widest(std::max(digits, 1), QChar('8'));
    const double width = NumberWidthOfRadius * r;
    const double height = NumberHeightOfRadius * r;
    const int largest =
        std::min(RoundHalfEven(1.2 * r), LargestNumberPixels * std::max(r, 13) / 13);
    if (largest < SmallestTextPixels)
        return 0;
    const QFontMetrics top(BoardFont(largest, true));
    const int topWidth = top.horizontalAdvance(widest);
    const int topHeight = top.ascent() + top.descent();
    if (topWidth <= width && topHeight <= height)
        return largest;
    // Text grows about in proportion to its pixel size, so the search starts just above
    // the size the largest one predicts instead of trying every size downwards: each size
    // measured is a font loaded.
    const double scale = std::min(width / std::max(topWidth, 1), height / std::max(topHeight, 1));
    for (int size = std::min(largest - 1, static_cast<int>(largest * scale) + 1);
         size >= SmallestTextPixels; --size) {
        const QFontMetrics metrics(BoardFont(size, true));
        if (metrics.horizontalAdvance(widest) <= width &&
            metrics.ascent() + metrics.descent() <= height)
            return size;
    }
    return 0;
}

int TGameBoard::NumberSizeFor(int number) const {
    int digits = 1;
    for (int n = number; n >= 10 && digits + 1 < static_cast<int>(FNumberSizes.size()); n /= 10)
        ++digits;
    if (FNumberSizes[digits] < 0)
        FNumberSizes[digits] = NumberPixelSize(digits);
    return FNumberSizes[digits];
}

const QImage& TGameBoard::NumberLabel(int number, bool onBlack) {
    // Labels are drawn once and blitted afterwards: text layout is the dearest part of a
    // full board. The font never changes, so only the count of labels needs a bound.
    constexpr std::size_t MaxLabels = 4096;
    const int key = number * 2 + (onBlack ? 1 : 0);
    auto found = FNumberLabels.find(key);
    if (found != FNumberLabels.end())
        return found->second;
    if (FNumberLabels.size() >= MaxLabels)
        FNumberLabels.clear();
    const QString text = QString::number(number);
    const QFont font = BoardFont(NumberSizeFor(number), true);
    const QFontMetrics metrics(font);
    QImage label(DeviceSize(std::max(1, metrics.horizontalAdvance(text)),
                            std::max(1, metrics.height()), FPixelRatio),
                 QImage::Format_ARGB32_Premultiplied);
    label.setDevicePixelRatio(FPixelRatio);
    label.fill(Qt::transparent);
    QPainter painter(&label);
    painter.setFont(font);
    const bool wood = FLook.Surface == TBoardSurface::Wood;
    painter.setPen(ColorFromRef(onBlack ? (wood ? WoodNumberOnBlack : NumberOnBlack)
                                        : (wood ? WoodNumberOnWhite : NumberOnWhite)));
    painter.drawText(QPoint(0, metrics.ascent()), text);
    painter.end();
    return FNumberLabels.emplace(key, label).first->second;
}

void TGameBoard::DrawStone(QPainter& painter, TPoint point, const TBoardCell& cell) {
    if (!IsOnBoard(point) || cell.Stone == StoneEmpty)
        return;
    const TPoint p = PointToPixel(point);
    if (p.X < 0)
        return;
    const int r = StoneRadius();
    const QRect square(p.X - r, p.Y - r, 2 * r, 2 * r);
    const bool black = cell.Stone == StoneBlack;
    painter.drawImage(square.topLeft(), FStoneSprites[black ? 0 : 1]);
    // A stone that arrived only through a referee position (a handicap stone) never got a
    // placing number; it shows none rather than a meaningless "-1".
    if (!FShowStoneOrder || cell.Order <= 0 || NumberSizeFor(cell.Order - 1) == 0)
        return;
    const QImage& label = NumberLabel(cell.Order - 1, black);
    const QSize size = label.deviceIndependentSize().toSize();
    const int left = square.left() + (square.width() - size.width()) / 2;
    const int top = square.top() + (square.height() - size.height()) / 2;
    painter.drawImage(QPoint(left, top), label);
}

void TGameBoard::FillSquare(QPainter& painter, TPoint point, int halfSide, TColorRef color) {
    const TPoint p = PointToPixel(point);
    if (p.X <= 0 || p.Y <= 0)
        return;
    painter.fillRect(QRect(p.X - halfSide, p.Y - halfSide, 2 * halfSide, 2 * halfSide),
                     ColorFromRef(color));
}

bool TGameBoard::ShowsNumber(TPoint point) const {
    return FShowStoneOrder && IsOnBoard(point) && Cell(point).Stone != StoneEmpty &&
           Cell(point).Order > 0 && NumberSizeFor(Cell(point).Order - 1) > 0;
}

void TGameBoard::DrawLastMoveMark(QPainter& painter) {
    if (!FLook.ShowLastMove)
        return;
    if (!ShowsNumber(FLastMove)) {
        FillSquare(painter, FLastMove, LastMoveHalfSide(), FLook.LastMoveColor);
        return;
    }
    // A numbered stone keeps its number readable: the mark is a ring along its rim.
    const TPoint p = PointToPixel(FLastMove);
    if (p.X <= 0 || p.Y <= 0)
        return;
    const int r = StoneRadius();
    const double width = std::max(2.0, r / 6.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ColorFromRef(FLook.LastMoveColor), width));
    painter.setBrush(Qt::NoBrush);
    const double ring = r - width / 2;
    painter.drawEllipse(QPointF(p.X + 0.5, p.Y + 0.5), ring, ring);
    painter.restore();
}

void TGameBoard::DrawHintMark(QPainter& painter) {
    FillSquare(painter, FHintPoint, HintHalfSide(),
               FHintCell.Stone == StoneBlack ? FLook.BlackColor : FLook.WhiteColor);
}

// A dead stone is crossed out in the other stone's colour, so the mark shows on either.
void TGameBoard::DrawDeadMarks(QPainter& painter) {
    const int d = std::max(StoneRadius() / 2, 1);
    for (const TPoint point : FDeadStones) {
        const TPoint p = PointToPixel(point);
        if (p.X <= 0 || p.Y <= 0)
            continue;
        const bool onBlack = Cell(point).Stone == StoneBlack;
        QPen pen(ColorFromRef(onBlack ? FLook.WhiteColor : FLook.BlackColor), CursorPenWidth());
        painter.setPen(pen);
        painter.drawLine(p.X - d, p.Y - d, p.X + d, p.Y + d);
        painter.drawLine(p.X - d, p.Y + d, p.X + d, p.Y - d);
    }
}

void TGameBoard::DrawCursor(QPainter& painter) {
    if (!FLook.ShowCursor)
        return;
    const TPoint p = PointToPixel(FCursorPoint);
    if (p.X <= 0 || p.Y <= 0)
        return;
    const int d = CursorArm();
    QPen pen(ColorFromRef(FLook.CursorColor), CursorPenWidth());
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(p.X - d, p.Y, p.X + d, p.Y);
    painter.drawLine(p.X, p.Y - d, p.X, p.Y + d);
}
