/*
 * Maps an indicator phase or a port number to its text, and gives an empty string outside their
 * ranges.
 */
#include "link/IndicatorText.h"

QString IndicatorText(int phase)
{
    static const char *const texts[] = {
        "  [>   oo  oo  oo  oo <]", "  [>  oo  oo  oo  oo  <]", "  [> oo  oo  oo  oo   <]",
        "  [> o  oo  oo  oo   o<]", "  [>   oo  oo  oo   oo<]",
    };
    if (phase < 1 || phase > 5)
        return {};
    // Phase 1 picks texts[0], and phase 5 picks texts[4].
    return QString::fromLatin1(texts[phase - 1]);
}

QString PortLabelFor(int n)
{
    if (n < 1 || n > 4)
        return {};
    return QStringLiteral("COM%1 ").arg(n);
}
