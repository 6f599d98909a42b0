// Tools > "Export..." (both roles): a table of the working directory to a CSV file; and
// "Import users..." (ImportUsersTool.h).
#include "app/TForm1.h"

#include "app/ImportUsersTool.h"
#include "exchange/ExportWindow.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/WindowPlacement.h"

#include <QAction>
#include <QMenu>

void TForm1::addExchangeTools()
{
    QAction *exportTables = Tools->addAction(QStringLiteral("Export..."));
    exportTables->setObjectName(QStringLiteral("ExportTables"));
    exportTables->setToolTip(
        QStringLiteral("Write users, groups, readers or the card register to a CSV file"));
    connect(exportTables, &QAction::triggered, this, guarded([this] {
                auto *window = findChild<ExportWindow *>();
                if (!window)
                    window = new ExportWindow(
                        m_workingDirectory, [this] { return StorePendingEdits(); }, this);
                showOwnWindow(window);
            }));

    addImportUsersItem(*this);
}
