// The controls of the main window, placed in pixels as the window's definition places them.
#include "app/TForm1.h"

#include "app/ToolsMenu.h"

#include "platform/ui/SystemColour.h"
#include "platform/ui/WindowFont.h"

#include <QApplication>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QResource>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

namespace {

template<typename Control>
Control *named(Control *control, const QString &name, const QString &accessibleName)
{
    control->setObjectName(name);
    control->setAccessibleName(accessibleName);
    return control;
}

// One of the program's pictures, kept as raw pixels, top row first (see resources/make-images.sh):
// made into a pixmap without an image reader, so nothing is decoded and no image plugin is asked
// what the file holds. A resource of another size than the one given gives no picture.
QPixmap ownPicture(const QString &resource, QSize size, QImage::Format format, int bytesPerPixel,
                   QImage::Format shownAs)
{
    const QByteArray pixels = QResource(resource).uncompressedData();
    const qsizetype stride = qsizetype(size.width()) * bytesPerPixel;
    if (pixels.size() != stride * size.height())
        return {};
    const QImage raw(reinterpret_cast<const uchar *>(pixels.constData()), size.width(), size.height(), stride,
                     format);
    return QPixmap::fromImage(raw.convertToFormat(shownAs));
}

QIcon ownIcon(const QString &resource, int side)
{
    return QIcon(ownPicture(resource, QSize(side, side), QImage::Format_RGBA8888, 4,
                            QImage::Format_ARGB32_Premultiplied));
}

QAction *addItem(QMenu *menu, const QString &name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

QMenu *addMenu(QMenuBar *bar, const QString &name, const QString &caption)
{
    QMenu *menu = bar->addMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    menu->setToolTipsVisible(true);
    return menu;
}

QMenu *addSubmenu(QMenu *parent, const QString &name, const QString &caption)
{
    QMenu *menu = parent->addMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    menu->setToolTipsVisible(true);
    return menu;
}

} // namespace

void TForm1::createControls()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("DORVANE"));
    setAccessibleName(QStringLiteral("DORVANE"));
    setWindowIcon(ownIcon(QStringLiteral(":/app/icon.rgba"), 32));
    // Small caption with a close button only, fixed size. (A Qt::Tool window would leave the
    // task bar and would not end the program when closed.)
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(WindowFont(13));
    QPalette palette = QApplication::palette(); // the button-face colour as background
    keepDisabledTextReadable(palette);          // for every control the window holds
    setPalette(palette);

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);

    createStartScreen(client);
    createMenu();
    createNotebook(client);
    createStatusBar();
    createHiddenParts();
}

void TForm1::createStartScreen(QWidget *client)
{
    Image1 = named(new QLabel(client), QStringLiteral("Image1"), QStringLiteral("DORVANE"));
    Image1->setGeometry(0, 0, 400, 203);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(ownPicture(QStringLiteral(":/app/start.rgb"), QSize(400, 200), QImage::Format_RGB888, 3,
                                 QImage::Format_RGB32));

    // One square mark per character typed, in yellow on navy, without a border.
    Edit5 = named(new QLineEdit(client), QStringLiteral("Edit5"), QStringLiteral("Password"));
    Edit5->setGeometry(8, 169, 86, 21);
    Edit5->setFrame(false);
    Edit5->setEchoMode(QLineEdit::Password);
    Edit5->setFont(WindowFont(15));
    Edit5->setStyleSheet(QStringLiteral("QLineEdit#Edit5 { background: navy; color: yellow; border: none;"
                                        " lineedit-password-character: 9632; }"));

    BitBtn1 = named(new QPushButton(QStringLiteral("Confirm"), client), QStringLiteral("BitBtn1"),
                    QStringLiteral("Confirm"));
    BitBtn1->setGeometry(104, 169, 84, 22);
    // The OK kind's green tick, from the program's own images: looking it up in the icon theme
    // would cost the start screen a third of its time.
    BitBtn1->setIcon(ownIcon(QStringLiteral(":/app/ok.rgba"), 16));
    BitBtn1->setDefault(true);
}

void TForm1::createMenu()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MainMenu1->setAccessibleName(QStringLiteral("Menu"));
    MainMenu1->setNativeMenuBar(false);

    Edycja1 = addMenu(MainMenu1, QStringLiteral("Edycja1"), QStringLiteral("&Edit"));
    Uytkownicy1 = addItem(Edycja1, QStringLiteral("Uytkownicy1"), QStringLiteral("&Users"));
    Grupy1 = addItem(Edycja1, QStringLiteral("Grupy1"), QStringLiteral("&Groups"));
    Czytniki1 = addItem(Edycja1, QStringLiteral("Czytniki1"), QStringLiteral("&Readers"));

    Port1 = addMenu(MainMenu1, QStringLiteral("Port1"), QStringLiteral("&Port"));
    COM11 = addItem(Port1, QStringLiteral("COM11"), QStringLiteral("&Connect"));
    Rozcz1 = addItem(Port1, QStringLiteral("Rozcz1"), QStringLiteral("&Disconnect"));
    Wybrportu1 = addSubmenu(Port1, QStringLiteral("Wybrportu1"), QStringLiteral("C&hoice port"));
    COM12 = addItem(Wybrportu1, QStringLiteral("COM12"), QStringLiteral("COM&1"));
    COM22 = addItem(Wybrportu1, QStringLiteral("COM22"), QStringLiteral("COM&2"));
    COM21 = addItem(Wybrportu1, QStringLiteral("COM21"), QStringLiteral("COM&3"));
    COM41 = addItem(Wybrportu1, QStringLiteral("COM41"), QStringLiteral("COM&4"));

    Pomoc1 = addMenu(MainMenu1, QStringLiteral("Pomoc1"), QStringLiteral("&Help"));
    Oprogramie1 = addItem(Pomoc1, QStringLiteral("Oprogramie1"), QStringLiteral("&Help file"));
    Oprogramie2 = addItem(Pomoc1, QStringLiteral("Oprogramie2"), QStringLiteral("&About program"));

    tools = new ToolsMenu(*this, m_state, m_settings);

    // The start screen reaches no menu item.
    for (QMenu *topLevel : {Edycja1, Port1, Pomoc1, tools->menu()})
        topLevel->menuAction()->setVisible(false);
    MainMenu1->hide();
}

void TForm1::createNotebook(QWidget *client)
{
    Bevel1 = named(new QFrame(client), QStringLiteral("Bevel1"), QStringLiteral("Separator"));
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(0, -8, 681, 9);
    Bevel1->hide();

    Zakladka = named(new QTabWidget(client), QStringLiteral("Zakladka"), QStringLiteral("Pages"));
    Zakladka->setGeometry(2, 14, 681, 489);
    Zakladka->tabBar()->setFont(WindowFont(11));
    Zakladka->hide();
}

void TForm1::createStatusBar()
{
    Status = named(new QStatusBar(this), QStringLiteral("Status"), QStringLiteral("Status"));
    Status->setSizeGripEnabled(false);
    Status->setFixedHeight(23);
    // Named by the text it shows, so that a screen reader reads the status itself.
    m_statusLabel = new QLabel(Status);
    m_statusLabel->setObjectName(QStringLiteral("StatusText"));
    Status->addWidget(m_statusLabel, 1);
    // Beside the connection text, which the indicator rewrites at every tick: what the last "Add"
    // has to tell (a number passed over), whole in its tooltip.
    m_statusNotice =
        named(new QLabel(Status), QStringLiteral("StatusNotice"), QStringLiteral("Status notice"));
    m_statusNotice->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Status->addWidget(m_statusNotice, 3);
    setStatusBar(Status);
    Status->hide();
}

void TForm1::createHiddenParts()
{
    Memo1 = TransmitTrace(QStringLiteral("Memo\n1"));

    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(50);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
}
