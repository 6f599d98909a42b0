/*
 * Maps each register-page colour to its name and a fixed RGB value. paintControl sets a widget's
 * base, window and button roles to that value. It then reloads the disabled text colours from the
 * application palette. Any disabled text below 5.0 contrast (4.5 plus a 0.5 margin) against its
 * background is mixed toward black or white in 1% steps until it passes. The colour's name goes
 * into the widget's "systemColour" property.
 */
#include "platform/ui/SystemColour.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>
#include <cmath>

QString systemColourName(SystemColour colour)
{
    switch (colour) {
    case SystemColour::Window:
        return QStringLiteral("clWindow");
    case SystemColour::ActiveBorder:
        return QStringLiteral("clActiveBorder");
    case SystemColour::InactiveBorder:
        return QStringLiteral("clInactiveBorder");
    case SystemColour::Silver:
        return QStringLiteral("clSilver");
    }
    // Reached only for a value outside the enum; the result is an empty string.
    return {};
}

QColor systemColourValue(SystemColour colour)
{
    // The default values of the Windows desktop scheme the program was drawn for.
    switch (colour) {
    case SystemColour::Window:
        return QColor(0xFF, 0xFF, 0xFF);
    case SystemColour::ActiveBorder:
        return QColor(0xB4, 0xB4, 0xB4);
    case SystemColour::InactiveBorder:
        return QColor(0xF4, 0xF7, 0xFC);
    case SystemColour::Silver:
        return QColor(0xC0, 0xC0, 0xC0);
    }
    return {};
}

void paintControl(QWidget *control, SystemColour colour)
{
    QPalette palette = control->palette();
    const QColor value = systemColourValue(colour);
    palette.setColor(QPalette::Base, value);
    palette.setColor(QPalette::Window, value);
    palette.setColor(QPalette::Button, value); // a drop-down list paints its face with it
    // The dimmed texts of the desktop's scheme, darkened for this background alone.
    const QPalette standard = QApplication::palette(control);
    for (QPalette::ColorRole text : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, text, standard.color(QPalette::Disabled, text));
    keepDisabledTextReadable(palette);
    control->setPalette(palette);
    control->setAutoFillBackground(true);
    control->setProperty("systemColour", systemColourName(colour));
}

namespace {
double relativeLuminance(const QColor &colour)
{
    auto linear = [](double channel) {
        // sRGB linearisation: channels up to 0.04045 scale linearly, and higher ones follow the
        // 2.4 power curve. For example, 0.5 maps to about 0.214.
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    // The weights sum to 1, so white gives 1.0 and black 0. The background 0xB4 grey gives about
    // 0.457, which is above 0.175, so its text is mixed toward black.
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

// Thin strokes are drawn with smoothed edges, a little lighter than their colour.
constexpr double StrokeMargin = 0.5;

QColor readableOn(const QColor &text, const QColor &background)
{
    // Black reads on any background whose luminance is above 0.175, white on any other.
    const QColor target = relativeLuminance(background) > 0.175 ? QColor(Qt::black) : QColor(Qt::white);
    const QColor from = text.toRgb();
    // Steps t from 0 to 1 in hundredths. The first mix reaching 5.0 is returned, so the text moves
    // only as far as needed and stays dimmer than pure black or white.
    for (int step = 0; step <= 100; ++step) {
        const double t = step / 100.0;
        const QColor mixed = QColor::fromRgbF(float(from.redF() + (target.redF() - from.redF()) * t),
                                              float(from.greenF() + (target.greenF() - from.greenF()) * t),
                                              float(from.blueF() + (target.blueF() - from.blueF()) * t));
        if (contrastRatio(mixed, background) >= ReadableContrast + StrokeMargin)
            return mixed;
    }
    // Reached when even the target stays below 5.0, which happens on a mid-luminance background.
    // At luminance 0.18, black gives 4.6 and white 4.57.
    return target;
}
} // namespace

double contrastRatio(const QColor &first, const QColor &second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    // The 0.05 keeps the ratio finite against black. White on black gives 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

void keepDisabledTextReadable(QPalette &palette)
{
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::Text, QPalette::Base},
        {QPalette::WindowText, QPalette::Window},
        {QPalette::ButtonText, QPalette::Button},
    };
    for (const auto &[text, background] : pairs) {
        const QColor colour = palette.color(QPalette::Disabled, text);
        const QColor behind = palette.color(QPalette::Disabled, background);
        // Pairs that already reach 5.0 are left alone, so text that is already readable keeps its
        // own dimmed colour.
        if (contrastRatio(colour, behind) < ReadableContrast + StrokeMargin)
            palette.setColor(QPalette::Disabled, text, readableOn(colour, behind));
    }
}
