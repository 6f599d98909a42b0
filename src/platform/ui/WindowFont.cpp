#include "platform/ui/WindowFont.h"

#include <QCoreApplication>
#include <QStringList>

QFont WindowFont(int pixels)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arimo"), QStringLiteral("Arial"), QStringLiteral("Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}

void KeepPixelLayout()
{
    // Qt turns a larger desktop text size (Xft.dpi, QT_FONT_DPI) into a device pixel ratio that
    // enlarges every window.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Without that ratio the logical DPI still reaches point sizes and the style's metrics.
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
}
