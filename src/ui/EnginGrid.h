#pragma once

#include <QTableWidget>

// The engine list of the options dialog: number, description and file per row, whole
// rows selected, nothing editable. A row is dragged to a new place by its first cell;
// its number travels with it.
class TEnginGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TEnginGrid(QWidget* parent = nullptr);

    // The column headers in the interface language.
    void RelabelHeaders();
    void AddRow(const QString& number, const QString& description, const QString& file);
    // Moves row `from` to position `to` (both counted from 0 below the header).
    void MoveRow(int from, int to);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int FDragRow = -1;
};
