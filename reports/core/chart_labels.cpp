#include "reports/core/chart_labels.h"

#include "common/text/number_text.h"

#include <algorithm>
#include <cmath>

QString chartValueLabel(const QString &labelTemplate, double value)
{
    QString text = labelTemplate;
    return text.replace(QStringLiteral("${v}"), textFromNumber(value));
}

namespace {

// The smallest of 1, 2, 2.5 and 5 times a power of ten that is at least `raw` (> 0).
double roundInterval(double raw)
{
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 2.5, 5.0}) {
        // A hair of tolerance: 0.3 / 0.1 is 2.9999999999999996.
        if (factor * power >= raw * (1 - 1e-12))
            return factor * power;
    }
    return 10 * power;
}

} // namespace

ChartValueAxis chartValueAxis(double step, double largest, int maxIntervals, double minimumTop)
{
    ChartValueAxis axis;
    const double base = std::max(1.0, step);
    double needed = largest > base && std::isfinite(largest) ? largest * 1.1 : base;
    if (std::isfinite(minimumTop))
        needed = std::max(needed, minimumTop);
    axis.interval = roundInterval(needed / std::clamp(maxIntervals, 1, 10));
    axis.top = std::ceil(needed / axis.interval - 1e-9) * axis.interval;
    const int count = int(std::lround(axis.top / axis.interval));
    for (int i = 0; i <= count; ++i)
        axis.ticks.push_back(i == count ? axis.top : i * axis.interval);
    return axis;
}

QString chartTickText(double value)
{
    return textFromNumber(value);
}

int tallestBar(const std::vector<double> &values)
{
    if (values.empty())
        return -1;
    return int(std::max_element(values.begin(), values.end()) - values.begin());
}

LabelRoom labelRoom(int index, int count, double slot, int spacing)
{
    const double centre = (index + 0.5) * slot;
    const double half = std::max(1, spacing) * slot / 2;
    return {std::max(0.0, centre - half), std::min(count * slot, centre + half)};
}

double labelLeft(const LabelRoom &room, int index, double slot, double width)
{
    const double centred = (index + 0.5) * slot - width / 2;
    return std::max(room.left, std::min(centred, room.right - width));
}

namespace {

// Pixels a computed width may exceed its room by: sums of fractional pixels are not exact.
constexpr double Hair = 1e-6;

} // namespace

int labelStride(const std::vector<double> &widths, double slot, int anchor)
{
    const int count = int(widths.size());
    if (count == 0)
        return 1;
    anchor = std::clamp(anchor, 0, count - 1);
    for (int stride = 1; stride < count; ++stride) {
        bool apart = true;
        double lastRight = -1e300;
        for (int i = anchor % stride; i < count && apart; i += stride) {
            const double half = widths[std::size_t(i)] / 2;
            const double centre = (i + 0.5) * slot;
            apart = centre - half >= lastRight - Hair;
            lastRight = centre + half;
        }
        if (apart)
            return stride;
    }
    return count;
}

std::vector<bool> thinnedLabels(const std::vector<double> &widths, double slot, int anchor)
{
    const int count = int(widths.size());
    std::vector<bool> drawn(widths.size(), false);
    if (count == 0)
        return drawn;
    anchor = std::clamp(anchor, 0, count - 1);
    const int stride = labelStride(widths, slot, anchor);
    const LabelRoom chart{0, count * slot};
    const auto left = [&](int i) { return labelLeft(chart, i, slot, widths[std::size_t(i)]); };
    const auto right = [&](int i) { return left(i) + widths[std::size_t(i)]; };
    drawn[std::size_t(anchor)] = true;
    // The first and the last bar keep their labels where these clear the anchor's; the labels
    // between, every stride-th outwards from the anchor, must clear the last one kept on their
    // side and the end's.
    const bool firstDrawn = anchor > 0 && right(0) <= left(anchor) + Hair;
    const bool lastDrawn = anchor < count - 1 && left(count - 1) >= right(anchor) - Hair;
    drawn[0] = drawn[0] || firstDrawn;
    drawn[std::size_t(count - 1)] = drawn[std::size_t(count - 1)] || lastDrawn;
    double edge = left(anchor);
    const double leftEnd = firstDrawn ? right(0) : -1e300;
    for (int i = anchor - stride; i > 0; i -= stride) {
        if (right(i) <= edge + Hair && left(i) >= leftEnd - Hair) {
            drawn[std::size_t(i)] = true;
            edge = left(i);
        }
    }
    edge = right(anchor);
    const double rightEnd = lastDrawn ? left(count - 1) : 1e300;
    for (int i = anchor + stride; i < count - 1; i += stride) {
        if (left(i) >= edge - Hair && right(i) <= rightEnd + Hair) {
            drawn[std::size_t(i)] = true;
            edge = right(i);
        }
    }
    return drawn;
}

std::vector<LabelTurn> valueLabelTurns(const std::vector<ValueLabelSize> &sizes, const std::vector<double> &values,
                                       double slot, double plotHeight, const std::vector<LabelTurn> &upright)
{
    const std::size_t count = sizes.size();
    std::vector<LabelTurn> turns(count, LabelTurn::Level);
    bool allShown = true;
    for (std::size_t i = 0; i < count; ++i) {
        const ValueLabelSize &size = sizes[i];
        const bool level = size.level <= slot + Hair;
        const bool canStand = size.upright <= slot + Hair && size.length <= plotHeight / 2;
        const bool wasUpright = upright.size() == count && upright[i] == LabelTurn::Upright;
        if (canStand && (wasUpright || !level))
            turns[i] = LabelTurn::Upright;
        else if (!level)
            allShown = false;
    }
    if (allShown)
        return turns;

    std::vector<double> widths;
    widths.reserve(count);
    for (const ValueLabelSize &size : sizes)
        widths.push_back(size.level);
    const std::vector<bool> drawn = thinnedLabels(widths, slot, tallestBar(values));
    for (std::size_t i = 0; i < count; ++i)
        turns[i] = drawn[i] ? LabelTurn::Level : LabelTurn::Hidden;
    return turns;
}

double labelsAxisTop(const std::vector<ValueLabelSize> &sizes, const std::vector<double> &values,
                     const std::vector<LabelTurn> &turns, double plotHeight)
{
    // A bar of value v stands v / top of the plot's height; its label needs its height above it.
    double top = 0;
    for (std::size_t i = 0; i < turns.size() && i < sizes.size() && i < values.size(); ++i) {
        if (turns[i] == LabelTurn::Hidden)
            continue;
        const double free = plotHeight - (turns[i] == LabelTurn::Upright ? sizes[i].length : sizes[i].rise);
        if (values[i] > 0 && free > 0)
            top = std::max(top, values[i] * plotHeight / free);
    }
    return top;
}

LabelRoom BarLabelPlan::room(int index, int count, double slot) const
{
    if (rows == 2)
        return labelRoom(index, count, slot, 2);
    if (drawn.empty())
        return labelRoom(index, count, slot, 1);
    return {0, count * slot};
}

BarLabelPlan planBarLabels(const std::vector<double> &widths, const std::vector<double> &shortest, double slot,
                           int anchor)
{
    const int count = int(widths.size());
    const auto allFit = [&](const std::vector<double> &texts, int spacing) {
        for (int i = 0; i < count; ++i) {
            if (texts[std::size_t(i)] > labelRoom(i, count, slot, spacing).width() + Hair)
                return false;
        }
        return true;
    };
    if (allFit(widths, 1))
        return {};
    if (shortest.size() == widths.size() && allFit(shortest, 2))
        return {2, {}};
    return {1, thinnedLabels(widths, slot, anchor)};
}
