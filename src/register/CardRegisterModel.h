#pragma once

#include "register/CardRecord.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// The card register as a list, newest first, narrowed by a filter text: a row is shown when the
// text occurs, without regard to case, in the holder's surname or name, the reader's name, the
// card number or the kind. Each card's search text is made once when the cards are set, so that a
// change of the filter is one pass over them.
class CardRegisterModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CardRegisterModel(QObject *parent = nullptr);

    void setCards(QList<CardRecord> cards); // oldest first, as the register keeps them
    void setFilter(const QString &text);
    QString filter() const { return m_filter; }

    const CardRecord &cardAt(int row) const { return m_cards[m_shown[row]]; }
    int totalCount() const { return int(m_cards.size()); }
    const QList<CardRecord> &cards() const { return m_cards; }

    QStringList headerTitles() const;
    QStringList rowTexts(int row) const; // as the columns show it

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString text(const CardRecord &card, int column) const;

    QList<CardRecord> m_cards;
    QStringList m_searchTexts; // per card, lower case
    QVector<int> m_shown;      // indexes into m_cards, newest first
    QString m_filter;
};
