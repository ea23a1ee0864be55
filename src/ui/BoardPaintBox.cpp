/*
 * Shows a picture composed elsewhere, passes mouse events on as whole pixels and offers screen
 * readers one child object for the keyboard cursor. ShowPicture stores the picture and repaints at
 * once; paintEvent draws it and then drops it, so a later paint without a new picture calls
 * OnPaint, whose handler hands one back through ShowPicture. FPainting marks that nested call.
 * SetAccessibleCursor stores the text and square that the accessible classes read on demand, and
 * sends events just for what changed.
 */
#include "BoardPaintBox.h"

#include "platform/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWindow>

namespace {

// The keyboard cursor as the board's one accessible child: its name is the point and
// what stands on it.
class TBoardCursorAccessible : public QAccessibleInterface {
public:
    explicit TBoardCursorAccessible(TBoardPaintBox* board) : FBoard(board) {}

    // The interface is registered under its own id and does not own the widget. Once the board is
    // destroyed the QPointer turns null, so methods that dereference it test it first.
    bool isValid() const override { return !FBoard.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FBoard ? FBoard->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(FBoard.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return FBoard && t == QAccessible::Name ? FBoard->AccessibleCursorText() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        // An empty square gives an empty rectangle, so childAt finds no cursor under the point.
        // Otherwise the square is moved from widget to screen coordinates, the ones accessibility
        // works in.
        if (!FBoard || FBoard->AccessibleCursorSquare().isEmpty())
            return {};
        return QRect(FBoard->mapToGlobal(FBoard->AccessibleCursorSquare().topLeft()),
                     FBoard->AccessibleCursorSquare().size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.focusable = true;
        state.focused = FBoard && FBoard->hasFocus();
        state.invisible = FBoard.isNull() || !FBoard->isVisible();
        return state;
    }

private:
    QPointer<TBoardPaintBox> FBoard;
};

// The board: a canvas with its name and description, and the cursor as its child.
class TBoardAccessible : public QAccessibleWidget {
public:
    explicit TBoardAccessible(TBoardPaintBox* board)
        : QAccessibleWidget(board, QAccessible::Canvas) {}
    // The accessibility registry owns the cursor interface, so it is released by its id and not
    // with delete. An id of 0 means that nobody asked for the cursor.
    ~TBoardAccessible() override {
        if (FCursorId)
            QAccessible::deleteAccessibleInterface(FCursorId);
    }

    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? Cursor() : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child == Cursor() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        return Cursor()->rect().contains(x, y) ? Cursor() : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        return widget()->hasFocus() ? Cursor() : nullptr;
    }

    // Creates the interface on first use and then looks it up by id, so callers get the same
    // object and indexOfChild can compare pointers. The id is mutable because a const query may be
    // the first to need it.
    QAccessibleInterface* Cursor() const {
        if (!FCursorId) {
            auto* cursor = new TBoardCursorAccessible(static_cast<TBoardPaintBox*>(widget()));
            FCursorId = QAccessible::registerAccessibleInterface(cursor);
        }
        return QAccessible::accessibleInterface(FCursorId);
    }

private:
    mutable QAccessible::Id FCursorId = 0;
};

// Qt offers the class names of an object to the installed factories; null leaves the object to
// another one. The name test is what makes the static_cast valid.
QAccessibleInterface* BoardAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("TBoardPaintBox") && object && object->isWidgetType())
        return new TBoardAccessible(static_cast<TBoardPaintBox*>(object));
    return nullptr;
}

TPoint PixelOf(const QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    return {p.x(), p.y()};
}

} // namespace

TBoardPaintBox::TBoardPaintBox(QWidget* parent) : QWidget(parent) {
    // The static initializer runs once per process, so several boards share one installed factory.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(BoardAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    // Focusable, so that a screen reader follows the keyboard cursor on the board.
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is held, and OnMouseMove would
    // miss plain hovering.
    setMouseTracking(true);
    setCursor(Qt::ForbiddenCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TBoardPaintBox::ShowPicture(const QImage& picture, QPoint origin) {
    FPicture = picture;
    FOrigin = origin;
    // Kept apart from the picture, because paintEvent drops the picture but still has to compare
    // its ratio with the screen's.
    FPictureRatio = picture.devicePixelRatio();
    // When this is called from OnPaint, the paintEvent already running draws the picture; a
    // repaint here would enter it a second time.
    if (!FPainting)
        repaint(); // synchronous: what the board just composed is on the screen now
}

void TBoardPaintBox::SetAccessibleCursor(const QString& text, const QRect& square) {
    const bool renamed = text != FCursorText;
    const bool moved = square != FCursorSquare;
    FCursorText = text;
    FCursorSquare = square;
    // The new values are stored even when nobody listens, so a screen reader started later reads
    // the current ones.
    if (!Platform::AccessibilityListening() || !(renamed || moved))
        return;
    auto* board = dynamic_cast<TBoardAccessible*>(QAccessible::queryAccessibleInterface(this));
    if (!board)
        return;
    if (renamed) {
        QAccessibleEvent nameChanged(board->Cursor(), QAccessible::NameChanged);
        Platform::NotifyAccessibility(&nameChanged);
    }
    // Without the focus test a screen reader would be pulled to the board while the user works in
    // another control.
    if (moved && hasFocus()) {
        QAccessibleEvent focus(board->Cursor(), QAccessible::Focus);
        Platform::NotifyAccessibility(&focus);
    }
}

void TBoardPaintBox::paintEvent(QPaintEvent*) {
    if (FPictureRatio != 0 && FPictureRatio != devicePixelRatioF() && OnPixelRatioChange &&
        !FPainting) {
        // The new ratio is noted before the callback, so the next paint does not report the same
        // change again. The waiting picture was rendered for the old ratio and is dropped.
        FPictureRatio = devicePixelRatioF();
        FPicture = QImage();
        OnPixelRatioChange();
    }
    // Without a fresh picture (an expose, a resize) the board is asked to repaint, which
    // hands the picture back here.
    if (FPicture.isNull() && OnPaint && !FPainting) {
        FPainting = true;
        OnPaint();
        FPainting = false;
    }
    QPainter painter(this);
    // Reached when no OnPaint is set or its handler brought no picture.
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
