#pragma once

#include <QList>

#include <cstdint>
#include <string>

class QListWidget;
class QListWidgetItem;

// The lines of the move list keep the move they show (colour, pass, vertex) and its
// number beside their text, so that a change of the interface language can write them
// anew. Line k (from 0) is step k + 2 of the record: a move, numbered as the board
// numbers its stone, or stones set up, which are no move and have no number.
namespace MoveList {

// Adds the next move's line, numbered after the move lines before it.
void Append(QListWidget* list, std::uint8_t colour, bool isPass, const std::string& vertex);
// Adds the line of a record step that set stones up rather than moved.
void AppendSetUp(QListWidget* list);
// Highlights the line of the record's step shown (none for the start) and scrolls to it.
void MarkCurrent(QListWidget* list, int currentStep);
// The record's step a line shows.
inline int StepOfLine(int row) {
    return row + 2;
}

// Takes every line out of the list, to be put back with Restore: relabelling a window
// gives its list boxes the items of its table.
QList<QListWidgetItem*> TakeAll(QListWidget* list);
// Puts the lines back, each move line in the current language; lines that carry no move
// keep their text.
void Restore(QListWidget* list, const QList<QListWidgetItem*>& lines);

} // namespace MoveList
