#pragma once

#include "register/CardRecord.h"

#include <QByteArray>
#include <QString>

// A user card of holder 5 (system code 1, index 0) written at noon on 3 March 2025.
CardRecord userCard(int index = 0, CardKind kind = CardKind::UserCard);
// A reader configuration card of reader 12 in the given mode.
CardRecord readerCard(const QString &mode);
// Every difference between two cards, field by field; empty when they are equal.
QString differences(const CardRecord &found, const CardRecord &expected);
// A register of the present layout made into one of the layout the program kept before records
// carried their outcome: the same fields but the last, each record without that field's bytes.
QByteArray olderRegisterLayout(const QByteArray &presentLayout);
