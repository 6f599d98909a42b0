// Tools > "Export..." (both roles): a table of the working directory to a CSV file; and
// "Import users..." (ImportUsersTool.h).
#include "app/ToolsMenu.h"

#include "app/ImportUsersTool.h"
#include "app/TForm1.h"
#include "exchange/ExportWindow.h"

void ToolsMenu::addExchangeTools()
{
    addWindowItem(QStringLiteral("&Export..."), QStringLiteral("ExportTables"),
                  QStringLiteral("Write users, groups, readers or the card register to a CSV file"),
                  QStringLiteral("ExportWindow"), [this] {
                      return new ExportWindow(
                          m_form.workingDirectory(), [this] { return m_form.StorePendingEdits(); }, &m_form);
                  });
    addImportUsersItem(*m_menu, m_form);
}
