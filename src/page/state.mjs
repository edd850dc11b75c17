// The page's state, shared by its modules: the model, the option table, the
// case as the link holds it, the run being shown; and the small helpers
// every module uses.

export const $ = (id) => document.getElementById(id);
export const page = {
  model: null,
  table: null, // the option table and the soils, from the model
  pairs: [], // [name, value] as the fragment gives them, in order
  lastGood: null, // the last case that could run, as name=value lines
  run: null, // the Run being stepped or shown
  runText: null,
  frame: 0, // the kept step shown
  playing: false,
  followed: [], // depths (cm) followed in time
  timings: {}, // milliseconds: the last run's, and the model's start
  plots: {},
};
window.soilPage = page;

// A value a chart can draw: past 10¹⁵ °C (a blow-up's last steps) a chart's
// range would overflow and lose its axis numbers; the growth chart shows
// those steps' size instead, as a power of ten.
export const drawable = 1e15;
export const finite = (v) => (Number.isFinite(v) && Math.abs(v) < drawable ? v : null);

// A number in digits significant figures; from a million on, and below
// 10⁻⁴, as m·10ⁿ (2.155·10¹⁴, not 215500000000000).
export const fmt = (v, digits = 4) => {
  if (v === null || v === undefined) return "—";
  if (!Number.isFinite(v)) return String(v);
  const size = Math.abs(v);
  if (size !== 0 && (size >= 1e6 || size < 1e-4)) {
    const [mantissa, exponent] = v.toExponential(digits - 1).split("e");
    const superscript = (text) => [...text.replace(/^\+/, "")].map((c) => "⁰¹²³⁴⁵⁶⁷⁸⁹"["0123456789".indexOf(c)] || "⁻").join("");
    return Number(mantissa).toString() + "·10" + superscript(exponent);
  }
  return Number(v.toPrecision(digits)).toString();
};

export const optionRow = (name) => page.table.options.find((o) => o.name === name);
export const defaultOf = (name) => optionRow(name).default;
