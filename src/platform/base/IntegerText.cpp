/*
 * Parses a signed decimal string digit by digit into a 64-bit accumulator, then checks the 32-bit
 * range, and throws PlatformError on any fault.
 */
#include "platform/base/IntegerText.h"

#include "platform/base/PlatformError.h"

#include <limits>

int32_t StrToInt(const QString &text)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QStringView digits = QStringView(text).mid(negative ? 1 : 0);
    bool valid = !digits.isEmpty();
    int64_t value = 0;
    for (qsizetype i = 0; valid && i < digits.size(); ++i) {
        const QChar c = digits.at(i);
        valid = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        value = value * 10 + (c.unicode() - '0');
        // The bound is max + 1 so that "-2147483648" passes: 2147483648 is kept, negated below and
        // fits the minimum, while "2147483648" alone fails the range test. The bound also ends the
        // loop before the accumulator can overflow.
        valid = valid && value <= int64_t(std::numeric_limits<int32_t>::max()) + 1;
    }
    if (negative)
        value = -value;
    if (!valid || value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        throw PlatformError(QStringLiteral("'%1' is not a valid integer value.").arg(text));
    return int32_t(value);
}
