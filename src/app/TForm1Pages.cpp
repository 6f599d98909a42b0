// The four pages of the notebook. They are made after the tables have opened and before the
// create event runs, so a page may bind to the tables and the create event reaches its controls.
// Until each page's own class is composed here, a plain placeholder stands in its place.
#include "app/TForm1.h"

#include <QLineEdit>
#include <QTabWidget>

namespace {

QWidget *placeholderPage(const QString &name, const QString &caption)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    page->setAccessibleName(caption);
    return page;
}

QLineEdit *lineEdit(QWidget *page, const QString &name, const QString &label)
{
    auto *edit = new QLineEdit(page);
    edit->setObjectName(name);
    edit->setAccessibleName(label);
    edit->setGeometry(16, 32, 121, 21);
    return edit;
}

} // namespace

void TForm1::createPages()
{
    Zakladka->addTab(placeholderPage(QStringLiteral("UsersPage"), QStringLiteral("Users")),
                     QStringLiteral("Users"));
    Zakladka->addTab(placeholderPage(QStringLiteral("GroupsPage"), QStringLiteral("Groups")),
                     QStringLiteral("Groups"));
    Zakladka->addTab(placeholderPage(QStringLiteral("ReadersPage"), QStringLiteral("Readers")),
                     QStringLiteral("Readers"));
    Zakladka->addTab(placeholderPage(QStringLiteral("SettingPage"), QStringLiteral("Setting")),
                     QStringLiteral("Setting"));
    Zakladka->setCurrentIndex(0);

    // The system code edit of the Setting page and the "Old code" edit of the Readers page, which
    // the settings load fills.
    Edit1 = lineEdit(Zakladka->widget(3), QStringLiteral("Edit1"), QStringLiteral("System code"));
    Edit2 = lineEdit(Zakladka->widget(2), QStringLiteral("Edit2"), QStringLiteral("Old code"));
}

// The reader names as hints of the Groups page's 96 check boxes: the last step of the settings
// load. The Groups page does it once it is composed above.
void TForm1::FillReaderHints() {}
