/*
 * Writes the steps of a game into a list widget and keeps the data of each line in the item's own
 * roles, so that its text can be rebuilt later. Append and AppendSetUp fill the roles first and
 * then derive the text from them through LineText. TakeAll and Restore are a pair around a
 * relabelling, and Restore runs LineText again for the new language.
 */
#include "MoveList.h"

#include "ReviewTexts.h"
#include "StatusTexts.h"

#include <QListWidget>

namespace MoveList {

namespace {

enum TRole : int { RoleColour = Qt::UserRole, RolePass, RoleVertex, RoleNumber, RoleSetUp };

QString LineText(const QListWidgetItem& item) {
    if (item.data(RoleSetUp).toBool()) // no move: it has no number
        return QString::fromStdString(ReviewTexts::SetUpLine());
    return QString::fromStdString(ReviewTexts::NumberedLine(
        item.data(RoleNumber).toInt(),
        StatusTexts::MoveText(static_cast<std::uint8_t>(item.data(RoleColour).toInt()),
                              item.data(RolePass).toBool(),
                              item.data(RoleVertex).toString().toStdString())));
}

// The number of the next move: set-up lines between moves count for none.
int NextNumber(const QListWidget& list) {
    // Searches from the end: after moves 1 and 2 and a set-up line, the next move is 3.
    for (int row = list.count() - 1; row >= 0; --row)
        if (!list.item(row)->data(RoleSetUp).toBool())
            return list.item(row)->data(RoleNumber).toInt() + 1;
    return 1;
}

} // namespace

void Append(QListWidget* list, std::uint8_t colour, bool isPass, const std::string& vertex) {
    auto* item = new QListWidgetItem;
    item->setData(RoleColour, colour);
    item->setData(RolePass, isPass);
    item->setData(RoleVertex, QString::fromStdString(vertex));
    // Counted before the item joins the list, or the search would find the item itself.
    item->setData(RoleNumber, NextNumber(*list));
    item->setText(LineText(*item));
    list->addItem(item);
}

void AppendSetUp(QListWidget* list) {
    auto* item = new QListWidgetItem;
    // A valid colour is what makes Restore rewrite the line; LineText does not read the 0.
    item->setData(RoleColour, 0);
    item->setData(RoleSetUp, true);
    item->setText(LineText(*item));
    list->addItem(item);
}

void MarkCurrent(QListWidget* list, int currentStep) {
    // Step 2 is row 0; step 1 gives -1, which clears the highlight.
    const int row = currentStep - 2;
    if (row < 0 || row >= list->count()) {
        if (list->currentRow() != -1 || !list->selectedItems().isEmpty()) {
            list->setCurrentRow(-1);
            list->clearSelection();
        }
        return;
    }
    // Only a change scrolls: the person may be reading elsewhere in the list meanwhile.
    if (list->currentRow() == row && list->item(row)->isSelected())
        return;
    list->setCurrentRow(row);
    list->scrollToItem(list->item(row));
}

QList<QListWidgetItem*> TakeAll(QListWidget* list) {
    QList<QListWidgetItem*> lines;
    // Taken from the end and prepended, the lines keep their order; they belong to the caller
    // until Restore.
    while (list->count() > 0)
        lines.prepend(list->takeItem(list->count() - 1));
    return lines;
}

void Restore(QListWidget* list, const QList<QListWidgetItem*>& lines) {
    // Deletes the items now in the list; the lines taken out earlier are not among them.
    list->clear();
    for (QListWidgetItem* item : lines) {
        if (item->data(RoleColour).isValid())
            item->setText(LineText(*item));
        list->addItem(item);
    }
    list->scrollToBottom();
}

} // namespace MoveList
