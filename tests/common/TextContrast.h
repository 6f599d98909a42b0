#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cmath>

// The WCAG contrast ratio of two colours, 1 to 21.
inline double wcagContrast(const QColor &first, const QColor &second)
{
    auto luminance = [](const QColor &colour) {
        auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double a = luminance(first.toRgb());
    const double b = luminance(second.toRgb());
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The contrast of a control's text as it reaches the screen: the control is drawn, its frame left
// out, the colour most of the inside shows is taken as the background, and the pixel that stands out
// most from it as the text. A control without text measures 1.
inline double renderedTextContrast(QWidget *control, int frame = 3)
{
    const QImage image = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect inside = image.rect().adjusted(frame, frame, -frame, -frame);
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    if (counts.isEmpty())
        return 1;
    const QRgb background = std::max_element(counts.constKeyValueBegin(), counts.constKeyValueEnd(),
                                             [](const auto &a, const auto &b) { return a.second < b.second; })
                                ->first;
    double contrast = 1;
    for (auto it = counts.constKeyValueBegin(); it != counts.constKeyValueEnd(); ++it)
        contrast = std::max(contrast, wcagContrast(QColor(it->first), QColor(background)));
    return contrast;
}

// The least contrast of the disabled texts of a control's palette against their backgrounds: the text
// on the base, the window text on the window and the button text on the button.
inline double disabledPaletteContrast(const QWidget *control)
{
    const QPalette &palette = control->palette();
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::Text, QPalette::Base},
        {QPalette::WindowText, QPalette::Window},
        {QPalette::ButtonText, QPalette::Button},
    };
    double least = 21;
    for (const auto &[text, background] : pairs) {
        least = std::min(least, wcagContrast(palette.color(QPalette::Disabled, text),
                                             palette.color(QPalette::Disabled, background)));
    }
    return least;
}
