#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QRadioButton;

// Tools > "Export...": the operator picks one of the program's tables (users, groups, readers, the
// card register) and a file, and the table is written there as CSV. The tables' pending edits are
// stored first, so the file holds what the pages show; the table is then read from the disk
// without its lock. A failure shows the error box and leaves any earlier file as it was.
class ExportWindow : public QDialog {
    Q_OBJECT
public:
    // The file dialog's answer for a suggested path: the chosen path, or empty when cancelled.
    using FileChooser = std::function<QString(QWidget *parent, const QString &suggestedPath)>;
    // Stores the pending edits of the open tables; returns the first error, empty when none.
    using EditStorer = std::function<QString()>;

    ExportWindow(const QString &workingDirectory, EditStorer storePendingEdits, QWidget *parent = nullptr);

    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); } // tests
    void choose(const QString &tableFileName);                                      // e.g. "grupa.dbf"
    void exportChosen(); // "Export...": file dialog, store the edits, write the file
    QString resultText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Choice {
        QRadioButton *button;
        QString tableFileName; // in the working directory
        QString csvName;       // the file name suggested
    };
    void refreshChoices(); // the card register only once a card was recorded

    QString m_workingDirectory;
    EditStorer m_storePendingEdits;
    FileChooser m_chooseFile;
    QList<Choice> m_choices;
    QLabel *m_result = nullptr;
};
