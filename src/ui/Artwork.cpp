/*
 * Paints the program's pictures in code: the command icons, the about picture and the
 * advertisement. Each public function makes a pixmap, opens a painter on it and draws with fixed
 * pixel coordinates, so a change of size means changing the numbers too. CommandIcon leaves the
 * choice of shapes to DrawIcon, which combines the small helpers for stones, arrows and marks. The
 * helpers set the pen and brush they need and do not restore the old ones, so code that draws
 * after a helper must set its own.
 */
#include "Artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

const QColor Wood(0xDC, 0xB3, 0x5C);
const QColor Ink(0x20, 0x20, 0x20);
const QColor Accent(0x2A, 0x6F, 0xB8);

void Stone(QPainter& p, QPointF centre, qreal r, bool black) {
    QRadialGradient g(centre - QPointF(r / 3, r / 3), r * 1.3);
    g.setColorAt(0, black ? QColor(0x70, 0x70, 0x70) : Qt::white);
    g.setColorAt(1, black ? QColor(0x05, 0x05, 0x05) : QColor(0xC8, 0xC8, 0xC8));
    p.setPen(QPen(black ? Qt::black : QColor(0x90, 0x90, 0x90), 0.8));
    p.setBrush(g);
    p.drawEllipse(centre, r, r);
}

// Arrow heads for the record commands: count heads pointing left or right, with a bar
// at the end for "to start"/"to end".
void Arrows(QPainter& p, bool right, int count, bool bar) {
    p.setPen(Qt::NoPen);
    p.setBrush(Accent);
    const qreal w = 9, top = 8, bottom = 24;
    // Centres the row of heads on x = 16, then moves it 2 pixels away from the bar. Two heads
    // pointing right with a bar start at 16 - 9 - 2 = 5; one head without a bar starts at 11.5.
    qreal x = 16 - count * w / 2 + (bar ? (right ? -2 : 2) : 0);
    for (int i = 0; i < count; ++i, x += w) {
        QPainterPath path;
        if (right) {
            path.moveTo(x, top);
            // A head is 2 pixels wider than the step w, so neighbouring heads overlap and read as
            // one sign.
            path.lineTo(x + w + 2, 16);
            path.lineTo(x, bottom);
        } else {
            path.moveTo(x + w + 2, top);
            path.lineTo(x, 16);
            path.lineTo(x + w + 2, bottom);
        }
        path.closeSubpath();
        p.drawPath(path);
    }
    // After the loop x is one step past the last head. For two heads to the right it is 23, so the
    // bar begins at 25, where the last tip ends. For two heads to the left the bar covers 4 to 7
    // and the first tip is at 9.
    if (bar)
        p.drawRect(right ? QRectF(x + 2, top, 3, bottom - top)
                         : QRectF(16 - count * w / 2 - 3, top, 3, bottom - top));
}

// The marks on the hint and about icons are drawn as shapes rather than as text: a
// font of their own would be looked up and loaded before the window first shows.
void QuestionMark(QPainter& p) {
    QPen pen(Accent, 3);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath hook;
    // Moves to the start of the arc first, as arcTo would otherwise draw a line from the path's
    // origin.
    hook.arcMoveTo(QRectF(11.5, 7, 9, 9), 160);
    // Angles run counterclockwise, so the negative sweep goes clockwise over the top, from 160 to
    // -75 degrees, and ends just right of the bottom. The curve below leads from there down into
    // the stem.
    hook.arcTo(QRectF(11.5, 7, 9, 9), 160, -235);
    hook.quadTo(QPointF(16, 17), QPointF(16, 19.5));
    p.drawPath(hook);
    // Pen and brush change roles here: the hook is a stroke without filling, the dot a filling
    // without outline.
    p.setPen(Qt::NoPen);
    p.setBrush(Accent);
    p.drawEllipse(QPointF(16, 24), 1.9, 1.9);
}

void InformationMark(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 9.5), 2.4, 2.4);
    p.drawRoundedRect(QRectF(14, 13.5, 4, 11), 1, 1);
    p.drawRect(QRectF(12.5, 13.5, 3, 2));  // the serif at the top left
    p.drawRect(QRectF(12, 22.5, 8, 2));    // the foot
}

// Draws on a field of 32 by 32 pixels with the origin at the top left. Later shapes cover earlier
// ones, so the order of calls within a case matters.
void DrawIcon(QPainter& p, TCommandIcon icon) {
    p.setRenderHint(QPainter::Antialiasing);
    switch (icon) {
    case TCommandIcon::NewGame:
        p.setPen(Qt::NoPen);
        p.setBrush(Wood);
        p.drawRoundedRect(QRectF(2, 2, 28, 28), 3, 3);
        p.setPen(QPen(Ink, 1));
        // The lines lie at 7, 13, 19 and 25 both ways, which puts the two stones below exactly on
        // crossings.
        for (int i = 0; i < 4; ++i) {
            p.drawLine(QPointF(7 + i * 6, 7), QPointF(7 + i * 6, 25));
            p.drawLine(QPointF(7, 7 + i * 6), QPointF(25, 7 + i * 6));
        }
        Stone(p, {13, 13}, 4.5, true);
        Stone(p, {19, 19}, 4.5, false);
        break;
    case TCommandIcon::NetworkGame:
        Stone(p, {9, 16}, 7, true);
        Stone(p, {23, 16}, 7, false);
        p.setPen(QPen(Accent, 2, Qt::DashLine));
        p.drawLine(QPointF(9, 5), QPointF(23, 5));
        p.drawLine(QPointF(9, 27), QPointF(23, 27));
        break;
    case TCommandIcon::Load:
        p.setPen(QPen(QColor(0x8A, 0x6A, 0x20), 1.5));
        p.setBrush(QColor(0xF0, 0xC8, 0x50));
        p.drawRect(QRectF(3, 9, 26, 18));
        p.drawRect(QRectF(3, 6, 10, 4));
        break;
    case TCommandIcon::Save:
        p.setPen(QPen(Ink, 1.5));
        p.setBrush(Accent);
        p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 4, 14, 9));
        p.drawRect(QRectF(8, 18, 16, 10));
        break;
    case TCommandIcon::Options: {
        p.setPen(QPen(QColor(0x55, 0x55, 0x55), 4));
        // Four bars through the centre, turned by 0, 45, 90 and 135 degrees, give the eight teeth
        // of a gear. The disc drawn afterwards hides where they cross.
        for (int i = 0; i < 4; ++i) {
            // Save and restore undo the shift and the turn; without them each round would add to
            // the one before.
            p.save();
            p.translate(16, 16);
            p.rotate(45 * i);
            p.drawLine(QPointF(-12, 0), QPointF(12, 0));
            p.restore();
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x55, 0x55, 0x55));
        p.drawEllipse(QPointF(16, 16), 8, 8);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(16, 16), 3.5, 3.5);
        break;
    }
    case TCommandIcon::Hint:
        Stone(p, {16, 16}, 12, false);
        QuestionMark(p);
        break;
    case TCommandIcon::Pass:
        Stone(p, {16, 16}, 12, false);
        p.setPen(QPen(QColor(0xB0, 0x30, 0x30), 3));
        p.drawLine(QPointF(10, 10), QPointF(22, 22));
        break;
    case TCommandIcon::Resign:
        p.setPen(QPen(Ink, 2));
        p.drawLine(QPointF(8, 4), QPointF(8, 29));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 5, 18, 12));
        // The outline comes after the white filling, with no brush, so that it is not covered.
        p.setPen(QPen(Ink, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(9, 5, 18, 12));
        break;
    case TCommandIcon::ToStart:
        Arrows(p, false, 2, true);
        break;
    case TCommandIcon::Back10:
        Arrows(p, false, 2, false);
        break;
    case TCommandIcon::Back:
        Arrows(p, false, 1, false);
        break;
    case TCommandIcon::Next:
        Arrows(p, true, 1, false);
        break;
    case TCommandIcon::Next10:
        Arrows(p, true, 2, false);
        break;
    case TCommandIcon::ToEnd:
        Arrows(p, true, 2, true);
        break;
    case TCommandIcon::About:
        p.setPen(Qt::NoPen);
        p.setBrush(Accent);
        p.drawEllipse(QPointF(16, 16), 13, 13);
        InformationMark(p);
        break;
    case TCommandIcon::Exit:
        p.setPen(QPen(QColor(0xB0, 0x30, 0x30), 3));
        p.drawLine(QPointF(8, 8), QPointF(24, 24));
        p.drawLine(QPointF(24, 8), QPointF(8, 24));
        break;
    case TCommandIcon::FullScreen:
        p.setPen(QPen(Ink, 2.5));
        // Each entry is a corner and the directions in which its two arms run inwards: {27, 5, -1,
        // 1} draws from (27, 5) to (20, 5) and to (27, 12).
        for (auto [x, y, dx, dy] :
             {std::array{5, 5, 1, 1}, {27, 5, -1, 1}, {5, 27, 1, -1}, {27, 27, -1, -1}}) {
            p.drawLine(QPointF(x, y), QPointF(x + 7 * dx, y));
            p.drawLine(QPointF(x, y), QPointF(x, y + 7 * dy));
        }
        break;
    }
}

} // namespace

QIcon CommandIcon(TCommandIcon icon) {
    QPixmap pixmap(32, 32);
    // A new pixmap has undefined content, so it is cleared before the first stroke; what the icon
    // leaves free stays transparent.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    DrawIcon(p, icon);
    // Painting is ended before the pixmap is handed to the icon, since a pixmap should not be
    // copied while a painter is active on it.
    p.end();
    return QIcon(pixmap);
}

QPixmap AboutPicture() {
    QPixmap pixmap(174, 175);
    pixmap.fill(Wood);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Ink, 1));
    const int step = 20;
    // Eight lines each way, 20 pixels apart, run from 17 to 157.
    for (int i = 0; i < 8; ++i) {
        p.drawLine(17, 17 + i * step, 17 + 7 * step, 17 + i * step);
        p.drawLine(17 + i * step, 17, 17 + i * step, 17 + 7 * step);
    }
    // X and Y count crossings from 0 at the top left: {2, 5} is drawn at (57, 117). A radius of 9
    // with a step of 20 leaves 2 pixels between neighbouring stones.
    const struct {
        int X, Y;
        bool Black;
    } stones[] = {{2, 2, true},  {3, 2, false}, {3, 3, true}, {4, 3, false}, {4, 4, true},
                  {5, 4, false}, {2, 5, true},  {5, 5, true}, {4, 5, false}};
    for (const auto& s : stones)
        Stone(p, QPointF(17 + s.X * step, 17 + s.Y * step), 9, s.Black);
    p.setPen(Ink);
    p.setFont(QFont("Serif", 14, QFont::Bold));
    p.drawText(QRect(0, 150, 174, 24), Qt::AlignCenter, "Kestrun");
    return pixmap;
}

QPixmap AdvertisementPicture() {
    QPixmap pixmap(200, 80);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 200, 80);
    g.setColorAt(0, Wood.lighter(115));
    g.setColorAt(1, Wood.darker(110));
    // The gradient covers the whole pixmap, which is why no fill is needed first.
    p.fillRect(pixmap.rect(), g);
    Stone(p, {30, 40}, 18, true);
    // The centres are about 23 pixels apart and the radii add up to 32, so this stone overlaps the
    // black one and, drawn second, lies in front.
    Stone(p, {52, 46}, 14, false);
    p.setPen(Ink);
    p.setFont(QFont("Serif", 16, QFont::Bold));
    p.drawText(QRect(70, 10, 125, 34), Qt::AlignLeft | Qt::AlignVCenter, "Kestrun");
    p.setFont(QFont("Sans", 8));
    p.drawText(QRect(70, 44, 125, 28), Qt::AlignLeft | Qt::AlignTop, "围棋 · Go · 圍棋");
    return pixmap;
}
