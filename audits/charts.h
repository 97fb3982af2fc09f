#pragma once
// The measurement charts of the published site: one bar chart per measured
// checklist item (its value at each completed audit) and the index of them.
#include <QString>
#include <vector>

namespace vrn_audits {

// The height of the chart area, in pixels, that the top of the scale fills.
inline constexpr double ChartHeight = 325.0;

// The top of a chart's scale: the smallest whole number at or above the
// largest value, at least 1, so that no bar outgrows the chart.
double ChartScale(const std::vector<float>& values);
// A bar's height for the value on that scale: pixels with at most two
// decimals (halves to even), "." as decimal point whatever the locale,
// never below 0.
QString BarHeight(float value, double scale);

// The chart page of one checklist item and its frame page.
void HTML_Chart(qint32 itemId);
// Every chart page and the chart index with its frame page.
void HTML_ChartIndex();

} // namespace vrn_audits
