// Frozen ground: the ice content against depth at the frame shown, the frost
// depth through the run (the deepest ice, which latent heat holds back, and
// the 0 °C front a thermometer sees), a readout of both; and the freezing
// controls, which mean nothing while the top soil holds no water: disabled
// then, their values held aside and given back with the water.
import { setOption, valueOf } from "./link.mjs";
import { plotSize } from "./plots.mjs";
import { $, defaultOf, finite, fmt, page } from "./state.mjs";

const freezingOptions = ["freezing-point", "freezing-range", "frozen-capacity", "frozen-conductivity"];

const topWater = () => Number(valueOf("water") ?? defaultOf("water"));

// The freezing controls enabled only while the top soil holds water.
export function showFreezingControls() {
  const dry = !(topWater() > 0);
  for (const name of freezingOptions) {
    for (const id of ["in-" + name, "in-" + name + "-range"]) {
      if ($(id)) $(id).disabled = dry;
    }
  }
}

// Before a changed case is read: with the water gone, the freezing options
// leave the link (a dry soil has no freezing curve to give) and wait; with
// the water back, they return.
export function holdFreezingOptions() {
  page.heldFreezing = page.heldFreezing || {};
  const dry = !(topWater() > 0);
  for (const name of freezingOptions) {
    if (dry && valueOf(name) !== undefined) {
      page.heldFreezing[name] = valueOf(name);
      setOption(name, undefined);
    } else if (!dry && page.heldFreezing[name] !== undefined) {
      if (valueOf(name) === undefined) setOption(name, page.heldFreezing[name]);
      delete page.heldFreezing[name];
    }
  }
}

function figure(id, caption) {
  const box = document.createElement("figure");
  box.className = "frost";
  const title = document.createElement("figcaption");
  title.textContent = caption;
  const plot = document.createElement("div");
  plot.id = id;
  plot.className = "plot";
  box.append(title, plot);
  return box;
}

// The two figures, after the page's own, and the readout above them.
export function makeFrostPlots() {
  const plots = document.querySelector(".plots");
  const ice = figure("plot-ice", "Ice content against depth (cm³ of ice per cm³ of soil)");
  const depth = figure("plot-frost", "Frost depth against time: the deepest ice and the 0 °C front");
  const readout = document.createElement("output");
  readout.id = "frost-depth";
  readout.className = "frost-readout";
  depth.querySelector("figcaption").append(readout);
  plots.append(ice, depth);
  const base = { legend: { live: false }, scales: { x: { time: false } } };
  page.plots.ice = new uPlot({
    ...base,
    ...plotSize($("plot-ice")),
    axes: [{ label: "depth (cm)" }, { label: "ice (cm³/cm³)" }],
    series: [{ label: "depth (cm)" }, { label: "ice content", stroke: "#4a90d9", width: 2, fill: "rgba(74,144,217,0.2)" }],
    hooks: { draw: [frontMarks] },
  }, [[], []], $("plot-ice"));
  page.plots.frost = new uPlot({
    ...base,
    ...plotSize($("plot-frost")),
    scales: { x: { time: false }, y: { dir: -1 } },
    axes: [{ label: "model time (h)" }, { label: "depth (cm), down" }],
    series: [
      { label: "t (h)" },
      { label: "deepest ice", stroke: "#4a90d9", width: 2 },
      { label: "0 °C front", stroke: "#c0392b", dash: [6, 4], width: 1.5 },
    ],
  }, [[], [], []], $("plot-frost"));
  const observer = new ResizeObserver(() => {
    for (const [name, id] of [["ice", "plot-ice"], ["frost", "plot-frost"]]) {
      const u = page.plots[name];
      const size = plotSize($(id));
      if (u.width !== size.width || u.height !== size.height) u.setSize(size);
    }
  });
  for (const box of plots.querySelectorAll("figure.frost")) observer.observe(box);
}

// On the ice profile: the 0 °C front (red, dashed) and the deepest ice
// (blue) of the frame shown.
function frontMarks(u) {
  const shown = page.frostShown;
  if (!shown) return;
  const ctx = u.ctx;
  ctx.save();
  ctx.lineWidth = 1.5;
  for (const [z, colour, dash] of [[shown.zero, "#c0392b", [6, 4]], [shown.ice, "#4a90d9", []]]) {
    if (z === null) continue;
    const x = u.valToPos(z, "x", true);
    ctx.strokeStyle = colour;
    ctx.setLineDash(dash);
    ctx.beginPath();
    ctx.moveTo(x, u.bbox.top);
    ctx.lineTo(x, u.bbox.top + u.bbox.height);
    ctx.stroke();
  }
  ctx.restore();
}

// Frame k of the run: its ice profile and fronts, and the fronts up to it.
export function drawFrost(run, k) {
  if (!page.plots.frost) return;
  const wet = run.holdsWater();
  const fronts = Array.from(run.frost());
  const n = fronts.length / 2;
  const end = Math.min(k + 1, n);
  const ice = fronts.slice(0, end).map(finite);
  const zero = fronts.slice(n, n + end).map(finite);
  page.frostShown = { ice: wet ? ice[end - 1] ?? null : null, zero: zero[end - 1] ?? null };
  page.plots.frost.setData([page.series.time.slice(0, end), wet ? ice : ice.map(() => null), zero]);
  $("plot-ice").closest("figure").hidden = !wet;
  if (wet) page.plots.ice.setData([[0, ...page.depths], [null, ...Array.from(run.ice(k)).map(finite)]]);
  $("frost-depth").textContent = frostText(wet, page.frostShown, ice, zero);
}

function frostText(wet, shown, ice, zero) {
  const deepest = (values) => values.reduce((a, v) => (v !== null && (a === null || v > a) ? v : a), null);
  const at = (z) => (z === null ? "none" : fmt(z) + " cm");
  const now = "now: 0 °C front " + at(shown.zero);
  if (!wet) {
    return now + ", deepest " + at(deepest(zero)) + " (no water: latent heat left out)";
  }
  return now + ", ice to " + at(shown.ice) + "; deepest ice so far " + at(deepest(ice));
}
