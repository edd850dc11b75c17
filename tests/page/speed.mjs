// The page's speed in Debian's headless chromium, as figures (never judged):
// the page's start, the default case's run, a year of hourly steps on a
// 1 cm grid 2 m deep, the longest task that kept the page from answering
// input while each ran (and made its files), and the frames a second while
// it plays. One "name value" line each.
//
// Usage: node tests/page/speed.mjs
import { launch, open, runDone } from "./browser.mjs";

const cases = {
  default_case: "",
  year_hourly_1cm_2m: "dt=1&dz=1&depth=200&days=365",
};

// The longest task (chromium reports those over 50 ms; 0: none) that began
// at or after since, so far, in window.longest_task_ms. Chromium also hands
// an observer the tasks of the page's start, which are left out.
const watchLongTasks = (since) => {
  window.longest_task_ms = 0;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (entry.startTime >= since) {
        window.longest_task_ms = Math.max(window.longest_task_ms, entry.duration);
      }
    }
  }).observe({ type: "longtask" });
};

const browser = await launch();
try {
  // The page's start first: its script and WebAssembly compiled, the default
  // case run, everything drawn. Each case is then linked to the settled page,
  // so that the start is not counted among the tasks of the run.
  const tab = await open(browser, "days=1");
  let previous = await runDone(tab);
  const start = await tab.evaluate(() => window.soilPage.timings.model_start_ms);
  console.log(`page_model_start_ms ${start.toFixed(1)}`);
  await tab.waitForTimeout(1000);
  for (const [name, fragment] of Object.entries(cases)) {
    await tab.evaluate(watchLongTasks, await tab.evaluate(() => performance.now()));
    await tab.evaluate((f) => (location.hash = f || "days=3"), fragment);
    previous = await runDone(tab, previous);
    await tab.waitForFunction((c) => document.body.dataset.files === c, previous);
    const t = await tab.evaluate(() => ({ ...window.soilPage.timings, longest_task_ms: window.longest_task_ms }));
    console.log(`page_${name}_compute_ms ${t.compute_ms.toFixed(1)}`);
    console.log(`page_${name}_run_ms ${t.run_ms.toFixed(1)}`);
    console.log(`page_${name}_longest_task_ms ${t.longest_task_ms.toFixed(1)}`);
  }
  const fps = await tab.evaluate(
    () => new Promise((done) => {
      document.getElementById("play").click();
      let frames = 0;
      const t0 = performance.now();
      const count = () => {
        frames += 1;
        if (performance.now() - t0 < 2000) requestAnimationFrame(count);
        else done((frames * 1000) / (performance.now() - t0));
      };
      requestAnimationFrame(count);
    }));
  console.log(`page_playing_frames_per_s ${fps.toFixed(1)}`);
} finally {
  await browser.close();
}
