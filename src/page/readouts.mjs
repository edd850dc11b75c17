// The readouts: the fitted waves, the summary, the facts of the case, the
// blow-up warning, and the run's files to download.
import { drawWaves } from "./plots.mjs";
import { $, drawable, fmt, page } from "./state.mjs";
import { diffusivityText } from "./units.mjs";
import { showVerdict } from "./verdict.mjs";

// state by more than a degree, is said to blow up.
export function checkBlowup() {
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
  // Said, so that a numerical curve gone from the profile is not taken for
  // one that agrees with the exact state.
  if (!d.finite || d.max_abs_C >= drawable) {
    box.textContent += " The temperature charts leave out values past 10¹⁵ °C; the chart of the scheme's error growing shows how large they grew.";
  }
  box.hidden = false;
}

export function showResult(result) {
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
  showVerdict(page.verdict, result);
  checkBlowup();
}

export function showFacts(verdict, result) {
  const s = verdict.setup;
  const facts = [];
  for (const soil of verdict.column.soils) {
    const where = soil.top_cm === 0 ? "top soil" : "from " + fmt(soil.top_cm) + " cm";
    facts.push([
      "damping depth, " + where + (soil.name ? " (" + soil.name + ")" : ""),
      fmt(soil.zd) + " cm; the daily wave is late " + fmt(soil.lag_per_cm * 60, 3) +
        " min a cm, κ = " + diffusivityText(soil.kappa),
    ]);
  }
  facts.push(["grid", "N = " + s.N + " interior nodes, dt = " + fmt(s.dt) + " h, " + s.steps + " steps"]);
  facts.push(["stable in theory", s.verdict + "; largest amplification per step " + fmt(s.amplification, 6)]);
  const d = result.difference;
  facts.push([
    d.settles ? "largest |numerical − periodic state|, the start's own difference" : "largest |numerical − exact|",
    d.finite ? fmt(d.max_abs_C) + " °C at " + fmt(d.depth_cm) + " cm, t = " + fmt(d.time_h) + " h" : "not a number: the scheme blew up",
  ]);
  if (d.settles && d.finite) {
    facts.push(["largest difference over the last 24 h", fmt(d.last_day_max_C) + " °C: the scheme's own and what is left of the start"]);
  }
  for (const w of verdict.warnings) facts.push(["not accurate", w.text]);
  // Why the wave plot and the readout are empty, in sight rather than in
  // the folded summary.
  if (result.wave_error) facts.push(["no fitted wave", result.wave_error]);
  if (result.yearly_error) facts.push(["no fitted yearly wave", result.yearly_error]);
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

// The run's files as links: a click downloads them as any link would.
// profiles.csv is made in parts of about 15 ms after the run (a long run's
// is megabytes), so that the page answers its user meanwhile.
export function offerFiles(run) {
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
