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
    if (toPlainText() != value)
        setPlainText(value);
}

void DBMemo::onTextChanged()
{
    if (m_link->showingRecord())
        return;
    const QString stored = toStored(toPlainText());
    m_link->writeFromControl([&stored](Field field) { field.setAsString(stored); });
}
