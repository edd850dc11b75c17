// A blow-up drawn where it can be watched: the largest |numerical − exact|
// over the written depths at each kept step, on a logarithmic axis, where
// an error mode that grows by a factor a step is a straight line from
// 10⁻⁶ °C to 10³⁰⁰ alike (on the temperature charts its last frames set the
// scale and every earlier one looks flat). Shown for a scheme unstable in
// theory and for any run that blew up.
import { $, drawable, fmt, page } from "./state.mjs";

// Axis numbers that fit their axis at any size: 0.5, 20, 2.2·10²⁵⁵.
export const axisNumbers = (u, splits) => splits.map((v) => (v === null ? "" : fmt(v, 3)));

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
    scales: { x: { time: false }, y: { distr: 3 } },
    axes: [{ label: "model time (h)" }, { label: "°C (log scale)", values: axisNumbers, size: 80 }],
    series: [{ label: "t (h)" }, { label: "largest |numerical − exact|", stroke: "#b00020", width: 2 }],
  };
  page.plots.growth = new uPlot(opts, [[], []], div);
}

// The largest finite difference of kept step k over the depths, or null.
function largestDifference(run, k) {
  const values = run.profiles(k);
  const n = values.length / 2;
  let largest = 0;
  for (let i = 0; i < n; ++i) {
    const d = Math.abs(values[i] - values[n + i]);
    if (d < drawable && d > largest) largest = d;
  }
  return largest > 0 ? largest : null;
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
