#pragma once

#include <QString>

inline const QString kDisconnectedStatus = QStringLiteral("Disconnect...");
inline const QString kConnectedStatus = QStringLiteral("Connect: ");

// The connection indicator's text for phase 1..5 (24 characters each); empty for other phases.
QString IndicatorText(int phase);

// "COM1 ".."COM4 " for 1..4, empty for other numbers.
QString PortLabelFor(int n);
