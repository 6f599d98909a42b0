/*
 * Builds a sans-serif font of a fixed pixel size, trying the listed families in order before the
 * desktop's default.
 */
#include "app/WindowFont.h"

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
