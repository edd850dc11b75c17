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

export const finite = (v) => (Number.isFinite(v) ? v : null);

export const fmt = (v, digits = 4) =>
  v === null || v === undefined ? "—" : Number.isFinite(v) ? Number(v.toPrecision(digits)).toString() : String(v);

export const optionRow = (name) => page.table.options.find((o) => o.name === name);
export const defaultOf = (name) => optionRow(name).default;
