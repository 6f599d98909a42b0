#include "platform/ui/MessageBox.h"

#include "platform/base/PlatformError.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <algorithm>

namespace {
MessageBoxInterceptor &interceptor()
{
    static MessageBoxInterceptor current;
    return current;
}

// The window manager draws the caption in its own title bar font, often bold, beside up to four
// buttons (window menu, minimise, maximise, close), and shortens a caption that does not fit. The box
// is made at least that wide; its caption's text width is taken in the wider of the title bar font
// and the application's font, both bold.
void fitCaption(QMessageBox &messageBox)
{
    int captionWidth = 0;
    for (QFont font : {QFontDatabase::systemFont(QFontDatabase::TitleFont), QApplication::font()}) {
        font.setBold(true);
        captionWidth = std::max(captionWidth, QFontMetrics(font).horizontalAdvance(messageBox.windowTitle()));
    }
    const int buttons = 4 * messageBox.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &messageBox);
    // The box sizes itself from its layout's minimum width whenever it is shown.
    if (auto *grid = qobject_cast<QGridLayout *>(messageBox.layout()))
        grid->addItem(new QSpacerItem(captionWidth + buttons, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

void showBox(const ShownBox &box)
{
    if (const MessageBoxInterceptor &intercept = interceptor()) {
        intercept(box);
        return;
    }
    QMessageBox messageBox(box.icon, box.caption, box.text, QMessageBox::Ok);
    fitCaption(messageBox);
    messageBox.exec();
}

ChoiceAnswerer &answerer()
{
    static ChoiceAnswerer current;
    return current;
}

int askBox(const ShownBox &box)
{
    if (const MessageBoxInterceptor &intercept = interceptor()) {
        intercept(box);
        const int last = int(box.choices.size()) - 1;
        return answerer() ? std::clamp(answerer()(box), 0, last) : last;
    }
    QMessageBox messageBox(box.icon, box.caption, box.text, QMessageBox::NoButton);
    QList<QPushButton *> buttons;
    for (const QString &choice : box.choices)
        buttons.append(messageBox.addButton(choice, QMessageBox::AcceptRole));
    messageBox.setDefaultButton(buttons.first());
    messageBox.setEscapeButton(buttons.first());
    fitCaption(messageBox);
    messageBox.exec();
    return std::max(0, int(buttons.indexOf(messageBox.clickedButton())));
}
} // namespace

QString applicationTitle()
{
    return QStringLiteral("Dorvane");
}

void ShowMessage(const QString &text, const QString &caption)
{
    showBox({caption, text, QMessageBox::NoIcon, {}});
}

void ShowErrorBox(const QString &message)
{
    showBox({applicationTitle(), WithFullStop(message), QMessageBox::Critical, {}});
}

int AskChoice(const QString &text, const QString &caption, const QStringList &choices)
{
    Q_ASSERT_X(!choices.isEmpty(), "AskChoice", "a question offers at least one choice");
    return askBox({caption, text, QMessageBox::Warning, choices});
}

MessageBoxInterceptor setMessageBoxInterceptor(MessageBoxInterceptor replacement)
{
    MessageBoxInterceptor previous = std::move(interceptor());
    interceptor() = std::move(replacement);
    return previous;
}

ChoiceAnswerer setChoiceAnswerer(ChoiceAnswerer replacement)
{
    ChoiceAnswerer previous = std::move(answerer());
    answerer() = std::move(replacement);
    return previous;
}
