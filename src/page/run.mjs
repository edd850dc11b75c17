// The case checked and run: one Case read and resolved by the model per
// change, its run stepped in slices so that the page answers between them,
// and the kept steps taken into the series the plots draw.
import { clearMessages, showMessage, showValues } from "./controls.mjs";
import { caseText } from "./link.mjs";
import { showFrame } from "./player.mjs";
import { clearWaves, makeTimePlot } from "./plots.mjs";
import { offerFiles, showResult } from "./readouts.mjs";
import { $, finite, page } from "./state.mjs";
import { showVerdict } from "./verdict.mjs";

// Checks the case in the model; runs it when it can run, else keeps the
// last good case and says why beside each control at fault.
export function evaluate() {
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
  showVerdict(verdict, null);
  if (text !== page.runText) startRun(theCase, text);
  theCase.delete();
}

export function setStatus(text) {
  $("status").textContent = text;
}

// Steps the run in slices of about 15 ms, so that the page answers between them.
export function startRun(theCase, text) {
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

export function prepareRun(run) {
  page.depths = null;
  page.envelope = null;
  page.series = { time: [], surface: [] };
  $("blowup").hidden = true;
  clearWaves();
}

// The last kept step, or for a run that overflowed the last one before it
// did, where the growing zigzag can still be drawn.
export function lastFiniteFrame(run, difference) {
  let k = run.stepCount() - 1;
  if (!difference.finite) {
    while (k > 0 && run.stepTime(k) >= difference.time_h) --k;
  }
  return k;
}

export function finishRun(run) {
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

// Takes the steps kept since last time into the time series.
export function refreshFrames() {
  const run = page.run;
  const count = run.stepCount();
  if (count === 0) return;
  if (!page.depths) {
    page.depths = Array.from(run.depths());
    const n = page.depths.length;
    page.envelope = { upTo: -1, min: new Array(n).fill(Infinity), max: new Array(n).fill(-Infinity) };
    page.followed = defaultFollowed(page.depths);
    page.series.at = page.followed.map(() => ({ num: [], exact: [] }));
  }
  for (let k = page.series.time.length; k < count; ++k) takeStep(run, k);
  $("frame").max = String(count - 1);
}

// The lowest and highest of each depth over the kept steps 0 … k: the run
// so far, widened step by step as it plays, taken anew when the slider goes
// back, so that a growing blow-up is not drawn inside its own last range.
export function envelopeTo(run, k) {
  const e = page.envelope;
  if (k < e.upTo) {
    e.min.fill(Infinity);
    e.max.fill(-Infinity);
    e.upTo = -1;
  }
  for (let j = e.upTo + 1; j <= k; ++j) {
    const values = run.profiles(j);
    for (let i = 0; i < e.min.length; ++i) {
      const v = values[i];
      if (v < e.min[i]) e.min[i] = v;
      if (v > e.max[i]) e.max[i] = v;
    }
  }
  e.upTo = Math.max(e.upTo, k);
  return e;
}

export function takeStep(run, k) {
  const values = run.profiles(k);
  const n = page.depths.length;
  page.series.time.push(run.stepTime(k));
  page.series.surface.push(finite(run.stepSurface(k)));
  page.followed.forEach((depth, j) => {
    const i = page.depths.indexOf(depth);
    page.series.at[j].num.push(finite(values[i]));
    page.series.at[j].exact.push(finite(values[n + i]));
  });
}

// Two depths to follow at first: near 5 and 15 cm, as compare draws.
export function defaultFollowed(depths) {
  const nearest = (target) =>
    depths.reduce((best, d) => (Math.abs(d - target) < Math.abs(best - target) ? d : best));
  return [...new Set([nearest(5), nearest(15)])];
}

export function follow(depth) {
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
