#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>

// A widget that reports its resizes, for the board panel that keeps the board square.
class TResizePanel : public QWidget {
public:
    explicit TResizePanel(std::function<void()> onResize) : FOnResize(std::move(onResize)) {}

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<void()> FOnResize;
};

// The banner of the side panel: the picture centred; a click runs onClick.
class TAdvPaintBox : public QWidget {
public:
    explicit TAdvPaintBox(std::function<void()> onClick);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override { FOnClick(); }

private:
    QPixmap FPicture;
    std::function<void()> FOnClick;
};
