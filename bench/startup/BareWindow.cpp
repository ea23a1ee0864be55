// The yardstick of the start-up benchmark: the smallest Qt main window with a painted
// area, started and probed the same way as Kestrun.
#include "platform/StartupProbe.h"

#include <QApplication>
#include <QMainWindow>
#include <QPainter>

namespace {

class TPaintedArea : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::lightGray); }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    auto* area = new TPaintedArea;
    window.setCentralWidget(area);
    window.resize(751, 663);
    InstallFirstPaintProbe(area);
    window.show();
    return app.exec();
}
