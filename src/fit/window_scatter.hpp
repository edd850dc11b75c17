// An interval a short window can honestly claim. A day holds one cycle of
// the wave: its own residuals cannot show hour-to-hour correlated noise,
// a swing that changes from one day to the next or a drifting sensor, and
// an interval from them alone holds the truth in far fewer windows than it
// claims. What the estimate of one window really scatters by is seen in
// its neighbours: each window's interval is widened to hold what the
// spread of the estimates of the windows around it (a robust spread, the
// median absolute deviation) says; the whole period's by the spread of all
// its windows' over the square root of their number (batch means). A short
// window with too few neighbours to measure the spread gets no interval and
// the flag no-interval.
#pragma once

#include <vector>

#include "fit/field_fit.hpp"

// The windows' rows (and the whole period's) of each method and pair, as
// above; period_h is the wave's. The series on jobs threads (every core for
// 0), the same to the bit for any number.
void widen_by_scatter(std::vector<EstimateRow>& rows, double period_h, int jobs = 1);
