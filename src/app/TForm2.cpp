/*
 * Builds the About window: a fixed-size dialog holding a read-only, centred, unwrapped memo with
 * the aboutLines text, and a Close button that only hides it. The widget is kept and reused.
 * ShowInFront hides it and shows it again to bring it forward, and each showing places it on the
 * screen through centreOnScreenWithItsFrame.
 */
#include "app/TForm2.h"

#include "app/Contact.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/ToolWindowFrame.h"
#include "platform/ui/WindowPlacement.h"

#include <QPushButton>
#include <QTextEdit>
#include <QTextOption>

namespace {
// The desktop's scroll bar colour behind the memo.
const QColor ScrollBarColour(0xC8, 0xC8, 0xC8);
} // namespace

// The dialog flag together with the fixed-size hint and setFixedSize keeps the operator from
// resizing it.
TForm2::TForm2(QWidget *parent) : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("About Gatrix"));
    // The memo takes y 7 to 92 and the button y 98 to 118, both within the 122-pixel height.
    setFixedSize(299, 122);

    Memo1 = new QTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("About"));
    Memo1->setGeometry(7, 7, 286, 85);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QTextEdit::NoWrap);
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Base, ScrollBarColour);
    Memo1->setPalette(memoPalette);
    // Six lines of text fit the memo's 85 pixels in a small font, unwrapped as the lines stand.
    QFont memoFont = Memo1->font();
    memoFont.setPixelSize(11);
    Memo1->setFont(memoFont);
    Memo1->document()->setDocumentMargin(2);
    QTextOption centred(Qt::AlignHCenter);
    centred.setWrapMode(QTextOption::NoWrap);
    Memo1->document()->setDefaultTextOption(centred);
    // The two empty strings at the end of aboutLines join as two empty trailing lines.
    Memo1->setPlainText(aboutLines().join(QLatin1Char('\n')));

    Button1 = new QPushButton(QStringLiteral("Close"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAccessibleName(QStringLiteral("Close"));
    Button1->setGeometry(124, 98, 60, 20);
    connect(Button1, &QPushButton::clicked, this, guarded([this] { Button1Click(); }));
    ToolWindowFrame::exposeAsWindow(this);
    ToolWindowFrame::nameInnerParts(this);
}

QStringList TForm2::aboutLines()
{
    return {
        QStringLiteral("Administrative programme to service of system "),
        QStringLiteral("\"Dorvane\"."),
        Contact::postalAddress(),
        Contact::webHost(),
        QStringLiteral("e-mail:  ") + Contact::mailAddress(),
        Contact::telephone(),
        QString(),
        QString(),
    };
}

void TForm2::ShowInFront()
{
    hide();
    show();
    raise();
    activateWindow();
}

void TForm2::Button1Click()
{
    // Only hidden, so the same widget and its text are there for the next ShowInFront.
    hide();
}

void TForm2::showEvent(QShowEvent *event)
{
    // Placed before the base handler on every showing, not only the first.
    centreOnScreenWithItsFrame(this);
    QWidget::showEvent(event);
}
