/*
 * Gives drop-down boxes, value labels and buttons custom screen-reader interfaces. Each public
 * function tags a control with a kind in a dynamic property and installs a factory that Qt
 * consults when it builds accessible interfaces. The factory reads the tag and builds the matching
 * interface. Qt may already have built a standard interface for the control, so mark drops that
 * one and the next query goes through the factory.
 */
#include "platform/dbcontrols/AccessibleControls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Marks the controls given to the functions below with the kind of interface they get.
const char AccessibleKind[] = "dorvaneAccessibleKind";
// These are compared as byte arrays against the stored property. A control without the property
// yields an empty value and gets no custom interface.
const char NamedKind[] = "named";
const char ValueKind[] = "value";
const char ClickKind[] = "click";

// Qt's own drop-down box gives the entry it shows as its name on Linux.
class NamedComboBox : public QAccessibleWidget {
public:
    explicit NamedComboBox(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override
    {
        // The value is what the box shows, which is the line edit's text when the box is editable.
        // The name is left to the base class, so the accessible name taken from the label is kept.
        if (kind == QAccessible::Value)
            return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
        return QAccessibleWidget::text(kind);
    }

    // Child 0 is the popup list view and child 1 is the line edit, present only in an editable
    // box. indexOfChild uses the same numbering and returns -1 for anything else.
    int childCount() const override { return box()->isEditable() ? 2 : 1; }
    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child->object() == box()->view())
            return 0;
        if (box()->isEditable() && child->object() == box()->lineEdit())
            return 1;
        return -1;
    }
    QAccessibleInterface *focusChild() const override { return box()->isEditable() ? child(1) : nullptr; }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        // Show Menu and Press both toggle the popup: they hide it when the list is visible and
        // show it otherwise.
        if (action != showMenuAction() && action != pressAction()) {
            QAccessibleWidget::doAction(action);
        } else if (box()->view()->isVisible()) {
            box()->hidePopup();
        } else {
            box()->showPopup();
        }
    }

private:
    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }
};

class ValueLabel : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ValueLabel(QLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    // The text interface is handed out only through this cast, so screen readers find it on a
    // label that otherwise reports static text.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? shown() : QAccessibleWidget::text(kind);
    }

    // Read-only text: no selection, no cursor.
    QString text(int start, int end) const override { return shown().mid(start, end - start); }
    int characterCount() const override { return int(shown().size()); }
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // There are no attributes: the empty run starts and ends at the offset asked for.
    QString attributes(int offset, int *start, int *end) const override
    {
        *start = *end = offset;
        return {};
    }

private:
    QString shown() const { return static_cast<QLabel *>(widget())->text(); }
};

class ClickingButton : public QAccessibleWidget {
public:
    explicit ClickingButton(QAbstractButton *button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override
    {
        // A button without an accessible name is named by its caption.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = button()->isCheckable();
        state.checked = button()->isChecked();
        state.pressed = button()->isDown();
        if (const auto *push = qobject_cast<const QPushButton *>(button()))
            state.defaultButton = push->isDefault();
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        // A disabled button offers no Press or Toggle, and doAction ignores both on it.
        if (widget()->isEnabled()) {
            names << pressAction();
            if (button()->isCheckable())
                names << toggleAction();
        }
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        // Toggle also clicks, so a checkable button changes state and emits clicked as it does
        // under the mouse, and its handler runs.
        if (action != pressAction() && action != toggleAction())
            QAccessibleWidget::doAction(action);
        else if (widget()->isEnabled())
            button()->click();
    }

private:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

QAccessibleInterface *controlAccessibility(const QString &className, QObject *object)
{
    // Asked for each class of the object from its own up; answered at the first.
    if (className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    // Only objects tagged by mark carry the property; all others fall through to nullptr and keep
    // Qt's standard interface.
    const QByteArray kind = object->property(AccessibleKind).toByteArray();
    if (kind == NamedKind)
        return new NamedComboBox(static_cast<QComboBox *>(object));
    if (kind == ValueKind)
        return new ValueLabel(static_cast<QLabel *>(object));
    if (kind == ClickKind)
        return new ClickingButton(static_cast<QAbstractButton *>(object));
    return nullptr;
}

template<typename Interface> void mark(QObject *control, const char *kind)
{
    static const bool installed = [] {
        QAccessible::installFactory(controlAccessibility);
        return true;
    }();
    Q_UNUSED(installed);
    // The tag is set before the interface is queried, so the factory sees the new kind.
    control->setProperty(AccessibleKind, QByteArray(kind));
    // Qt keeps the interface it made while the control was set up (a name given, a button ticked,
    // with a screen reader listening): drop it, so that the next query gets this kind's.
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(control);
    // An interface that is already of the wanted type is kept. Any other is deleted by its id and
    // the control is queried again, which makes the factory build the new one.
    if (made && !dynamic_cast<Interface *>(made)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        QAccessible::queryAccessibleInterface(control);
    }
}

} // namespace

void nameByLabel(QComboBox *box)
{
    mark<NamedComboBox>(box, NamedKind);
}

void announceAsValue(QLabel *label)
{
    mark<ValueLabel>(label, ValueKind);
}

void clickOnEveryAction(QAbstractButton *button)
{
    mark<ClickingButton>(button, ClickKind);
}
