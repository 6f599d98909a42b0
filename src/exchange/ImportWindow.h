#pragma once

#include "exchange/UserImport.h"

#include <QDialog>
#include <functional>

class ImportPreviewModel;
class QLabel;
class QPushButton;
class QTableView;
class Table;

// "Import users": the preview of a CSV file, every row and every error, and the button that
// appends the rows to the program's open users table. "Import" is enabled only when the file has
// no error.
class ImportWindow : public QDialog {
    Q_OBJECT
public:
    ImportWindow(Table &users, exchange::ImportPreview preview, const QString &fileName,
                 QWidget *parent = nullptr);

    // Runs on "Import" after the users table's pending edit is stored and before any user is added
    // (the automatic backup of the tables); a PlatformError it throws stops the import. What it
    // returns (where the backup went) is added to the box that says the import is done.
    std::function<QString()> beforeStore;
    // Asked on "Import" for the numbers the users must not take, as the preview was made with.
    std::function<NumberCheck()> numberCheck;

    void ImportClick(); // "Import"
    int importedCount() const { return m_imported; }

    QTableView *Grid = nullptr;
    QLabel *Summary = nullptr;
    QPushButton *ImportButton = nullptr;
    QPushButton *CloseButton = nullptr;

private:
    Table &m_users;
    exchange::ImportPreview m_preview;
    ImportPreviewModel *m_model = nullptr;
    int m_imported = 0;
};
