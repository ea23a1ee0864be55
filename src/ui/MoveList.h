#pragma once

#include <QList>

#include <cstdint>
#include <string>

class QListWidget;
class QListWidgetItem;

// The lines of the move list keep the move they show (colour, pass, vertex) beside
// their text, so that a change of the interface language can write them anew.
namespace MoveList {

void Append(QListWidget* list, std::uint8_t colour, bool isPass, const std::string& vertex);

// Takes every line out of the list, to be put back with Restore: relabelling a window
// gives its list boxes the items of its table.
QList<QListWidgetItem*> TakeAll(QListWidget* list);
// Puts the lines back, each move line in the current language; lines that carry no move
// keep their text.
void Restore(QListWidget* list, const QList<QListWidgetItem*>& lines);

} // namespace MoveList
