#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// The program-wide state: one instance lives for the whole run (tests create their own).
// Member names are the names the rest of the program uses for these globals. The two passwords
// stay nullopt until the settings load reads them: a password never loaded matches no typed text.
struct ProgramState {
    int32_t SystemCode = 0; // the installation's system code, 1..1,000,000 once loaded
    int32_t PortNumber = 0; // the programmer's COM port, 1..4 (other values select nothing)
    QString PortLabel;      // "COM1 ".."COM4 " (one trailing blank) or empty
    std::optional<QString> AdminPassword;
    std::optional<QString> UserPassword;
    int32_t Connected = 0;      // 1 while the serial link is open
    QByteArray ReceiveBuffer;   // bytes from the programmer in arrival order (may hold 00)
    int32_t ReadTick = 0;       // ticks of the card read timer
    int32_t IndicatorPhase = 0; // 0..5, phase of the connection indicator
    bool VerifyCards = false;   // each card write is followed by a read of the card's code
};
