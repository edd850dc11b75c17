// Frozen ground on the page: a wet cold year draws its ice and its frost
// depth with no page error, the readout giving the deepest ice as soillab
// run's summary does (to what a front moves between the kept steps); a dry one draws the 0 °C front alone and says latent
// heat is left out; and the freezing controls are disabled, not refused,
// while the top soil holds no water.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { argumentsOf, launch, open, runDone, shot, soillab } from "./browser.mjs";

let browser;
before(async () => (browser = await launch()));
after(async () => browser && (await browser.close()));

const cold = "mean=2&swing=4&annual-swing=10&annual-peak-day=1&days=365&initial=2&dt=4&depth=400&dz=10";

// The frost depth readout's "deepest ice so far N cm" as a number.
const deepestIce = (text) => Number(/deepest ice so far ([-\d.e]+) cm/.exec(text)?.[1]);

describe("frozen ground on the page", () => {
  test("a wet cold year draws its ice and frost depth, the deepest as soillab run's", async () => {
    const tab = await open(browser, cold + "&water=0.3");
    await runDone(tab);
    assert.equal(await tab.isVisible("#plot-ice"), true);
    const readout = await tab.textContent("#frost-depth");
    const dir = join(mkdtempSync(join(tmpdir(), "soil-page-")), "run");
    const summary = execFileSync(soillab, ["run", ...argumentsOf(cold + "&water=0.3"), "--dir", dir]).toString();
    const line = summary.split("\n").find((l) => l.startsWith("frost depth with latent heat: ice down to "));
    assert.ok(line, summary);
    const expected = Number(/ice down to ([-\d.e]+) cm/.exec(line)[1]);
    // The page keeps some of the steps: its deepest is the summary's, or
    // shallower by what a front moves between kept steps (under a node's 10 cm).
    const deepest = deepestIce(readout);
    assert.ok(deepest <= expected + 1e-9 && deepest > expected - 10, `${readout} against ${line}`);
    const drawn = await tab.evaluate(() => window.soilPage.plots.frost.data[1].filter((v) => v !== null).length);
    assert.ok(drawn > 100, `${drawn} frost depths drawn`);
    for (const id of ["#in-freezing-point", "#in-freezing-range-range", "#in-frozen-conductivity"]) {
      assert.equal(await tab.isDisabled(id), false, id);
    }
    await shot(tab, "frost-wet");
    assert.deepEqual(tab.errors, []);
    await tab.close();
  });

  test("a dry one draws the 0 °C front, and its freezing controls are disabled, not refused", async () => {
    const tab = await open(browser, cold + "&water=0.3&freezing-range=1");
    const wet = await runDone(tab);
    await tab.fill("#in-water", "0");
    await tab.locator("#in-water").blur();
    await runDone(tab, wet);
    assert.equal(await tab.evaluate(() => document.body.dataset.caseState), "good");
    assert.doesNotMatch(await tab.evaluate(() => location.hash), /freezing-range/);
    for (const id of ["#in-freezing-point", "#in-freezing-range", "#in-frozen-capacity-range"]) {
      assert.equal(await tab.isDisabled(id), true, id);
    }
    assert.equal(await tab.isVisible("#plot-ice"), false);
    assert.match(await tab.textContent("#frost-depth"), /deepest 2\d\d(\.\d+)? cm \(no water: latent heat left out\)/);
    // The water back, its freezing range with it.
    const dry = await tab.evaluate(() => document.body.dataset.runCase);
    await tab.fill("#in-water", "0.2");
    await tab.locator("#in-water").blur();
    await runDone(tab, dry);
    assert.match(await tab.evaluate(() => location.hash), /water=0\.2&freezing-range=1|freezing-range=1.*water=0\.2/);
    assert.equal(await tab.isDisabled("#in-freezing-range"), false);
    await shot(tab, "frost-dry");
    assert.deepEqual(tab.errors, []);
    await tab.close();
  });
});
