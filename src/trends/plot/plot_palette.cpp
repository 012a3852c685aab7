/*
 * Converts colours to WCAG relative luminance and contrast ratio, and picks a plot line's colour
 * from the light- or dark-background set according to the background's luminance.
 */
#include "trends/plot/plot_palette.h"

#include <algorithm>
#include <cmath>

namespace trends {

namespace {
double Linear(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
} // namespace

double RelativeLuminance(QColor c)
{
    return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

double ContrastRatio(QColor a, QColor b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    // The lighter luminance always goes on top, so the ratio is at least 1: white on black gives
    // 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor LineColour(int index, QColor background)
{
    // A background above 0.18 luminance takes the light-background set.
    const bool light = RelativeLuminance(background) > 0.18;
    const auto& set = light ? kLightBackgroundLines : kDarkBackgroundLines;
    return QColor(set[static_cast<std::size_t>(index) % set.size()]);
}

} // namespace trends
