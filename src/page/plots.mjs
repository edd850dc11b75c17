// The plots (uPlot): the profile, temperatures in time, the flux through
// the faces, the waves against depth; the faces between soils marked where
// the grid puts them.
import { axisNumbers } from "./growth.mjs";
import { envelopeTo, follow } from "./run.mjs";
import { $, finite, page } from "./state.mjs";

export const colours = ["#1b9e77", "#d95f02", "#7570b3", "#e7298a"];

export function plotSize(div) {
  const width = Math.max(260, Math.floor(div.parentElement.clientWidth - 12) || 480);
  return { width, height: Math.round(Math.min(320, Math.max(200, width * 0.55))) };
}

// Vertical lines at the faces between soils, and the 0 °C line.
export function markHook(u) {
  const ctx = u.ctx;
  ctx.save();
  ctx.lineWidth = 1;
  if (page.verdict) {
    ctx.strokeStyle = "#8c6d31";
    ctx.setLineDash([2, 3]);
    for (const soil of page.verdict.column.soils.slice(1)) {
      const x = u.valToPos(soil.face_cm, "x", true);
      ctx.beginPath();
      ctx.moveTo(x, u.bbox.top);
      ctx.lineTo(x, u.bbox.top + u.bbox.height);
      ctx.stroke();
    }
  }
  const y = u.valToPos(0, "y", true);
  if (y >= u.bbox.top && y <= u.bbox.top + u.bbox.height) {
    ctx.strokeStyle = "#4a90d9";
    ctx.setLineDash([]);
    ctx.beginPath();
    ctx.moveTo(u.bbox.left, y);
    ctx.lineTo(u.bbox.left + u.bbox.width, y);
    ctx.stroke();
  }
  ctx.restore();
}

export function makeProfilePlot() {
  const div = $("plot-profile");
  div.innerHTML = "";
  const opts = {
    ...plotSize(div),
    legend: { live: false },
    scales: { x: { time: false } },
    axes: [{ label: "depth (cm)" }, { label: "°C", values: axisNumbers, size: 70 }],
    series: [
      { label: "depth (cm)" },
      { label: "numerical", stroke: "#1f4e79", width: 2 },
      { label: "exact periodic state", stroke: "#c0392b", dash: [6, 4], width: 1.5 },
      { label: "min", stroke: "#9bb7d4", width: 1 },
      { label: "max", stroke: "#9bb7d4", width: 1 },
    ],
    bands: [{ series: [4, 3], fill: "rgba(155,183,212,0.25)" }],
    hooks: { draw: [markHook] },
    cursor: { drag: { x: false, y: false } },
  };
  page.plots.profile = new uPlot(opts, [[0], [null], [null], [null], [null]], div);
  page.plots.profile.over.addEventListener("click", (e) => {
    const u = page.plots.profile;
    const z = u.posToVal(e.offsetX, "x");
    if (!page.depths) return;
    const d = page.depths.reduce((b, v) => (Math.abs(v - z) < Math.abs(b - z) ? v : b));
    follow(d);
  });
}

export function drawProfile(run, k) {
  const values = run.profiles(k);
  const n = page.depths.length;
  const xs = [0, ...page.depths];
  const num = [finite(run.stepSurface(k))];
  const exact = [finite(run.stepSurface(k))];
  for (let i = 0; i < n; ++i) {
    num.push(finite(values[i]));
    exact.push(finite(values[n + i]));
  }
  const envelope = envelopeTo(run, k);
  const min = [null, ...envelope.min.map(finite)];
  const max = [null, ...envelope.max.map(finite)];
  page.plots.profile.setData([xs, num, exact, min, max]);
}

export function makeTimePlot() {
  const div = $("plot-time");
  div.innerHTML = "";
  const series = [{ label: "t (h)" }, { label: "surface", stroke: "#888", width: 1 }];
  page.followed.forEach((d, j) => {
    series.push({ label: d + " cm", stroke: colours[j % 4], width: 2 });
    series.push({ label: d + " cm exact", stroke: colours[j % 4], dash: [6, 4], width: 1 });
  });
  const opts = {
    ...plotSize(div),
    legend: { live: false },
    scales: { x: { time: false } },
    axes: [{ label: "model time (h)" }, { label: "°C", values: axisNumbers, size: 70 }],
    series,
  };
  page.plots.time = new uPlot(opts, series.map(() => []), div);
}

export function drawTime(k) {
  if (!page.plots.time || page.plots.time.series.length !== 2 + 2 * page.followed.length) {
    makeTimePlot();
  }
  const end = k + 1;
  const data = [page.series.time.slice(0, end), page.series.surface.slice(0, end)];
  for (const s of page.series.at) {
    data.push(s.num.slice(0, end), s.exact.slice(0, end));
  }
  page.plots.time.setData(data);
}

export function makeFluxPlot() {
  const div = $("plot-flux");
  div.innerHTML = "";
  const opts = {
    ...plotSize(div),
    legend: { live: false },
    scales: { x: { time: false } },
    axes: [{ label: "depth (cm)" }, { label: "W/m² (down +)", values: axisNumbers, size: 70 }],
    series: [
      { label: "depth (cm)" },
      { label: "numerical", stroke: "#1f4e79", width: 2 },
      { label: "exact", stroke: "#c0392b", dash: [6, 4], width: 1.5 },
    ],
    hooks: { draw: [markHook] },
  };
  page.plots.flux = new uPlot(opts, [[0], [null], [null]], div);
}

export function drawFlux(run, k) {
  const values = run.fluxes(k);
  const n = values.length / 3;
  const xs = [], num = [], exact = [];
  for (let i = 0; i < n; ++i) {
    xs.push(values[i]);
    num.push(finite(values[n + i]));
    exact.push(finite(values[2 * n + i]));
  }
  page.plots.flux.setData([xs, num, exact]);
}

// The daily waves' chart, and the yearly waves' of a run that shows a year.
export function makeWavesPlot() {
  page.plots.waves = wavesPlot($("plot-waves"));
  page.plots.yearly = wavesPlot($("plot-yearly"));
}

function wavesPlot(div) {
  div.innerHTML = "";
  const point = (colour) => ({ show: true, size: 6, stroke: colour, fill: colour });
  const opts = {
    ...plotSize(div),
    legend: { live: false },
    scales: { x: { time: false }, lag: {} },
    axes: [
      { label: "depth (cm)" },
      { label: "amplitude (°C)", stroke: "#1f4e79" },
      { label: "lag (h)", scale: "lag", side: 1, grid: { show: false }, stroke: "#d95f02" },
    ],
    series: [
      { label: "depth (cm)" },
      { label: "amplitude, fitted", stroke: "#1f4e79", width: 0, points: point("#1f4e79") },
      { label: "amplitude, exact", stroke: "#1f4e79", width: 1.5, points: { show: false } },
      { label: "lag, fitted", scale: "lag", stroke: "#d95f02", width: 0, points: point("#d95f02") },
      { label: "lag, exact", scale: "lag", stroke: "#d95f02", width: 1.5, points: { show: false } },
    ],
    hooks: { draw: [markHook] },
  };
  return new uPlot(opts, [[], [], [], [], []], div);
}

export function clearWaves() {
  page.plots.waves.setData([[], [], [], [], []]);
  page.plots.yearly.setData([[], [], [], [], []]);
  $("figure-yearly").hidden = true;
  $("readout").tBodies[0].innerHTML = "";
}

// The fitted waves at the written depths and the exact lines on one x axis.
export function drawWaves(result) {
  const rows = new Map();
  const put = (z, k, v) => {
    if (!rows.has(z)) rows.set(z, [null, null, null, null]);
    rows.get(z)[k] = finite(v);
  };
  for (const w of result.waves) {
    put(Number(w.depth_cm), 0, Number(w.amplitude_C));
    put(Number(w.depth_cm), 2, Number(w.lag_h));
  }
  for (const [z, amplitude, lag] of result.exact) {
    put(z, 1, amplitude);
    put(z, 3, lag);
  }
  const zs = [...rows.keys()].sort((a, b) => a - b);
  const column = (k) => zs.map((z) => rows.get(z)[k]);
  page.plots.waves.setData([zs, column(0), column(1), column(2), column(3)]);
  drawYearlyWaves(result);
}

// The yearly waves at the written depths, the closed form's fitted alike
// beside them; shown for a run that shows a whole year.
function drawYearlyWaves(result) {
  $("figure-yearly").hidden = !result.shows_year;
  const waves = result.yearly_waves || [];
  const zs = waves.map((w) => Number(w.depth_cm));
  const column = (name) => waves.map((w) => finite(Number(w[name])));
  page.plots.yearly.setData([zs, column("amplitude_C"), column("exact_amplitude_C"), column("lag_h"), column("exact_lag_h")]);
}

// Each plot follows its box's width (the window turned, the layout changed).
export function followWidths() {
  const plots = [["profile", "plot-profile"], ["time", "plot-time"], ["waves", "plot-waves"], ["flux", "plot-flux"], ["growth", "plot-growth"], ["yearly", "plot-yearly"]];
  const observer = new ResizeObserver(() => {
    for (const [name, id] of plots) {
      const u = page.plots[name];
      const size = plotSize($(id));
      if (u && (u.width !== size.width || u.height !== size.height)) u.setSize(size);
    }
  });
  for (const figure of document.querySelectorAll(".plots figure")) observer.observe(figure);
}
