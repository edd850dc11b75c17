// The controls: built from the model's option table (labels, choices, the
// time-step group, defaults), showing the case's values, setting them, and
// the messages beside them.
import { holdFreezingOptions, showFreezingControls } from "./frost.mjs";
import { setOption, valueOf, valueOr, writeFragment } from "./link.mjs";
import { evaluate } from "./run.mjs";
import { $, defaultOf, optionRow, page } from "./state.mjs";
import { showSiUnits } from "./units.mjs";

// Each number option's row: label, slider, number field and message.
export function buildNumberRows() {
  for (const row of document.querySelectorAll("[data-number]")) {
    const name = row.dataset.number;
    const option = optionRow(name);
    row.innerHTML = "";
    const label = document.createElement("label");
    label.htmlFor = "in-" + name;
    label.textContent = option.label;
    label.title = option.help;
    const range = document.createElement("input");
    range.type = "range";
    range.id = "in-" + name + "-range";
    range.setAttribute("aria-label", option.label + ", slider");
    for (const key of ["min", "max", "step"]) range[key] = row.dataset[key];
    const number = document.createElement("input");
    number.type = "text";
    number.inputMode = "decimal";
    number.id = "in-" + name;
    number.dataset.option = name;
    number.title = option.help;
    if (row.dataset.optional) number.placeholder = row.dataset.optional;
    const message = document.createElement("output");
    message.className = "message";
    message.id = "msg-" + name;
    row.append(label, range, number, message);
    range.addEventListener("input", () => {
      number.value = range.value;
      setOption(name, range.value);
      changed();
    });
    number.addEventListener("change", () => {
      setOption(name, number.value.trim() === "" ? undefined : number.value.trim());
      changed();
    });
  }
}

// Every choice from the option table: the soils, the ways to set the time
// step (its group), the boundary treatments, and the bottoms and starts by
// name, beside a temperature.
export function fillChoices() {
  const fill = (id, entries) => {
    const select = $(id);
    select.innerHTML = "";
    for (const [value, text] of entries) select.add(new Option(text, value));
  };
  const named = (name) => optionRow(name).choices.map((c) => [c, c]);
  fill("in-soil", [["", "(the numbers below)"], ...named("soil")]);
  fill("in-layer-soil", named("soil"));
  $("in-layer-soil").value = named("soil").some(([n]) => n === "clay-saturated")
    ? "clay-saturated"
    : named("soil")[0][0];
  fill("in-step-kind", stepKinds().map((k) => [k, optionRow(k).label]));
  fill("in-boundary", named("boundary"));
  fill("in-bottom-kind", [...named("bottom"), ["held", "held at a temperature (°C)"]]);
  fill("in-initial-kind", [...named("initial"), ["uniform", "a uniform temperature (°C)"]]);
  for (const name of ["boundary", "bottom", "initial"]) {
    $(name === "boundary" ? "in-boundary" : "in-" + name + "-kind").title = optionRow(name).help;
  }
}

export function soilNamed(name) {
  return page.table.soils.find((s) => s.name === name);
}

// The controls show the case's values: given, else the soil's, else the default.
export function showValues() {
  const soil = soilNamed(valueOf("soil") || "");
  for (const row of document.querySelectorAll("[data-number]")) {
    const name = row.dataset.number;
    let value = valueOf(name);
    if (value === undefined && soil && (name === "capacity" || name === "conductivity")) {
      value = String(soil[name]);
    }
    if (value === undefined) value = name === "period" ? "" : defaultOf(name);
    const number = $("in-" + name);
    if (document.activeElement !== number) number.value = value;
    const range = $("in-" + name + "-range");
    if (value !== "" && !isNaN(Number(value))) range.value = value;
  }
  $("in-soil").value = valueOf("soil") || "";
  $("in-boundary").value = valueOr("boundary");
  showStepKind();
  showLayer();
  showChoice("bottom", "held", "in-bottom-C");
  showChoice("initial", "uniform", "in-initial-C");
  showFreezingControls();
  showSiUnits();
}

// The options of the time-step group, the first of them the default way.
export const stepKinds = () => page.table.options.filter((o) => o.group === "time step").map((o) => o.name);

export function showStepKind() {
  const kinds = stepKinds();
  const kind = kinds.find((k) => valueOf(k) !== undefined) || kinds[0];
  $("in-step-kind").value = kind;
  for (const row of document.querySelectorAll(".step-row")) {
    row.hidden = row.dataset.number !== kind;
  }
}

// bottom and initial: a name, or a temperature.
export function showChoice(name, numberKind, numberId) {
  const value = valueOf(name);
  const kind = $("in-" + name + "-kind");
  const named = value === undefined || [...kind.options].some((o) => o.value === value);
  kind.value = named ? value || defaultOf(name) : numberKind;
  $(numberId).hidden = named;
  if (!named && document.activeElement !== $(numberId)) $(numberId).value = value;
}

export function layerValues() {
  return page.pairs.filter(([n]) => n === "layer").map(([, v]) => v);
}

export function showLayer() {
  const layers = layerValues();
  $("in-layer-on").checked = layers.length > 0;
  if (document.activeElement !== $("in-layer")) $("in-layer").value = layers.join(" ");
  const first = layers[0] || "";
  const [depth, soil] = first.split(":");
  if (depth) {
    $("in-layer-depth").value = depth;
    $("in-layer-depth-range").value = depth;
  }
  if (soil && soilNamed(soil)) $("in-layer-soil").value = soil;
  const column = Number(valueOf("depth") || defaultOf("depth"));
  if (column > 0) $("in-layer-depth-range").max = String(column);
  for (const id of ["in-layer-depth", "in-layer-depth-range", "in-layer-soil"]) {
    $(id).disabled = layers.length === 0;
  }
}

// The layers as --layer values, replacing those there were.
export function setLayers(values) {
  const kept = page.pairs.filter(([n]) => n !== "layer");
  page.pairs = kept.concat(values.map((v) => ["layer", v]));
}

// The first layer from its depth and soil controls; the others as they are.
export function firstLayerFromControls() {
  const layers = layerValues();
  const depth = $("in-layer-depth").value || "10";
  layers[0] = depth + ":" + $("in-layer-soil").value;
  setLayers(layers);
}

export function wireControls() {
  $("in-soil").addEventListener("change", () => {
    const name = $("in-soil").value;
    setOption("soil", name || undefined);
    if (name) {
      setOption("capacity", undefined);
      setOption("conductivity", undefined);
    }
    changed();
  });
  $("in-boundary").addEventListener("change", () => {
    const v = $("in-boundary").value;
    setOption("boundary", v === defaultOf("boundary") ? undefined : v);
    changed();
  });
  $("in-step-kind").addEventListener("change", () => {
    const kind = $("in-step-kind").value;
    const kinds = stepKinds();
    for (const k of kinds) {
      if (k !== kind) setOption(k, undefined);
    }
    // The other ways start from the step the case has now.
    const setup = page.verdict && page.verdict.setup;
    const now = { dt: setup && setup.dt, "mesh-ratio": setup && setup.largest_mesh_ratio };
    if (kind !== kinds[0] && now[kind]) setOption(kind, String(Number(now[kind].toPrecision(3))));
    changed();
  });
  wireChoice("bottom", "held", "in-bottom-C");
  wireChoice("initial", "uniform", "in-initial-C");
  wireLayer();
}

export function wireChoice(name, numberKind, numberId) {
  const update = () => {
    const kind = $("in-" + name + "-kind").value;
    const value = kind === numberKind ? $(numberId).value.trim() : kind;
    setOption(name, value === defaultOf(name) ? undefined : value);
    changed();
  };
  $("in-" + name + "-kind").addEventListener("change", update);
  $(numberId).addEventListener("change", update);
}

export function wireLayer() {
  $("in-layer-on").addEventListener("change", () => {
    if ($("in-layer-on").checked) {
      const column = Number(valueOf("depth") || defaultOf("depth"));
      $("in-layer-depth").value = String(Math.max(1, Math.round(column / 3)));
      firstLayerFromControls();
    } else {
      setLayers([]);
    }
    changed();
  });
  $("in-layer-depth-range").addEventListener("input", () => {
    $("in-layer-depth").value = $("in-layer-depth-range").value;
    firstLayerFromControls();
    changed();
  });
  for (const id of ["in-layer-depth", "in-layer-soil"]) {
    $(id).addEventListener("change", () => {
      firstLayerFromControls();
      changed();
    });
  }
  $("in-layer").addEventListener("change", () => {
    setLayers($("in-layer").value.split(/\s+/).filter((v) => v));
    changed();
  });
}

export function clearMessages() {
  for (const m of document.querySelectorAll("output.message, p.message")) m.textContent = "";
  for (const m of document.querySelectorAll("[aria-invalid]")) m.removeAttribute("aria-invalid");
}

export function showMessage(option, text) {
  const box = $("msg-" + option) || $("msg-case");
  box.textContent = box.textContent ? box.textContent + " " + text : text;
  const input = $("in-" + option) || $("in-" + option + "-kind");
  if (input) input.setAttribute("aria-invalid", "true");
}

export function changed() {
  holdFreezingOptions();
  writeFragment();
  evaluate();
}
