/*
 * Turns figures, names and verdicts into the words the reports share. The number formatters each
 * build a string from one value, while the padding functions rest on DisplayWidth, which measures
 * terminal columns, not bytes. CodePoints decodes the UTF-8 for it, and Padded and PaddedSideName
 * use the width to line up names. Nothing is kept between calls; the one outside state touched is
 * the thread's locale, which DisplayWidth puts back before it returns.
 */
#include "report/wording.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

#include <locale.h>
#include <wchar.h>

std::string FormatMilliseconds(double ms)
{
    // The size picks the decimals that leave three significant digits: 251 gives "251 ms", 40.6
    // gives "40.6 ms", 3.5 gives "3.50 ms". Below 1 ms it stays at three decimals.
    const int decimals = ms >= 100 ? 0 : ms >= 10 ? 1 : ms >= 1 ? 2 : 3;
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << ms << " ms";
    return text.str();
}

std::string CountRangeText(const CountSummary& counts)
{
    return FormatMedianCount(counts.median) + " (" + std::to_string(counts.min) + " to " + std::to_string(counts.max) +
           ")";
}

std::string FormatMedianCount(double median)
{
    const double whole = std::floor(median);
    std::string text = std::to_string(static_cast<long long>(whole));
    // The median of whole counts is either whole or halfway between two of them, so any fraction
    // can be written as .5: 189.5 has the floor 189 and reads "189.5".
    if (median != whole)
        text += ".5";
    return text;
}

std::string WhenText(const std::string& started)
{
    // The first 16 characters of "2026-12-15T10:01:30Z" end at the minute, and the T at index 10
    // becomes a space. Shorter text passes through, as substr stops at its end and the size is
    // checked before the index.
    std::string when = started.substr(0, 16);
    if (when.size() > 10 && when[10] == 'T')
        when[10] = ' ';
    return when;
}

std::string FormatDuration(double seconds)
{
    // Rounding up comes before the split into minutes, so 59.2 becomes 60 and reads "1 min 0 s",
    // not "60 s".
    const long whole = std::lround(std::ceil(seconds));
    if (whole < 60)
        return std::to_string(whole) + " s";
    return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
}

std::string FormatGoalPercent(double percent)
{
    std::ostringstream text;
    // The stream's default format drops trailing zeros and keeps up to six significant digits, so
    // 5.0 reads "5" and 2.5 stays "2.5".
    text << percent;
    return text.str();
}

std::string HalfWidthText(double halfWidth)
{
    std::ostringstream text;
    // The cap keeps an enormous or infinite half-width from printing hundreds of digits or "inf".
    text << "+-" << std::fixed << std::setprecision(1) << std::min(halfWidth * 100, 1e15) << "%";
    return text.str();
}

std::string SpreadText(double logStandardDeviation)
{
    // A deviation s of logarithms stands for a factor of e^s, and expm1 gives e^s - 1: 0.116 gives
    // about 0.123, written "+-12.3%".
    return HalfWidthText(std::expm1(logStandardDeviation));
}

std::string FormatRatio(double ratio)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << ratio;
    return text.str();
}

std::string FormatProbability(double p)
{
    // Three decimals would show a smaller value as 0.000 or round it up to 0.001, so the bound is
    // given instead.
    if (p < 0.001)
        return "< 0.001";
    std::ostringstream text;
    text << "= " << std::fixed << std::setprecision(3) << p;
    return text.str();
}

namespace {

// The characters of UTF-8 text; a byte that begins no whole character of
// it reads as U+FFFD, which a terminal shows in its place.
std::vector<char32_t> CodePoints(const std::string& text)
{
    std::vector<char32_t> points;
    for (size_t at = 0; at < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        // The lead byte's high bits give the length of the sequence; 0 marks a byte that cannot
        // begin one, such as a stray continuation byte.
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        // The mask drops the length bits. For "é", bytes C3 A9, the length is 2 and the mask 1F
        // leaves 3; the loop then appends the low six bits of A9, 29, which makes E9.
        char32_t point = length == 1 ? lead : lead & (0xFF >> (length + 1));
        size_t read = 1;
        for (; read < length && at + read < text.size() && (text[at + read] & 0xC0) == 0x80; ++read)
            point = point << 6 | (text[at + read] & 0x3F);
        const bool whole = length > 0 && read == length;
        points.push_back(whole ? point : 0xFFFD);
        // After a broken sequence only one byte is skipped, so a valid character that follows the
        // bad lead is still read.
        at += whole ? length : 1;
    }
    return points;
}

}  // namespace

size_t DisplayWidth(const std::string& text)
{
    // wcwidth reads the widths from the thread's locale: C.UTF-8's for this
    // call, whatever locale the program runs in. Without it, a column each.
    const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t());
    // uselocale changes this thread alone and returns the locale it replaces, which is needed to
    // restore it below.
    const locale_t before = utf8 ? uselocale(utf8) : locale_t();
    size_t width = 0;
    for (const char32_t point : CodePoints(text)) {
        const int columns = utf8 ? wcwidth(static_cast<wchar_t>(point)) : 1;
        // wcwidth returns -1 for a character it cannot print; that counts as one column, since the
        // cast would turn it into a huge width.
        width += columns < 0 ? 1 : static_cast<size_t>(columns);
    }
    if (utf8) {
        // The old locale goes back first, because a locale must not be freed while the thread
        // still uses it.
        uselocale(before);
        freelocale(utf8);
    }
    return width;
}

std::string Padded(const std::string& text, size_t columns, bool right)
{
    // Without the min, text wider than the columns would wrap the unsigned subtraction round to a
    // huge count. Such text gets no spaces and is not cut.
    const std::string spaces(columns - std::min(columns, DisplayWidth(text)), ' ');
    return right ? spaces + text : text + spaces;
}

std::string PaddedSideName(const Side& side, const std::vector<Side>& sides)
{
    size_t width = 0;
    for (const Side& other : sides)
        width = std::max(width, DisplayWidth(other.name));
    return Padded(side.name, width);
}

std::string DisplayedLabel(const Side& side, const std::vector<Side>& sides)
{
    return PaddedSideName(side, sides) + " displayed ";
}

std::string IntervalText(const std::pair<double, double>& interval)
{
    // Two wildly different runs can put the upper end beyond any integer.
    const auto percent = [](double r) { return std::to_string(std::llround(std::min(r * 100, 1e15))) + "%"; };
    return percent(interval.first) + " to " + percent(interval.second);
}

std::string VerdictText(const Comparison& comparison)
{
    const std::string side = comparison.side.name;
    const std::string baseline = comparison.baseline.name;
    const RatioSummary& ratio = comparison.ratio;
    switch (ratio.verdict) {
    case Verdict::kContenderDrewMore: return side + " drew more frames";
    case Verdict::kBaselineDrewMore: return baseline + " drew more frames";
    case Verdict::kWithinNoise: return "no clear difference: the interval contains 100%";
    case Verdict::kNoInterval:
        // Fewer than two comparable runs is checked first, so the blame falls on the other side's
        // empty run only when there were enough runs to compare.
        return ratio.comparableRuns < 2
                   ? "no verdict: an interval needs two runs in which " + baseline + " displayed frames"
                   : "no verdict: a run in which " + side + " displayed no frame";
    case Verdict::kNotComparable: break;
    }
    return "no verdict: " + baseline + " displayed no frame in any run";
}

std::string CountAtRateText(const CountAtRate& count)
{
    const std::string sprites = std::to_string(std::llround(count.sprites));
    // For kBelow and kAbove the count is a bound, and the wording says so; kBetween leaves the
    // switch and reads as an estimate.
    switch (count.kind) {
    case CountAtRate::kBelow: return "below " + sprites;
    case CountAtRate::kAbove: return "above " + sprites;
    case CountAtRate::kBetween: break;
    }
    return "about " + sprites;
}
