// A blow-up drawn where it can be watched: the largest |numerical − exact|
// over the written depths at each kept step, as its power of ten on a
// straight axis, where an error mode that grows by a factor a step is a
// straight line from 10⁻⁶ °C to 10³⁰⁰ alike (on the temperature charts its
// last frames set the scale and every earlier one looks flat, and past
// 10¹⁵ °C they leave the steps out). Shown for a scheme unstable in theory
// and for any run that blew up.
import { $, fmt, page } from "./state.mjs";

// Axis numbers that fit their axis at any size: 0.5, 20, 2.2·10²⁵⁵.
export const axisNumbers = (u, splits) => splits.map((v) => (v === null ? "" : fmt(v, 3)));

// The growth chart's axis holds powers of ten; its numbers are the powers'
// values (0.01, 1, 100, 1·10¹⁰⁰), at whole powers only.
const powersOfTen = (u, splits) => splits.map((v) => (v === null ? "" : fmt(10 ** v, 3)));
// Up to 500, which a short chart needs for the 10³⁰⁸ of an overflow.
const wholePowers = [1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500];

export function growthShown() {
  const v = page.verdict;
  const d = page.result && page.result.difference;
  return Boolean(v && (v.setup.verdict.startsWith("no") || (d && (!d.finite || d.blown_up))));
}

export function makeGrowthPlot(plotSize) {
  const div = $("plot-growth");
  div.innerHTML = "";
  const opts = {
    ...plotSize(div),
    legend: { live: false },
    scales: { x: { time: false } },
    axes: [
      { label: "model time (h)" },
      { label: "°C (log scale)", values: powersOfTen, incrs: wholePowers, size: 80 },
    ],
    series: [{ label: "t (h)" }, { label: "largest |numerical − exact|", stroke: "#b00020", width: 2 }],
  };
  page.plots.growth = new uPlot(opts, [[], []], div);
}

// The power of ten of kept step k's largest finite difference over the
// depths (up to the 10³⁰⁸ where the numbers overflow), or null.
function largestDifference(run, k) {
  const values = run.profiles(k);
  const n = values.length / 2;
  let largest = 0;
  for (let i = 0; i < n; ++i) {
    const d = Math.abs(values[i] - values[n + i]);
    if (Number.isFinite(d) && d > largest) largest = d;
  }
  return largest > 0 ? Math.log10(largest) : null;
}

// The curve up to kept step k, the run's steps taken once each.
export function drawGrowth(run, k) {
  const figure = $("figure-growth");
  figure.hidden = !growthShown();
  if (figure.hidden || !page.plots.growth) return;
  if (page.growth === undefined || page.growth.run !== run) page.growth = { run, times: [], values: [] };
  const g = page.growth;
  for (let j = g.times.length; j < run.stepCount(); ++j) {
    g.times.push(run.stepTime(j));
    g.values.push(largestDifference(run, j));
  }
  page.plots.growth.setData([g.times.slice(0, k + 1), g.values.slice(0, k + 1)]);
}
