// Draws the programs' icons for the desktop's icon theme: for each program one SVG
// file and PNG files of the sizes given, all from the same list of shapes, so that the
// scalable and the pixel pictures cannot drift apart.
// Usage: kestrun-make-icons OUTPUT_FOLDER SIZE...
// Writes OUTPUT_FOLDER/scalable/<name>.svg and OUTPUT_FOLDER/<size>/<name>.png.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Icons are designed on a 256 x 256 canvas.
constexpr double Canvas = 256;

// Paint and Svg each switch over these without a default, so a new kind needs a case in both, or
// it is silently left out of the pictures.
enum class TKind { RoundedRect, Line, Stone };

struct TShape {
    TKind Kind;
    // A rectangle needs X1 <= X2 and Y1 <= Y2: Svg writes the differences as width and height, and
    // SVG allows no negative ones.
    double X1, Y1, X2,
        Y2;        // rectangle corners, line ends; a stone's centre and radius in X1, Y1, X2
    double Radius; // corner radius
    // A stone is not filled with this colour itself; LightColor and RimColor compare it with
    // Qt::black to choose the gradient.
    QColor Fill;   // none when invalid
    QColor Stroke; // none when invalid
    // Keep it above 0 where Stroke is valid: Qt draws a pen of width 0 as a one-pixel line, SVG
    // draws nothing.
    double Width;  // stroke width
};

TShape Rect(double x1, double y1, double x2, double y2, double radius, QColor fill,
            QColor stroke = {}, double width = 0) {
    return {TKind::RoundedRect, x1, y1, x2, y2, radius, fill, stroke, width};
}
TShape Line(double x1, double y1, double x2, double y2, QColor stroke, double width) {
    return {TKind::Line, x1, y1, x2, y2, 0, {}, stroke, width};
}
// A stone lit from the upper left: black (fill black) or white.
TShape Stone(double x, double y, double r, bool black) {
    // The radius travels in X2; Y2 and the corner radius stay unused. Half of the 3-wide outline
    // lies outside the circle, so a stone of radius 23 reaches 24.5 from its centre.
    return {TKind::Stone,
            x,
            y,
            r,
            0,
            0,
            black ? QColor(Qt::black) : QColor(Qt::white),
            black ? QColor(0x10, 0x10, 0x10) : QColor(0x80, 0x80, 0x80),
            3};
}

// The stone's light: two colours from the upper left to the rim.
QColor LightColor(const TShape& s) {
    // Only exact black counts as a black stone; any other fill gets the white stone's light and
    // rim.
    return s.Fill == Qt::black ? QColor(0x78, 0x78, 0x78) : QColor(Qt::white);
}
QColor RimColor(const TShape& s) {
    return s.Fill == Qt::black ? QColor(0x05, 0x05, 0x05) : QColor(0xC4, 0xC4, 0xC4);
}

// Kestrun: a corner of a wooden board with four stones.
std::vector<TShape> KestrunIcon() {
    const QColor wood(0xDC, 0xB3, 0x5C), edge(0x9A, 0x6B, 0x22), ink(0x3A, 0x2A, 0x10);
    std::vector<TShape> shapes{Rect(12, 12, 244, 244, 32, wood, edge, 6)};
    // Each value gives one vertical and one horizontal line, 48 apart, so the lines cross at every
    // pair of these four values. The stones are centred on such crossings.
    for (double at : {56.0, 104.0, 152.0, 200.0}) {
        shapes.push_back(Line(at, 56, at, 200, ink, 5));
        shapes.push_back(Line(56, at, 200, at, ink, 5));
    }
    // List order is drawing order, so the stones come after the lines they cover. Neighbours 48
    // apart overlap by one unit at their outlines (2 x 24.5 = 49), and the later stone lies on
    // top.
    shapes.push_back(Stone(104, 104, 23, true));
    shapes.push_back(Stone(152, 104, 23, false));
    shapes.push_back(Stone(152, 152, 23, true));
    shapes.push_back(Stone(200, 152, 23, false));
    return shapes;
}

// Loomvale: an open book in a blue cover, a stone-grey bookmark.
std::vector<TShape> LoomvaleIcon() {
    const QColor cover(0x20, 0x40, 0x80), page(0xF8, 0xF4, 0xE0), ink(0x80, 0x60, 0x40);
    std::vector<TShape> shapes{
        Rect(16, 40, 240, 224, 20, cover),
        Rect(32, 32, 126, 208, 10, page, QColor(0xB0, 0xA0, 0x80), 3),
        Rect(130, 32, 224, 208, 10, page, QColor(0xB0, 0xA0, 0x80), 3),
    };
    // Runs for y = 68, 95, 122, 149 and 176, five text lines on each page. The steps are whole
    // numbers, which a double holds exactly, so the last one is not lost to rounding.
    for (double y = 68; y <= 176; y += 27) {
        shapes.push_back(Line(50, y, 108, y, ink, 7));
        shapes.push_back(Line(148, y, 206, y, ink, 7));
    }
    // Added last to lie over the page, whose lower edge is at 208; its end at 244 hangs out below
    // the cover, which stops at 224.
    shapes.push_back(Rect(176, 200, 196, 244, 4, QColor(0xC0, 0x30, 0x30)));
    return shapes;
}

// Works in canvas units; the caller scales the painter beforehand, and stroke widths scale along
// with the shapes.
void Paint(QPainter& p, const std::vector<TShape>& shapes) {
    p.setRenderHint(QPainter::Antialiasing);
    for (const TShape& s : shapes) {
        // The painter keeps its pen from shape to shape, so it is set each time, also to none, or
        // a shape without a stroke would inherit the previous outline.
        p.setPen(s.Stroke.isValid() ? QPen(s.Stroke, s.Width, Qt::SolidLine, Qt::RoundCap)
                                    : QPen(Qt::NoPen));
        switch (s.Kind) {
        case TKind::RoundedRect:
            p.setBrush(s.Fill.isValid() ? QBrush(s.Fill) : QBrush(Qt::NoBrush));
            p.drawRoundedRect(QRectF(QPointF(s.X1, s.Y1), QPointF(s.X2, s.Y2)), s.Radius, s.Radius);
            break;
        case TKind::Line:
            p.drawLine(QPointF(s.X1, s.Y1), QPointF(s.X2, s.Y2));
            break;
        case TKind::Stone: {
            // Fractions of the stone's bounding box, the same 0.35, 0.35 and 0.7 that Svg writes;
            // change both together. For the stone at (104, 104) with radius 23 the box starts at
            // 81 and is 46 wide, so the light's centre is at 97.1, up and left of the middle.
            QRadialGradient light(0.35, 0.35, 0.7);
            light.setCoordinateMode(QGradient::ObjectBoundingMode);
            light.setColorAt(0, LightColor(s));
            light.setColorAt(1, RimColor(s));
            p.setBrush(light);
            p.drawEllipse(QPointF(s.X1, s.Y1), s.X2, s.X2);
            break;
        }
        }
    }
}

// Writes the shapes in the order Paint draws them, in unscaled canvas units. The 256 in the header
// text must follow Canvas.
QString Svg(const std::vector<TShape>& shapes) {
    QString text;
    QTextStream out(&text);
    // QColor::name() gives "#rrggbb" without alpha, so a translucent colour would come out opaque
    // here but not in the PNG files.
    const auto colour = [](const QColor& c) { return c.isValid() ? c.name() : QString("none"); };
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\""
        << " viewBox=\"0 0 256 256\">\n";
    int gradients = 0;
    for (const TShape& s : shapes) {
        const QString stroke =
            QString(" stroke=\"%1\" stroke-width=\"%2\"").arg(colour(s.Stroke)).arg(s.Width);
        switch (s.Kind) {
        case TKind::RoundedRect:
            // SVG takes ry from rx when only rx is given, which matches the equal radii in Paint.
            // The board from 12 to 244 gets width 232.
            out << QString("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\""
                           " fill=\"%6\"%7/>\n")
                       .arg(s.X1)
                       .arg(s.Y1)
                       .arg(s.X2 - s.X1)
                       .arg(s.Y2 - s.Y1)
                       .arg(s.Radius)
                       .arg(colour(s.Fill))
                       .arg(s.Stroke.isValid() ? stroke : QString());
            break;
        case TKind::Line:
            out << QString("  <line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"%5"
                           " stroke-linecap=\"round\"/>\n")
                       .arg(s.X1)
                       .arg(s.Y1)
                       .arg(s.X2)
                       .arg(s.Y2)
                       .arg(stroke);
            break;
        case TKind::Stone: {
            // Each stone gets a gradient of its own, numbered from light1, because ids must be
            // unique within the document and the circle refers to its gradient by id.
            const QString id = QString("light%1").arg(++gradients);
            out << QString("  <radialGradient id=\"%1\" cx=\"0.35\" cy=\"0.35\" r=\"0.7\">"
                           "<stop offset=\"0\" stop-color=\"%2\"/>"
                           "<stop offset=\"1\" stop-color=\"%3\"/></radialGradient>\n")
                       .arg(id, LightColor(s).name(), RimColor(s).name());
            out << QString("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"url(#%4)\"%5/>\n")
                       .arg(s.X1)
                       .arg(s.Y1)
                       .arg(s.X2)
                       .arg(id)
                       .arg(stroke);
            break;
        }
        }
    }
    out << "</svg>\n";
    return text;
}

// Stops at the first file that cannot be opened or saved and leaves those already written in
// place. Results of mkpath are not checked, since a missing folder makes the open or save after it
// fail.
bool WriteIcon(const QString& folder, const QString& name, const std::vector<TShape>& shapes,
               const std::vector<int>& sizes) {
    QDir().mkpath(folder + "/scalable");
    QFile svg(folder + "/scalable/" + name + ".svg");
    if (!svg.open(QIODevice::WriteOnly) || svg.write(Svg(shapes).toUtf8()) < 0)
        return false;
    for (int size : sizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels; without the fill, the area around the shapes would
        // hold leftovers.
        image.fill(Qt::transparent);
        QPainter p(&image);
        // Canvas is a double, so this is no integer division: size 48 gives 0.1875, and the
        // board's 6-wide edge becomes 1.125 pixels.
        p.scale(size / Canvas, size / Canvas);
        Paint(p, shapes);
        p.end();
        // One arg call replaces both %2 marks: size 48 gives the folder "48x48".
        const QString sized = QString("%1/%2x%2").arg(folder).arg(size);
        QDir().mkpath(sized);
        if (!image.save(sized + "/" + name + ".png"))
            return false;
    }
    return true;
}

} // namespace

// No application object is needed to paint shapes on a QImage; drawing text would need a
// QGuiApplication.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER SIZE...\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    std::vector<int> sizes;
    // An argument that does not start with a number becomes 0, which makes a null image whose save
    // fails, so the program ends with 1.
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (!WriteIcon(folder, "kestrun", KestrunIcon(), sizes) ||
        !WriteIcon(folder, "loomvale", LoomvaleIcon(), sizes)) {
        std::fprintf(stderr, "cannot write the icons into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
