// The yardstick of the start-up benchmark: the smallest Qt main window with a painted
// area, started and probed the same way as Kestrun. With --one-line it also shows one
// line of text in its status bar: what any window pays for its first text (the font
// database, a font and its fallbacks, shaping), without anything of Kestrun.
#include "platform/StartupProbe.h"

#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QStatusBar>

#include <cstring>

namespace {

class TPaintedArea : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::lightGray); }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    InstallQuitAfterFirstPaint();
    QMainWindow window;
    auto* area = new TPaintedArea;
    window.setCentralWidget(area);
    window.resize(751, 663);
    if (argc > 1 && std::strcmp(argv[1], "--one-line") == 0)
        window.statusBar()->showMessage("Black to play");
    InstallFirstPaintProbe(area);
    window.show();
    return app.exec();
}
