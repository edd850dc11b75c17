// The page: controls and the URL fragment hold a case as soillab run's
// options; the model (WebAssembly, SoilModel) checks it, runs it in slices
// and fits its waves; uPlot draws what it returns. No physics here: every
// number shown comes from the model.
import { buildNumberRows, fillChoices, wireControls } from "./controls.mjs";
import { readFragment, writeFragment } from "./link.mjs";
import { wirePlayer } from "./player.mjs";
import { makeFrostPlots } from "./frost.mjs";
import { makeGrowthPlot } from "./growth.mjs";
import { followWidths, makeFluxPlot, makeProfilePlot, makeTimePlot, makeWavesPlot, plotSize } from "./plots.mjs";
import { evaluate, setStatus } from "./run.mjs";
import { page } from "./state.mjs";
import { foldControlsOnPhones } from "./verdict.mjs";

async function start() {
  const t0 = performance.now();
  page.model = await SoilModel();
  page.timings.model_start_ms = performance.now() - t0;
  page.table = JSON.parse(page.model.optionTable());
  buildNumberRows();
  fillChoices();
  wireControls();
  wirePlayer();
  foldControlsOnPhones();
  makeProfilePlot();
  makeTimePlot();
  makeFluxPlot();
  makeWavesPlot();
  makeFrostPlots();
  makeGrowthPlot(plotSize);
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
