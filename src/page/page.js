// The page: controls and the URL fragment hold a case as soillab run's
// options; the model (WebAssembly, SoilModel) checks it, runs it in slices
// and fits its waves; uPlot draws what it returns. No physics here: every
// number shown comes from the model.
"use strict";

(function () {
  const $ = (id) => document.getElementById(id);
  const page = {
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

  // ---- the fragment --------------------------------------------------------

  function readFragment() {
    const text = location.hash.replace(/^#/, "");
    const pairs = [];
    for (const part of text.split("&")) {
      if (!part) continue;
      const eq = part.indexOf("=");
      const name = eq < 0 ? part : part.slice(0, eq);
      const value = eq < 0 ? "" : part.slice(eq + 1);
      try {
        pairs.push([decodeURIComponent(name), decodeURIComponent(value)]);
      } catch (e) {
        pairs.push([name, value]);
      }
    }
    return pairs;
  }

  // Values keep ':' and ',' readable, as a teacher types them.
  const encode = (text) =>
    encodeURIComponent(text).replace(/%3A/gi, ":").replace(/%2C/gi, ",");

  function fragmentOf(pairs) {
    return pairs.map(([n, v]) => encode(n) + "=" + encode(v)).join("&");
  }

  const caseText = (pairs) => pairs.map(([n, v]) => n + "=" + v.replace(/\n/g, " ")).join("\n");

  function valueOf(name) {
    const pair = page.pairs.find(([n]) => n === name);
    return pair ? pair[1] : undefined;
  }

  // Sets (or, with undefined, removes) one option, keeping the others' order.
  function setOption(name, value) {
    const at = page.pairs.findIndex(([n]) => n === name);
    if (value === undefined) {
      if (at >= 0) page.pairs.splice(at, 1);
    } else if (at >= 0) {
      page.pairs[at] = [name, value];
    } else {
      page.pairs.push([name, value]);
    }
  }

  function writeFragment() {
    const fragment = fragmentOf(page.pairs);
    const url = location.href.replace(/#.*$/, "") + (fragment ? "#" + fragment : "");
    history.replaceState(null, "", url);
    $("link").href = url;
  }

  // ---- the controls ----------------------------------------------------------

  const optionRow = (name) => page.table.options.find((o) => o.name === name);
  const defaultOf = (name) => optionRow(name).default;

  // Each number option's row: label, slider, number field and message.
  function buildNumberRows() {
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
  function fillChoices() {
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

  function soilNamed(name) {
    return page.table.soils.find((s) => s.name === name);
  }

  // The controls show the case's values: given, else the soil's, else the default.
  function showValues() {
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
  }

  // The options of the time-step group, the first of them the default way.
  const stepKinds = () => page.table.options.filter((o) => o.group === "time step").map((o) => o.name);

  function showStepKind() {
    const kinds = stepKinds();
    const kind = kinds.find((k) => valueOf(k) !== undefined) || kinds[0];
    $("in-step-kind").value = kind;
    for (const row of document.querySelectorAll(".step-row")) {
      row.hidden = row.dataset.number !== kind;
    }
  }

  // bottom and initial: a name, or a temperature.
  function showChoice(name, numberKind, numberId) {
    const value = valueOf(name);
    const kind = $("in-" + name + "-kind");
    const named = value === undefined || [...kind.options].some((o) => o.value === value);
    kind.value = named ? value || defaultOf(name) : numberKind;
    $(numberId).hidden = named;
    if (!named && document.activeElement !== $(numberId)) $(numberId).value = value;
  }

  function layerValues() {
    return page.pairs.filter(([n]) => n === "layer").map(([, v]) => v);
  }

  function showLayer() {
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
  function setLayers(values) {
    const kept = page.pairs.filter(([n]) => n !== "layer");
    page.pairs = kept.concat(values.map((v) => ["layer", v]));
  }

  // The first layer from its depth and soil controls; the others as they are.
  function firstLayerFromControls() {
    const layers = layerValues();
    const depth = $("in-layer-depth").value || "10";
    layers[0] = depth + ":" + $("in-layer-soil").value;
    setLayers(layers);
  }

  function wireControls() {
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

  function wireChoice(name, numberKind, numberId) {
    const update = () => {
      const kind = $("in-" + name + "-kind").value;
      const value = kind === numberKind ? $(numberId).value.trim() : kind;
      setOption(name, value === defaultOf(name) ? undefined : value);
      changed();
    };
    $("in-" + name + "-kind").addEventListener("change", update);
    $(numberId).addEventListener("change", update);
  }

  function wireLayer() {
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

  // ---- checking and running --------------------------------------------------

  function clearMessages() {
    for (const m of document.querySelectorAll("output.message, p.message")) m.textContent = "";
    for (const m of document.querySelectorAll("[aria-invalid]")) m.removeAttribute("aria-invalid");
  }

  function showMessage(option, text) {
    const box = $("msg-" + option) || $("msg-case");
    box.textContent = box.textContent ? box.textContent + " " + text : text;
    const input = $("in-" + option) || $("in-" + option + "-kind");
    if (input) input.setAttribute("aria-invalid", "true");
  }

  function changed() {
    writeFragment();
    evaluate();
  }

  // Checks the case in the model; runs it when it can run, else keeps the
  // last good case and says why beside each control at fault.
  function evaluate() {
    const text = caseText(page.pairs);
    const theCase = new page.model.Case(text);
    const verdict = JSON.parse(theCase.verdict());
    clearMessages();
    showValues();
    for (const r of verdict.refusals) showMessage(r.option, r.message);
    if (verdict.problem) {
      for (const o of verdict.problem_options) showMessage(o, verdict.problem);
      if (!verdict.problem_options.length) showMessage("case", verdict.problem);
    }
    const good = verdict.refusals.length === 0 && !verdict.problem;
    document.body.dataset.caseState = good ? "good" : "refused";
    if (!good) {
      theCase.delete();
      setStatus(page.lastGood === null ? "this case cannot run" : "showing the last good case");
      return;
    }
    $("command").textContent = verdict.command;
    page.verdict = verdict;
    if (text !== page.runText) startRun(theCase, text);
    theCase.delete();
  }

  function setStatus(text) {
    $("status").textContent = text;
  }

  // Steps the run in slices of about 15 ms, so that the page answers between them.
  function startRun(theCase, text) {
    if (page.run) page.run.delete();
    page.run = new page.model.Run(theCase);
    page.runText = text;
    page.lastGood = text;
    page.frame = 0;
    page.result = null;
    page.followed = [];
    document.body.dataset.run = "running";
    const run = page.run;
    const started = performance.now();
    page.timings.compute_ms = 0;
    let slice = 500;
    const work = () => {
      if (run !== page.run) return; // a newer case took over
      const t0 = performance.now();
      const over = run.advance(slice);
      const spent = performance.now() - t0;
      page.timings.compute_ms += spent;
      slice = Math.max(1, Math.min(1e7, Math.round(slice * (spent > 0 ? 15 / spent : 4))));
      if (over) {
        page.timings.run_ms = performance.now() - started;
        finishRun(run);
      } else {
        setStatus("running: " + run.stepCount() + " steps kept");
        refreshFrames();
        setTimeout(work, 0);
      }
    };
    prepareRun(run);
    work();
  }

  function prepareRun(run) {
    page.depths = null;
    page.envelope = null;
    page.series = { time: [], surface: [] };
    $("blowup").hidden = true;
    clearWaves();
  }

  // The last kept step, or for a run that overflowed the last one before it
  // did, where the growing zigzag can still be drawn.
  function lastFiniteFrame(run, difference) {
    let k = run.stepCount() - 1;
    if (!difference.finite) {
      while (k > 0 && run.stepTime(k) >= difference.time_h) --k;
    }
    return k;
  }

  function finishRun(run) {
    page.result = JSON.parse(run.result());
    refreshFrames();
    showResult(page.result);
    offerFiles(run);
    setStatus(
      "done: " + run.stepCount() + " steps kept, run in " + page.timings.run_ms.toFixed(1) + " ms"
    );
    document.body.dataset.run = "done";
    document.body.dataset.runCase = page.runText;
    if (!page.playing) showFrame(lastFiniteFrame(run, page.result.difference));
  }

  // ---- the kept steps -----------------------------------------------------------

  const finite = (v) => (Number.isFinite(v) ? v : null);

  // Takes the steps kept since last time into the time series and the envelope.
  function refreshFrames() {
    const run = page.run;
    const count = run.stepCount();
    if (count === 0) return;
    if (!page.depths) {
      page.depths = Array.from(run.depths());
      const n = page.depths.length;
      page.envelope = { min: new Array(n).fill(Infinity), max: new Array(n).fill(-Infinity) };
      page.followed = defaultFollowed(page.depths);
      page.series.at = page.followed.map(() => ({ num: [], exact: [] }));
    }
    for (let k = page.series.time.length; k < count; ++k) takeStep(run, k);
    $("frame").max = String(count - 1);
  }

  function takeStep(run, k) {
    const values = run.profiles(k);
    const n = page.depths.length;
    page.series.time.push(run.stepTime(k));
    page.series.surface.push(finite(run.stepSurface(k)));
    for (let i = 0; i < n; ++i) {
      const v = values[i];
      if (v < page.envelope.min[i]) page.envelope.min[i] = v;
      if (v > page.envelope.max[i]) page.envelope.max[i] = v;
    }
    page.followed.forEach((depth, j) => {
      const i = page.depths.indexOf(depth);
      page.series.at[j].num.push(finite(values[i]));
      page.series.at[j].exact.push(finite(values[n + i]));
    });
  }

  // Two depths to follow at first: near 5 and 15 cm, as compare draws.
  function defaultFollowed(depths) {
    const nearest = (target) =>
      depths.reduce((best, d) => (Math.abs(d - target) < Math.abs(best - target) ? d : best));
    return [...new Set([nearest(5), nearest(15)])];
  }

  function follow(depth) {
    const at = page.followed.indexOf(depth);
    if (at >= 0) page.followed.splice(at, 1);
    else page.followed.push(depth);
    if (page.followed.length > 4) page.followed.shift();
    // Rebuild the followed series from the kept steps.
    const run = page.run;
    const n = page.depths.length;
    page.series.at = page.followed.map(() => ({ num: [], exact: [] }));
    for (let k = 0; k < page.series.time.length; ++k) {
      const values = run.profiles(k);
      page.followed.forEach((d, j) => {
        const i = page.depths.indexOf(d);
        page.series.at[j].num.push(finite(values[i]));
        page.series.at[j].exact.push(finite(values[n + i]));
      });
    }
    makeTimePlot();
    showFrame(page.frame);
  }

  // ---- playback ------------------------------------------------------------------

  const speeds = [1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144];

  function showFrame(k) {
    const run = page.run;
    if (!run || run.stepCount() === 0) return;
    k = Math.max(0, Math.min(k, run.stepCount() - 1));
    page.frame = k;
    $("frame").value = String(k);
    $("time-text").textContent = "t = " + run.stepTime(k).toFixed(2) + " h";
    drawProfile(run, k);
    drawFlux(run, k);
    drawTime(k);
  }

  function tick() {
    if (!page.playing) return;
    const run = page.run;
    if (run && run.stepCount() > 0) {
      const last = run.stepCount() - 1;
      const next = page.frame + speeds[Number($("speed").value)];
      // A run still being computed is followed; a finished one stops on its last frame.
      showFrame(Math.min(next, last));
      if (next >= last && run.done()) {
        setPlaying(false);
        return;
      }
    }
    requestAnimationFrame(tick);
  }

  function setPlaying(on) {
    const run = page.run;
    // ▶ on a finished run's last frame plays it again from the start.
    if (on && run && run.done() && page.frame >= run.stepCount() - 1) showFrame(0);
    page.playing = on;
    $("play").textContent = on ? "❚❚ pause" : "▶ play";
    $("play").setAttribute("aria-pressed", String(on));
    if (on) requestAnimationFrame(tick);
  }

  function wirePlayer() {
    $("play").addEventListener("click", () => setPlaying(!page.playing));
    $("step").addEventListener("click", () => {
      setPlaying(false);
      showFrame(page.frame + 1);
    });
    const speedText = () =>
      ($("speed-text").textContent = speeds[Number($("speed").value)] + " steps a frame");
    $("speed").addEventListener("input", speedText);
    speedText();
    // The keyboard's way to what a click on the profile does.
    $("follow").addEventListener("change", () => {
      const z = Number($("follow").value);
      if (!page.depths || $("follow").value.trim() === "" || !Number.isFinite(z)) return;
      follow(page.depths.reduce((b, v) => (Math.abs(v - z) < Math.abs(b - z) ? v : b)));
      $("follow").value = "";
    });
    $("frame").addEventListener("input", () => {
      setPlaying(false);
      showFrame(Number($("frame").value));
    });
  }

  // A run that overflowed, or one unstable in theory that has left the exact
  // state by more than a degree, is said to blow up.
  function checkBlowup() {
    const result = page.result;
    const box = $("blowup");
    if (!result) return;
    const d = result.difference;
    const s = page.verdict.setup;
    if (!d.finite) {
      box.textContent = "The scheme blew up: the numbers overflowed (first at " + d.depth_cm +
        " cm, t = " + fmt(d.time_h) + " h).";
    } else if (d.blown_up) {
      box.textContent = "The scheme is blowing up: " + fmt(d.max_abs_C) + " °C from the exact state at " +
        fmt(d.depth_cm) + " cm, t = " + fmt(d.time_h) + " h.";
    } else {
      box.hidden = true;
      return;
    }
    box.textContent += " Stable in theory: " + s.verdict + "; an error mode grows " +
      fmt(s.amplification, 4) + " times a step.";
    box.hidden = false;
  }

  // ---- plots ---------------------------------------------------------------------

  const colours = ["#1b9e77", "#d95f02", "#7570b3", "#e7298a"];

  function plotSize(div) {
    const width = Math.max(260, Math.floor(div.parentElement.clientWidth - 12) || 480);
    return { width, height: Math.round(Math.min(320, Math.max(200, width * 0.55))) };
  }

  // Vertical lines at the faces between soils, and the 0 °C line.
  function markHook(u) {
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

  function makeProfilePlot() {
    const div = $("plot-profile");
    div.innerHTML = "";
    const opts = {
      ...plotSize(div),
      legend: { live: false },
      scales: { x: { time: false } },
      axes: [{ label: "depth (cm)" }, { label: "°C" }],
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

  function drawProfile(run, k) {
    const values = run.profiles(k);
    const n = page.depths.length;
    const xs = [0, ...page.depths];
    const num = [finite(run.stepSurface(k))];
    const exact = [finite(run.stepSurface(k))];
    for (let i = 0; i < n; ++i) {
      num.push(finite(values[i]));
      exact.push(finite(values[n + i]));
    }
    const min = [null, ...page.envelope.min.map(finite)];
    const max = [null, ...page.envelope.max.map(finite)];
    page.plots.profile.setData([xs, num, exact, min, max]);
  }

  function makeTimePlot() {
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
      axes: [{ label: "model time (h)" }, { label: "°C" }],
      series,
    };
    page.plots.time = new uPlot(opts, series.map(() => []), div);
  }

  function drawTime(k) {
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

  function makeFluxPlot() {
    const div = $("plot-flux");
    div.innerHTML = "";
    const opts = {
      ...plotSize(div),
      legend: { live: false },
      scales: { x: { time: false } },
      axes: [{ label: "depth (cm)" }, { label: "W/m², downward positive" }],
      series: [
        { label: "depth (cm)" },
        { label: "numerical", stroke: "#1f4e79", width: 2 },
        { label: "exact", stroke: "#c0392b", dash: [6, 4], width: 1.5 },
      ],
      hooks: { draw: [markHook] },
    };
    page.plots.flux = new uPlot(opts, [[0], [null], [null]], div);
  }

  function drawFlux(run, k) {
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

  function makeWavesPlot() {
    const div = $("plot-waves");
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
    page.plots.waves = new uPlot(opts, [[], [], [], [], []], div);
  }

  function clearWaves() {
    page.plots.waves.setData([[], [], [], [], []]);
    $("readout").tBodies[0].innerHTML = "";
  }

  // The fitted waves at the written depths and the exact lines on one x axis.
  function drawWaves(result) {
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
  }

  // ---- readouts -------------------------------------------------------------------

  function showResult(result) {
    const body = $("readout").tBodies[0];
    body.innerHTML = "";
    for (const w of result.waves) {
      const tr = body.insertRow();
      for (const key of ["depth_cm", "amplitude_C", "lag_h", "mean_C"]) {
        tr.insertCell().textContent = w[key];
      }
    }
    drawWaves(result);
    $("summary").textContent = result.summary + (result.wave_error ? "waves: " + result.wave_error + "\n" : "");
    showFacts(page.verdict, result);
    checkBlowup();
  }

  const fmt = (v, digits = 4) =>
    v === null || v === undefined ? "—" : Number.isFinite(v) ? Number(v.toPrecision(digits)).toString() : String(v);

  function showFacts(verdict, result) {
    const s = verdict.setup;
    const facts = [];
    for (const soil of verdict.column.soils) {
      const where = soil.top_cm === 0 ? "top soil" : "from " + fmt(soil.top_cm) + " cm";
      facts.push([
        "damping depth, " + where + (soil.name ? " (" + soil.name + ")" : ""),
        fmt(soil.zd) + " cm; the daily wave is late " + fmt(soil.lag_per_cm * 60, 3) +
          " min a cm, κ = " + fmt(soil.kappa) + " cm²/h",
      ]);
    }
    facts.push(["grid", "N = " + s.N + " interior nodes, dt = " + fmt(s.dt) + " h, " + s.steps + " steps"]);
    facts.push(["stable in theory", s.verdict + "; largest amplification per step " + fmt(s.amplification, 6)]);
    const d = result.difference;
    facts.push([
      "largest |numerical − exact|",
      d.finite ? fmt(d.max_abs_C) + " °C at " + fmt(d.depth_cm) + " cm, t = " + fmt(d.time_h) + " h" : "not a number: the scheme blew up",
    ]);
    for (const w of verdict.warnings) facts.push(["not accurate", w.text]);
    if (page.timings.run_ms !== undefined) facts.push(["computed in", page.timings.run_ms.toFixed(1) + " ms"]);
    $("facts").innerHTML = "";
    for (const [term, text] of facts) {
      const dt = document.createElement("dt");
      dt.textContent = term;
      const dd = document.createElement("dd");
      dd.textContent = text;
      $("facts").append(dt, dd);
    }
  }

  const valueOr = (name) => valueOf(name) || defaultOf(name);

  // ---- downloads ---------------------------------------------------------------------

  // The run's files as links: a click downloads them as any link would.
  // profiles.csv is made in parts of about 15 ms after the run (a long run's
  // is megabytes), so that the page answers its user meanwhile.
  function offerFiles(run) {
    const links = [$("download-case"), $("download-profiles")];
    for (const a of links) a.setAttribute("aria-disabled", "true");
    const parts = [];
    let next = 0, chunk = 20;
    const offer = (a, blobParts, type) => {
      if (a.href) URL.revokeObjectURL(a.href);
      a.href = URL.createObjectURL(new Blob(blobParts, { type }));
      a.removeAttribute("aria-disabled");
    };
    const work = () => {
      if (run !== page.run) return; // a newer case took over
      const t0 = performance.now();
      parts.push(run.profilesCsvPart(next, chunk));
      next += chunk;
      const spent = performance.now() - t0;
      chunk = Math.max(1, Math.round(chunk * (spent > 0 ? Math.min(4, 15 / spent) : 4)));
      if (next < run.stepCount() || next === 0) {
        setTimeout(work, 0);
        return;
      }
      offer(links[0], [run.caseJson()], "application/json");
      offer(links[1], parts, "text/csv");
      document.body.dataset.files = page.runText;
    };
    setTimeout(work, 0);
  }

  // Each plot follows its box's width (the window turned, the layout changed).
  function followWidths() {
    const plots = [["profile", "plot-profile"], ["time", "plot-time"], ["waves", "plot-waves"], ["flux", "plot-flux"]];
    const observer = new ResizeObserver(() => {
      for (const [name, id] of plots) {
        const u = page.plots[name];
        const size = plotSize($(id));
        if (u && (u.width !== size.width || u.height !== size.height)) u.setSize(size);
      }
    });
    for (const figure of document.querySelectorAll(".plots figure")) observer.observe(figure);
  }

  // ---- start -------------------------------------------------------------------------

  async function start() {
    const t0 = performance.now();
    page.model = await SoilModel();
    page.timings.model_start_ms = performance.now() - t0;
    page.table = JSON.parse(page.model.optionTable());
    buildNumberRows();
    fillChoices();
    wireControls();
    wirePlayer();
    makeProfilePlot();
    makeTimePlot();
    makeFluxPlot();
    makeWavesPlot();
    followWidths();
    page.pairs = readFragment();
    writeFragment();
    evaluate();
    window.addEventListener("hashchange", () => {
      page.pairs = readFragment();
      evaluate();
    });
  }

  page.ready = start().catch((e) => {
    setStatus("the model could not start: " + e);
    document.body.dataset.run = "failed";
    throw e;
  });
})();
