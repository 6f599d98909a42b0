#include "app/OperatorRole.h"

#include "platform/ui/SystemColour.h"

#include <QLineEdit>
#include <QWidget>
#include <QtDebug>

namespace {
// The nine steps, each a list of controls to disable.
const QList<QStringList> &restrictionSteps()
{
    static const QList<QStringList> steps = {
        {QStringLiteral("GroupBox1"), QStringLiteral("GroupBox3")},       // reader options and parameters
        {QStringLiteral("SpeedButton1"), QStringLiteral("SpeedButton2")}, // reader "Edit", "Confirm"
        {QStringLiteral("Button5")},                                      // system code "Write"
        {QStringLiteral("Button6"), QStringLiteral("Button8")},           // reader "Add", "Remove"
        {QStringLiteral("Button15"), QStringLiteral("Button11")},         // password "Write" buttons
        {QStringLiteral("Button12")},                                     // "Save to card"
        {QStringLiteral("Edit1")},                                        // system code, hidden below
        {QStringLiteral("Edit6"), QStringLiteral("Edit8")},               // password edits
    };
    return steps;
}

const QStringList &colouredEdits()
{
    static const QStringList names = {QStringLiteral("Edit1"), QStringLiteral("Edit6"),
                                      QStringLiteral("Edit8")};
    return names;
}
} // namespace

QStringList UserRestrictedControlNames()
{
    QStringList names;
    for (const QStringList &step : restrictionSteps())
        names += step;
    return names;
}

QColor InactiveCaptionColour()
{
    return QColor(0xBF, 0xCD, 0xDB);
}

QStringList ApplyUserRestrictions(QWidget *window)
{
    QStringList missing;
    // Every control of that name is restricted, should a page ever carry two.
    auto find = [&](const QString &name) {
        QList<QWidget *> controls;
        if (window)
            controls = window->findChildren<QWidget *>(name);
        if (controls.isEmpty() && !missing.contains(name))
            missing << name;
        return controls;
    };

    for (const QStringList &step : restrictionSteps()) {
        for (const QString &name : step) {
            for (QWidget *control : find(name))
                control->setEnabled(false);
        }
        if (step.contains(QStringLiteral("Edit1"))) {
            for (QWidget *control : find(QStringLiteral("Edit1"))) {
                if (auto *systemCode = qobject_cast<QLineEdit *>(control))
                    systemCode->setText(QString::fromLatin1(HiddenSystemCode));
            }
        }
    }

    for (const QString &name : colouredEdits()) {
        for (QWidget *edit : find(name)) {
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Base, InactiveCaptionColour());
            keepDisabledTextReadable(palette); // "********" stays legible in the disabled edit
            edit->setPalette(palette);
        }
    }

    if (!missing.isEmpty())
        qWarning("User restrictions: controls not found: %s", qPrintable(missing.join(QLatin1String(", "))));
    return missing;
}
