#pragma once

#include "exchange/UserImport.h"

#include <QAbstractTableModel>

// The rows of an import preview for a grid: line, number, surname, name, group, note and errors, in
// line order; an error of the file itself (its header, a quote left open) has a row of its own.
// Rows with an error are painted in a warning colour.
class ImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Line, Number, Surname, Name, Group, Info, Errors, ColumnCount };

    explicit ImportPreviewModel(const exchange::ImportPreview &preview, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    bool hasError(int row) const;

private:
    struct Shown {
        int line;
        const exchange::ImportRow *row; // nullptr for an error of the file itself
        QString errors;
    };
    QList<Shown> m_shown;
};
