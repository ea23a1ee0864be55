/*
 * Serves dictionary headwords to a list view by row, with the row count held here rather than
 * taken from the dictionary.
 */
#include "WordListModel.h"

#include "Lookup.h"

TWordListModel::TWordListModel(const TDictionary& dictionary, QObject* parent)
    : QAbstractListModel(parent), FDictionary(dictionary) {}

void TWordListModel::SetItemCount(int count) {
    // The reset makes attached views drop their cached rows and ask again.
    beginResetModel();
    FItemCount = count;
    endResetModel();
}

int TWordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FItemCount;
}

QVariant TWordListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= FItemCount)
        return {};
    return QString::fromStdString(Lookup::HeadwordText(FDictionary, index.row()));
}
