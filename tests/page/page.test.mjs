// The page in a real browser: it loads from its file with no error, its
// readout is soillab compare's for linked cases, its controls keep the link
// and the readout in step, it refuses bad values in the command line's
// words, shows a blown-up run, and offers soillab run's own files.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import {
  argumentsOf, compareRows, launch, open, readout, refusalOf, refusedCases, root, runDone, shot,
} from "./browser.mjs";

let browser;
before(async () => (browser = await launch()));
after(async () => browser && (await browser.close()));

// Three cases a teacher might link: the example of the README (a layer), a
// uniform start over a no-flux bottom with a yearly wave and the time step
// by mesh ratio, and two layers (one by its numbers) over a held bottom with
// another period, θ = 0.4 (stable below r = 2.5) and the textbook boundary values.
const linkedCases = [
  "soil=sand-dry&theta=0.5&dz=1&layer=10:clay-saturated&days=3",
  "soil=peat-saturated&bottom=no-flux&initial=5&days=4&mesh-ratio=2&annual-swing=8",
  "theta=0.4&dt-factor=0.9&period=12&swing=6&mean=3&bottom=-2&layer=6:2.2,8" +
    "&layer=14:sand-saturated&boundary=textbook&depth=40&dz=0.5&days=2",
];

describe("the page", () => {
  test("opens from its file with no console error and runs the default case", async () => {
    const tab = await open(browser);
    await runDone(tab);
    const rows = await readout(tab);
    assert.deepEqual(rows[0], ["depth_cm", "amplitude_C", "lag_h", "mean_C"]);
    assert.equal(rows.length - 1, 15, "nodes 1 to N of 15");
    assert.equal(await tab.textContent("#command"), "soillab run");
    await shot(tab, "default-case");
    assert.deepEqual(tab.errors, []);
    await tab.close();
  });

  for (const [k, fragment] of linkedCases.entries()) {
    test(`linked case ${k + 1}: the readout is soillab compare's to 1e-9`, async () => {
      const tab = await open(browser, fragment);
      await runDone(tab);
      const rows = (await readout(tab)).slice(1);
      const compared = compareRows(fragment);
      const expected = compared.rows;
      const summary = (await tab.textContent("#summary")).split("\n").filter((l) => l && !l.startsWith("waves: "));
      assert.deepEqual(summary, compared.summary, "the page's summary is soillab run's");
      assert.equal(rows.length, expected.length);
      rows.forEach((row, i) =>
        row.forEach((cell, j) => {
          const a = Number(cell), b = Number(expected[i][j]);
          assert.ok(Math.abs(a - b) <= 1e-9, `row ${i} column ${j}: ${cell} against ${expected[i][j]}`);
        }));
      await shot(tab, `linked-case-${k + 1}`);
      assert.deepEqual(tab.errors, []);
      await tab.close();
    });
  }

  test("a control moved by the keyboard updates the fragment and the readout", async () => {
    const tab = await open(browser);
    const first = await runDone(tab);
    const before = await readout(tab);
    await tab.focus("#in-theta-range");
    await tab.keyboard.press("ArrowRight");
    await runDone(tab, first);
    assert.match(await tab.evaluate(() => location.hash), /theta=0\.75/);
    assert.notDeepEqual(await readout(tab), before);
    await tab.fill("#follow", "10");
    await tab.locator("#follow").blur();
    assert.deepEqual(await tab.evaluate(() => window.soilPage.followed), [5, 15, 9]);
    await tab.fill("#in-dz", "1");
    await tab.press("#in-dz", "Enter");
    await tab.locator("#in-dz").blur();
    await runDone(tab, "theta=0.75");
    assert.match(await tab.evaluate(() => location.hash), /theta=0\.75&dz=1/);
    assert.equal(await tab.textContent("#command"), "soillab run --theta 0.75 --dz 1");
    assert.equal((await readout(tab)).length - 1, 30);
    await shot(tab, "control-moved");
    assert.deepEqual(tab.errors, []);
    await tab.close();
  });

  test("bad values get the command line's messages and the last good case stays", async () => {
    const tab = await open(browser, "theta=2&soil=loam");
    await tab.waitForFunction(() => document.body.dataset.caseState === "refused");
    assert.equal(await tab.textContent("#msg-theta"), refusalOf(["--theta", "2"]));
    assert.equal(await tab.textContent("#msg-soil"), refusalOf(["--soil", "loam"]));
    await tab.evaluate(() => (location.hash = "days=2"));
    const good = await runDone(tab);
    const kept = await readout(tab);
    await tab.fill("#in-dz", "abc");
    await tab.locator("#in-dz").blur();
    await tab.waitForFunction(() => document.body.dataset.caseState === "refused");
    assert.equal(await tab.textContent("#msg-dz"), refusalOf(["--dz", "abc"]));
    await tab.fill("#in-dz", "40");
    await tab.locator("#in-dz").blur();
    await tab.waitForFunction(() => document.getElementById("msg-depth").textContent !== "");
    const whole = refusalOf(["--days", "2", "--dz", "40"]);
    assert.equal(await tab.textContent("#msg-depth"), whole);
    assert.equal(await tab.textContent("#msg-dz"), whole);
    assert.equal(await tab.evaluate(() => document.body.dataset.runCase), good);
    assert.deepEqual(await readout(tab), kept);
    await shot(tab, "bad-value");
    assert.deepEqual(tab.errors, []);
    await tab.close();
  });

  test("every case soillab run refuses, the page refuses in the same words", async () => {
    const tab = await open(browser);
    await runDone(tab);
    for (const { fragment, message } of refusedCases()) {
      await tab.evaluate((f) => (location.hash = f), fragment);
      await tab.waitForFunction(() => document.body.dataset.caseState === "refused");
      const said = await tab.$$eval("output.message, p.message", (boxes) => boxes.map((b) => b.textContent));
      assert.ok(said.includes(message), `#${fragment}: ${JSON.stringify(said.filter((t) => t))}`);
      await tab.evaluate(() => (location.hash = ""));
      await tab.waitForFunction(() => document.body.dataset.caseState === "good");
    }
    assert.deepEqual(tab.errors, []);
    await tab.close();
  });

  // A run that shows a year: beside the daily fit (which finds no daily
  // wave in the deep nodes) the yearly one, as soillab compare --period
  // 8766 fits it, to 1e-9; a run of a few days has none.
  test("a year's run shows the yearly wave at every written node, as compare --period 8766 fits it", async () => {
    const fragment = "annual-swing=10&days=366&dt=6&depth=400&dz=10";
    const tab = await open(browser, fragment);
    await runDone(tab);
    assert.equal(await tab.isVisible("#figure-yearly"), true);
    const yearly = await tab.evaluate(() => window.soilPage.result.yearly_waves);
    const expected = compareRows(fragment, ["--period", "8766"]).rows;
    assert.equal(yearly.length, expected.length);
    yearly.forEach((w, i) =>
      ["depth_cm", "amplitude_C", "lag_h", "mean_C"].forEach((name, j) => {
        const a = Number(w[name]), b = Number(expected[i][j]);
        assert.ok(Math.abs(a - b) <= 1e-9, `row ${i} ${name}: ${a} against ${b}`);
      }));
    await shot(tab, "yearly-waves");
    const year = await tab.evaluate(() => document.body.dataset.runCase);
    await tab.evaluate(() => (location.hash = "annual-swing=10&days=3"));
    await runDone(tab, year);
    assert.equal(await tab.isVisible("#figure-yearly"), false, "three days show no year");
    assert.deepEqual(tab.errors, []);
    await tab.close();
  });

  test("a layer's face is drawn where the grid puts it, as the summary says", async () => {
    const tab = await open(browser, "dz=0.3&layer=0.45:sand-dry&days=1");
    await runDone(tab);
    assert.equal(await tab.evaluate(() => window.soilPage.verdict.column.soils[1].face_cm), 0.6);
    assert.match(await tab.textContent("#summary"), /layer face at 0\.6 cm/);
    assert.deepEqual(tab.errors, []);
    await tab.close();
  });

  test("▶ plays the default case from its first frame to its last", async () => {
    const tab = await open(browser);
    await runDone(tab);
    const last = await tab.evaluate(() => window.soilPage.run.stepCount() - 1);
    assert.equal(await tab.evaluate(() => window.soilPage.frame), last, "a case opens on its last frame");
    await tab.click("#play"); // from the last frame: from the start again
    assert.equal(await tab.evaluate(() => window.soilPage.playing), true);
    await tab.waitForFunction(() => !window.soilPage.playing, null, { timeout: 30000 });
    assert.equal(await tab.evaluate(() => window.soilPage.frame), last);
    await shot(tab, "played");
    assert.deepEqual(tab.errors, []);
    await tab.close();
  });

  test("θ = 0 past its limit blows up in view, and the page still answers", async () => {
    const tab = await open(browser, "theta=0&dt-factor=1.3&days=30");
    await runDone(tab);
    assert.equal(await tab.isVisible("#blowup"), true);
    assert.match(await tab.textContent("#facts"), /no: θ = 0 needs r <= 1\/\(2·\(1 - 2θ\)\) = 0\.5, and r = 0\.65/);
    const answered = await tab.evaluate(() => {
      const t0 = performance.now();
      document.getElementById("play").click();
      document.getElementById("play").click();
      return performance.now() - t0;
    });
    assert.ok(answered < 100, `a click took ${answered} ms`);
    await shot(tab, "blow-up");
    assert.deepEqual(tab.errors, []);
    await tab.close();
  });

  // The verdict where it is looked for: at the top of the results and beside
  // θ, before a run ends; a blow-up played from its first frame to its last
  // with no page error, its band the run so far (narrower at the start than
  // at the end); large numbers in scientific form; on a phone the plots
  // above the folded controls.
  test("the verdict is in sight, a blow-up plays to its end, a phone sees the plots first", async () => {
    const fragment = "theta=0&dt-factor=1.3&days=30";
    const tab = await open(browser, fragment);
    await runDone(tab);
    for (const id of ["#verdict", "#verdict-scheme"]) {
      assert.match(await tab.textContent(id), /unstable in theory: θ = 0 needs r <= /);
      assert.match(await tab.textContent(id), /blowing up: \S+·10\S+ °C|blew up/);
    }
    const top = await tab.evaluate(() => document.getElementById("verdict").getBoundingClientRect().top);
    assert.ok(top < 400, `the verdict at y = ${top} px`);
    assert.doesNotMatch(await tab.textContent("#facts"), /\d{9,}/, "no long run of digits");
    const bandWidth = () => tab.evaluate(() => {
      const e = window.soilPage.envelope;
      return Math.max(...e.max.map((v, i) => v - e.min[i]));
    });
    await tab.evaluate(() => {
      const frame = document.getElementById("frame");
      frame.value = "0";
      frame.dispatchEvent(new Event("input"));
    });
    const early = await bandWidth();
    await tab.evaluate(() => (document.getElementById("speed").value = "10"));
    await tab.click("#play");
    await tab.waitForFunction(() => !window.soilPage.playing, null, { timeout: 60000 });
    const last = await tab.evaluate(() => window.soilPage.run.stepCount() - 1);
    assert.equal(await tab.evaluate(() => window.soilPage.frame), last, "played to the last frame");
    assert.ok(early < (await bandWidth()) / 10, "the band is the run so far");
    // The growth chart holds the whole blow-up, up to where the numbers
    // overflow near 10³⁰⁸ °C, not only its first steps below 10¹⁵, and it
    // stands beside the profile, in the first screen.
    const [lowest, highest] = await tab.evaluate(() => {
      const powers = window.soilPage.plots.growth.data[1].filter((v) => v !== null);
      return [Math.min(...powers), Math.max(...powers)];
    });
    assert.ok(lowest < 0 && highest > 300, `the error from 10^${lowest} to 10^${highest} °C`);
    const growthTop = await tab.evaluate(() => document.getElementById("plot-growth").getBoundingClientRect().top);
    assert.ok(growthTop < 1000, `the growth chart at y = ${growthTop} px`);
    await shot(tab, "desktop-blow-up-played");
    assert.deepEqual(tab.errors, []);
    await tab.close();
    for (const [name, frag] of [["default", ""], ["blow-up", fragment]]) {
      const phone = await open(browser, frag, { width: 390, height: 844 });
      await runDone(phone);
      const [plotTop, formTop] = await phone.evaluate(() =>
        ["plot-profile", "controls"].map((id) => document.getElementById(id).getBoundingClientRect().top));
      assert.ok(plotTop < formTop && plotTop < 844, `the profile at ${plotTop} px, the controls at ${formTop} px`);
      assert.equal(await phone.isVisible("#in-theta"), false, "the controls are folded");
      if (name === "blow-up") {
        // uPlot's own record of the numbers it wrote on the axis: a chart as
        // short as a phone's still has two or more.
        const numbers = await phone.evaluate(() => window.soilPage.plots.growth.axes[1]._values);
        assert.ok(numbers && numbers.length >= 2, `the growth chart's axis numbers: ${JSON.stringify(numbers)}`);
      }
      await shot(phone, `phone-${name}`);
      await phone.click("#controls-toggle");
      assert.equal(await phone.isVisible("#in-theta"), true, "the button unfolds them");
      if (name === "default") {
        // And the one at the top, in the first screen, unfolds them too.
        await phone.click("#controls-toggle");
        assert.equal(await phone.isVisible("#in-theta"), false);
        await phone.evaluate(() => window.scrollTo(0, 0));
        const jumpTop = await phone.evaluate(() => document.getElementById("controls-jump").getBoundingClientRect().top);
        assert.ok(jumpTop >= 0 && jumpTop < 844, `the way to the controls at y = ${jumpTop} px`);
        await phone.click("#controls-jump");
        assert.equal(await phone.isVisible("#in-theta"), true, "the button at the top unfolds them");
      }
      assert.deepEqual(phone.errors, []);
      await phone.close();
    }
    const desktop = await open(browser);
    await runDone(desktop);
    await shot(desktop, "desktop-default");
    await desktop.close();
  });

  // case.json to the byte; profiles.csv row by row and to 1e-9, as the
  // browser's sine and exponential may differ from the C library's in the
  // last bit.
  test("case.json and profiles.csv are soillab run's own", async () => {
    const fragment = linkedCases[0];
    const tab = await open(browser, fragment);
    const done = await runDone(tab);
    await tab.waitForFunction((c) => document.body.dataset.files === c, done);
    const { dir } = compareRows(fragment);
    const fetched = {};
    for (const name of ["case.json", "profiles.csv"]) {
      const link = name === "case.json" ? "#download-case" : "#download-profiles";
      const [download] = await Promise.all([tab.waitForEvent("download"), tab.click(link)]);
      assert.equal(download.suggestedFilename(), name);
      fetched[name] = readFileSync(await download.path(), "utf8");
    }
    assert.equal(fetched["case.json"], readFileSync(join(dir, "run", "case.json"), "utf8"));
    const ours = fetched["profiles.csv"].trim().split("\n").map((line) => line.split(","));
    const theirs = readFileSync(join(dir, "run", "profiles.csv"), "utf8").trim().split("\n").map((l) => l.split(","));
    assert.deepEqual(ours[0], theirs[0], "the header");
    assert.equal(ours.length, theirs.length);
    for (let i = 1; i < ours.length; ++i) {
      assert.equal(ours[i].length, theirs[i].length);
      ours[i].forEach((cell, j) =>
        assert.ok(Math.abs(Number(cell) - Number(theirs[i][j])) <= 1e-9, `row ${i} column ${j}`));
    }
    await tab.close();
  });

  test("a phone-width window needs no sideways scrolling", async () => {
    const tab = await open(browser, linkedCases[0], { width: 390, height: 844 });
    await runDone(tab);
    const [scroll, width] = await tab.evaluate(() => [document.documentElement.scrollWidth, innerWidth]);
    assert.ok(scroll <= width, `${scroll} px wide in a ${width} px window`);
    await shot(tab, "phone-width");
    assert.deepEqual(tab.errors, []);
    await tab.close();
  });
});

// Every link to the page that the README and the guides write, as
// index.html#NAME=VALUE&..., with the document that first writes it.
function documentedLinks() {
  const docs = ["README.md", ...readdirSync(join(root, "docs")).filter((f) => f.endsWith(".md")).map((f) => join("docs", f))];
  const links = new Map();
  for (const doc of docs) {
    for (const [, fragment] of readFileSync(join(root, doc), "utf8").matchAll(/index\.html#([a-z][a-z-]*=[^`\s)]*)/g)) {
      if (!links.has(fragment)) links.set(fragment, doc);
    }
  }
  return [...links];
}

describe("the links the documents give", () => {
  for (const [fragment, doc] of documentedLinks()) {
    test(`${doc}: index.html#${fragment} runs soillab run's case`, async () => {
      const tab = await open(browser, fragment);
      await runDone(tab);
      assert.equal(await tab.textContent("#command"), ["soillab run", ...argumentsOf(fragment)].join(" "));
      assert.deepEqual(tab.errors, []);
      await tab.close();
    });
  }
});
