#pragma once

#include "Dictionary.h"

#include <QAbstractListModel>

// The virtual list of headwords: rows are entries of the dictionary, decoded only when
// the view asks for a row it shows, so a list of any length opens at once. The row
// count is set by the owner after a successful load (the view stays empty otherwise).
class TWordListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TWordListModel(const TDictionary& dictionary, QObject* parent = nullptr);

    void SetItemCount(int count);
    int ItemCount() const { return FItemCount; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const TDictionary& FDictionary;
    int FItemCount = 0;
};
