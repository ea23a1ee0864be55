#pragma once

#include "game/BoardTypes.h"

#include <QImage>
#include <QWidget>

#include <functional>

// The board's place on the main window: shows the picture the board hands it and
// reports mouse movement and clicks in its own pixels. Painting is one copy of the
// finished picture; the board composes it.
class TBoardPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TBoardPaintBox(QWidget* parent = nullptr);

    // Takes the board's finished picture and shows it at once.
    void ShowPicture(const QImage& picture, QPoint origin);

    // What a screen reader hears of the keyboard cursor: the point and what stands on
    // it, and the point's square in this widget. A change is reported to assistive
    // technology: the cursor's accessible child is renamed and, while the board has the
    // focus and the point moved, focused.
    void SetAccessibleCursor(const QString& text, const QRect& square);
    const QString& AccessibleCursorText() const { return FCursorText; }
    const QRect& AccessibleCursorSquare() const { return FCursorSquare; }

    std::function<void(TPoint pixel)> OnMouseMove;
    std::function<void(TPoint pixel)> OnMouseDown;
    std::function<void(TPoint pixel)> OnMouseUp;
    std::function<void()> OnPaint;
    // The screen's pixel ratio differs from the last picture's (the window moved to
    // another screen, or the screen's scale changed): the board should be attached anew.
    std::function<void()> OnPixelRatioChange;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage FPicture;
    QPoint FOrigin;
    qreal FPictureRatio = 0; // of the last picture shown; 0 before the first
    bool FPainting = false;
    QString FCursorText;
    QRect FCursorSquare;
};
