#include "platform/dbcontrols/DBMemo.h"

#include "platform/ui/HandlerGuard.h"

namespace {
QString toDisplay(QString stored)
{
    return stored.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QString toStored(QString shown)
{
    return shown.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// Qt breaks a word too wide for a line by measuring the rest of the word again at each line, which
// grows with the square of the word's length: a 1 MB word takes minutes. A note holding a word
// longer than any line wraps anywhere instead: the long word breaks as it would anyway, in one
// pass, and only the note's ordinary words may break within themselves too.
constexpr qsizetype kLongestWrappedWord = 1000;

QTextOption::WrapMode wrapModeFor(const QString &text)
{
    qsizetype word = 0;
    for (const QChar c : text) {
        word = c.isSpace() ? 0 : word + 1;
        if (word > kLongestWrappedWord)
            return QTextOption::WrapAnywhere;
    }
    return QTextOption::WrapAtWordBoundaryOrAnywhere;
}
} // namespace

DBMemo::DBMemo(DataSource &source, const QString &fieldName, QWidget *parent)
    : QPlainTextEdit(parent), m_link(new FieldLink(source, fieldName, this))
{
    setTabChangesFocus(true); // a note takes no tabs: Tab moves on to the next control
    connect(this, &QPlainTextEdit::textChanged, this, guarded([this] { onTextChanged(); }));
    m_link->setShowFunction([this] { showRecord(); });
}

void DBMemo::showRecord()
{
    const QString value = toDisplay(m_link->readText());
    if (toPlainText() == value)
        return;
    const QTextOption::WrapMode wrap = wrapModeFor(value);
    if (wrap != wordWrapMode()) {
        clear(); // so that the change of wrapping lays out no text
        setWordWrapMode(wrap);
    }
    setPlainText(value);
}

void DBMemo::onTextChanged()
{
    if (m_link->showingRecord())
        return;
    const QString stored = toStored(toPlainText());
    m_link->writeFromControl([&stored](Field field) { field.setAsString(stored); });
}
