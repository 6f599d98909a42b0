/*
 * A frame attaches to a tool window as a child QObject, so it lives exactly as long as the window.
 * Its constructor marks non-dialog windows for the accessible window role and adds window-wide
 * Escape and F1 shortcuts. It also filters the window's events. On each show it names unnamed
 * inner parts and, when the window's object name has a remembered rectangle, puts the window
 * there, kept within the screen. On hide it stores the geometry under that name in a process-wide
 * hash, so a newly made window of the same name reopens in the same place.
 */
#include "platform/ui/ToolWindowFrame.h"

#include "platform/shell/ShellOpen.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

namespace {

// Dynamic property set by exposeAsWindow and read by the factory; a widget without it gets Qt's
// usual interface.
const char windowRoleProperty[] = "dorvaneAccessibleWindow";

// Widgets marked above are told to assistive technology as windows; a plain widget made a
// top-level window is otherwise told as a "filler" (client area).
QAccessibleInterface *windowRoleFactory(const QString &, QObject *object)
{
    // Returning null lets Qt try its other factories and built-in interfaces for the object.
    if (!object || !object->isWidgetType() || !object->property(windowRoleProperty).toBool())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
}

QHash<QString, QRect> &rememberedPlaces()
{
    // Lives for the whole process and is keyed by object name, so windows sharing a name share one
    // place. Windows with an empty name are never stored.
    static QHash<QString, QRect> places;
    return places;
}

} // namespace

ToolWindowFrame::ToolWindowFrame(QWidget *window, const QString &helpPage)
    : QObject(window), m_window(window), m_helpPage(helpPage)
{
    setObjectName(QStringLiteral("ToolWindowFrame"));
    if (!qobject_cast<QDialog *>(window)) // a dialog is told as a dialog
        exposeAsWindow(window);

    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    // WindowShortcut fires only while focus is inside this window, so Escape or F1 in one tool
    // window does not reach another.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, window, &QWidget::close);
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), window);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, [this] { OpenHelpPage(m_helpPage); });
    window->installEventFilter(this);
}

QPushButton *ToolWindowFrame::closeButton(QWidget *window)
{
    auto *button = new QPushButton(QStringLiteral("&Close"), window);
    button->setObjectName(QStringLiteral("CloseButton"));
    // Keeps the button from becoming the default button, so Enter in a field does not close the
    // window.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, window, &QWidget::close);
    return button;
}

void ToolWindowFrame::exposeAsWindow(QWidget *window)
{
    // The static initialiser runs once per process, so the factory is installed once however many
    // windows are exposed.
    static const bool installed = [] {
        QAccessible::installFactory(windowRoleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    window->setProperty(windowRoleProperty, true);
    // An interface made before the mark (a title or name set first, with a screen reader active)
    // is let go, so that the next one asked for is a window's.
    if (QAccessible::isActive()) {
        QAccessibleInterface *made = QAccessible::queryAccessibleInterface(window);
        // Only an interface of another role is deleted. The next query then goes through the
        // factory, which now finds the property set.
        if (made && made->role() != QAccessible::Window)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

void ToolWindowFrame::nameInnerParts(QWidget *root)
{
    for (QLineEdit *field : root->findChildren<QLineEdit *>()) {
        // A placeholder "Search" on an unnamed field gives "Clear Search". The trim below turns a
        // field with neither name nor placeholder into "Clear" rather than "Clear ".
        const QString fieldName =
            field->accessibleName().isEmpty() ? field->placeholderText() : field->accessibleName();
        // Direct children only, so the buttons of a nested field are named in that field's own
        // pass.
        for (QToolButton *button : field->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
            if (button->accessibleName().isEmpty())
                button->setAccessibleName(QStringLiteral("Clear %1").arg(fieldName).trimmed());
        }
    }
    // A drop-down box's list and text field, and a menu's pop-up, take the name of their box or item.
    for (QComboBox *box : root->findChildren<QComboBox *>()) {
        if (box->view() && box->view()->accessibleName().isEmpty())
            box->view()->setAccessibleName(QStringLiteral("%1 list").arg(box->accessibleName()).trimmed());
        if (box->lineEdit() && box->lineEdit()->accessibleName().isEmpty())
            box->lineEdit()->setAccessibleName(box->accessibleName());
    }
    for (QMenu *menu : root->findChildren<QMenu *>()) {
        if (menu->accessibleName().isEmpty())
            menu->setAccessibleName(menu->title().remove(QLatin1Char('&')));
    }
    for (QAbstractScrollArea *area : root->findChildren<QAbstractScrollArea *>()) {
        const QString areaName = area->accessibleName();
        const std::pair<QScrollBar *, const char *> bars[] = {
            {area->verticalScrollBar(), "vertical scroll bar"},
            {area->horizontalScrollBar(), "horizontal scroll bar"}};
        for (const auto &[bar, direction] : bars) {
            // An area named "Cards" gives "Cards vertical scroll bar"; an unnamed area gives
            // "vertical scroll bar".
            if (bar && bar->accessibleName().isEmpty())
                bar->setAccessibleName(
                    QStringLiteral("%1 %2").arg(areaName, QLatin1String(direction)).trimmed());
        }
    }
}

QRect ToolWindowFrame::keptWithin(const QRect &remembered, const QRect &available)
{
    // The size is bounded first, so the clamp bounds below never cross. Example: a 400x300 place
    // at (1800,900) within (0,0,1904x1032) ends at (1504,732).
    QRect place(remembered.topLeft(), remembered.size().boundedTo(available.size()));
    // The +1 is needed because QRect::right() is left + width - 1.
    place.moveLeft(std::clamp(place.left(), available.left(), available.right() + 1 - place.width()));
    place.moveTop(std::clamp(place.top(), available.top(), available.bottom() + 1 - place.height()));
    return place;
}

bool ToolWindowFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    const QString key = m_window->objectName();
    // Only a top-level window with a name is stored; hiding covers closing as well.
    if (event->type() == QEvent::Hide && !key.isEmpty() && m_window->isWindow()) {
        rememberedPlaces().insert(key, m_window->geometry());
    } else if (event->type() == QEvent::Show) {
        nameInnerParts(m_window);
    }
    // Runs on every show. A window with no stored place keeps the geometry it already has.
    if (event->type() == QEvent::Show && !key.isEmpty()) {
        const auto remembered = rememberedPlaces().constFind(key);
        // Before the window has a screen, the primary one is used. With no screen at all, nothing
        // is restored.
        QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
        if (remembered != rememberedPlaces().constEnd() && screen) {
            // The frame the window manager adds lies outside the geometry: room is left for it.
            const QRect available = screen->availableGeometry().adjusted(0, 0, -16, -48);
            m_window->setGeometry(keptWithin(*remembered, available));
        }
    }
    return QObject::eventFilter(watched, event);
}
