/*
 * Passes resizes and clicks on to the callbacks given at construction, which are called unchecked
 * and so must not be empty.
 */
#include "MainWindowWidgets.h"

#include "Artwork.h"

#include <QPainter>

void TResizePanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FOnResize();
}

TAdvPaintBox::TAdvPaintBox(std::function<void()> onClick)
    : FPicture(AdvertisementPicture()), FOnClick(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
}

void TAdvPaintBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A picture larger than the widget gets a negative corner and loses both edges equally.
    painter.drawPixmap(width() / 2 - FPicture.width() / 2, height() / 2 - FPicture.height() / 2,
                       FPicture);
}
