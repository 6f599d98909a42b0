#pragma once

#include "register/CardRecord.h"
#include "register/CardRegisterSnapshot.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// The card register as a list, newest first, narrowed by a filter text: a row is shown when the
// text occurs, without regard to case, in the holder's surname or name, the reader's name, the
// card number or the kind. Cards are decoded only when shown, and a change of the filter is one
// pass over the register's search text (over the rows shown when the text only grew).
class CardRegisterModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CardRegisterModel(QObject *parent = nullptr);

    void setSnapshot(CardRegisterSnapshot snapshot);
    // Reads the register at path again, letting the snapshot held go first so that two are never
    // held at once; the list is empty when that throws PlatformError.
    void reload(const QString &path);
    void setFilter(const QString &text);
    QString filter() const { return m_filter; }

    CardRecord cardAt(int row) const;
    int totalCount() const { return m_snapshot.size(); }
    const CardRegisterSnapshot &snapshot() const { return m_snapshot; }

    QStringList headerTitles() const;
    QStringList rowTexts(int row) const; // as the columns show it

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString text(const CardRecord &card, int column) const;

    CardRegisterSnapshot m_snapshot;
    QVector<int> m_shown; // indexes of the snapshot's cards, newest first
    QString m_filter;
    // The rows of the texts typed last, so that erasing back to one of them needs no pass.
    QHash<QString, QVector<int>> m_recent;
    // The card shown last: a row is asked for once per column.
    mutable int m_cachedIndex = -1;
    mutable CardRecord m_cached;
};
