/*
 * Shows a three-column list whose rows are reordered by dragging the first cell. A press there
 * notes the row in FDragRow, moves are then kept from the base class, and the release hands the
 * start and target rows to MoveRow. FDragRow is -1 whenever no drag is under way.
 */
#include "EnginGrid.h"

#include "StatusTexts.h"

#include <QHeaderView>
#include <QMouseEvent>

TEnginGrid::TEnginGrid(QWidget* parent) : QTableWidget(0, 3, parent) {
    RelabelHeaders();
    verticalHeader()->hide();
    setColumnWidth(0, 56);
    setColumnWidth(1, 83);
    setColumnWidth(2, 246);
    horizontalHeader()->setStretchLastSection(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TEnginGrid::RelabelHeaders() {
    QStringList headers;
    for (int column = 0; column < 3; ++column)
        headers << QString::fromStdString(StatusTexts::EngineColumnTexts(column));
    setHorizontalHeaderLabels(headers);
}

void TEnginGrid::AddRow(const QString& number, const QString& description, const QString& file) {
    const int row = rowCount();
    insertRow(row);
    auto* first = new QTableWidgetItem(number);
    // The first column is the fixed one: shown like a header cell.
    first->setBackground(palette().button());
    setItem(row, 0, first);
    setItem(row, 1, new QTableWidgetItem(description));
    setItem(row, 2, new QTableWidgetItem(file));
}

// The items are taken out first, because removeRow deletes those still in the row. `to` is the
// final position, counted after the removal: moving 0 to 2 in A B C leaves B C, then gives B C A.
void TEnginGrid::MoveRow(int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= rowCount() || to >= rowCount())
        return;
    QList<QTableWidgetItem*> items;
    for (int c = 0; c < columnCount(); ++c)
        items.append(takeItem(from, c));
    removeRow(from);
    insertRow(to);
    for (int c = 0; c < columnCount(); ++c)
        setItem(to, c, items[c]);
    selectRow(to);
}

void TEnginGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // A press in another column selects as usual and starts no drag.
    FDragRow = index.isValid() && index.column() == 0 ? index.row() : -1;
    if (FDragRow >= 0)
        setCursor(Qt::ClosedHandCursor);
    QTableWidget::mousePressEvent(event);
}

void TEnginGrid::mouseMoveEvent(QMouseEvent* event) {
    if (FDragRow < 0)
        QTableWidget::mouseMoveEvent(event); // no rubber-band selection while dragging
}

void TEnginGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (FDragRow >= 0) {
        unsetCursor();
        const QModelIndex index = indexAt(event->position().toPoint());
        // Released outside the rows, the drag ends and the order stays as it was.
        if (index.isValid())
            MoveRow(FDragRow, index.row());
        FDragRow = -1;
    }
    QTableWidget::mouseReleaseEvent(event);
}
