#include "BoardPaintBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

TPoint PixelOf(const QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    return {p.x(), p.y()};
}

} // namespace

TBoardPaintBox::TBoardPaintBox(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setCursor(Qt::ForbiddenCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TBoardPaintBox::ShowPicture(const QImage& picture, QPoint origin) {
    FPicture = picture;
    FOrigin = origin;
    if (!FPainting)
        repaint(); // synchronous: what the board just composed is on the screen now
}

void TBoardPaintBox::paintEvent(QPaintEvent*) {
    // Without a fresh picture (an expose, a resize) the board is asked to repaint, which
    // hands the picture back here.
    if (FPicture.isNull() && OnPaint && !FPainting) {
        FPainting = true;
        OnPaint();
        FPainting = false;
    }
    QPainter painter(this);
    if (FPicture.isNull()) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    painter.drawImage(FOrigin, FPicture);
    FPicture = QImage(); // let the board render into its picture without a copy
}

void TBoardPaintBox::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove)
        OnMouseMove(PixelOf(event));
}

void TBoardPaintBox::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown)
        OnMouseDown(PixelOf(event));
}

void TBoardPaintBox::mouseReleaseEvent(QMouseEvent* event) {
    if (OnMouseUp)
        OnMouseUp(PixelOf(event));
}
