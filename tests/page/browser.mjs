// The page in Debian's chromium, headless, driven by playwright-core (which
// never downloads a browser of its own), and soillab beside it.
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

import { chromium } from "playwright-core";

// The clone's root, from this file's own URL: Debian 12's node (18) has no
// folder name on import.meta (that came in node 20.11).
export const root = resolve(fileURLToPath(new URL("../..", import.meta.url)));
export const pageFile = process.env.SOIL_PAGE || join(root, "build", "page", "index.html");
export const soillab = process.env.SOILLAB || join(root, "build", "release", "bin", "soillab");
export const screenshots = process.env.SOIL_PAGE_SCREENSHOTS || join(root, "build", "page", "screenshots");
mkdirSync(screenshots, { recursive: true });

// Root needs --no-sandbox; the rest keeps chromium off the network, which
// is closed here (and a page from a file needs none).
const flags = [
  "--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
  "--disable-background-networking", "--disable-component-update", "--disable-sync",
];

export async function launch() {
  return chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", args: flags });
}

// A new tab on the page at fragment; its console errors and page errors are
// gathered in tab.errors.
export async function open(browser, fragment = "", viewport = { width: 1400, height: 1000 }) {
  const tab = await browser.newPage({ viewport, acceptDownloads: true });
  tab.errors = [];
  tab.on("console", (m) => m.type() === "error" && tab.errors.push(m.text()));
  tab.on("pageerror", (e) => tab.errors.push(e.message));
  tab.on("request", (r) => !/^(file|data|blob):/.test(r.url()) && tab.errors.push("network: " + r.url()));
  await tab.goto(pathToFileURL(pageFile).href + (fragment ? "#" + fragment : ""));
  return tab;
}

// Waits until the page has run a case other than previous.
// A page whose model failed to start says so at once.
export async function runDone(tab, previous = null) {
  await tab.waitForFunction(
    (prev) => document.body.dataset.run === "failed" ||
      (document.body.dataset.run === "done" && document.body.dataset.runCase !== prev),
    previous, { timeout: 60000 });
  if ((await tab.evaluate(() => document.body.dataset.run)) === "failed") {
    throw new Error("the page failed: " + (await tab.textContent("#status")) + " " + tab.errors.join("; "));
  }
  return tab.evaluate(() => document.body.dataset.runCase);
}

export async function readout(tab) {
  return tab.$$eval("#readout tr", (trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent)));
}

export async function shot(tab, name) {
  const path = join(screenshots, name + ".png");
  await tab.screenshot({ path, fullPage: true });
  console.log("screenshot: " + path);
}

// "soil=sand-dry&layer=10:clay" as soillab run's arguments.
export function argumentsOf(fragment) {
  return fragment.split("&").flatMap((part) => {
    const [name, value] = part.split("=").map(decodeURIComponent);
    return ["--" + name, value];
  });
}

// soillab compare's compare.csv for a soillab run of the same case, as rows,
// and the run's summary lines; compareArguments go to compare (--period).
export function compareRows(fragment, compareArguments = []) {
  const dir = mkdtempSync(join(tmpdir(), "soil-page-"));
  const said = execFileSync(soillab, ["run", ...argumentsOf(fragment), "--dir", join(dir, "run")], { stdio: "pipe" });
  execFileSync(soillab, ["compare", join(dir, "run"), ...compareArguments, "--dir", join(dir, "compare")], { stdio: "pipe" });
  const lines = readFileSync(join(dir, "compare", "compare.csv"), "utf8").trim().split("\n");
  // The summary: what soillab run prints between its run directory and its files.
  const summary = said.toString().split("\n").filter((l) => l && !/^(run directory|files|history\.csv): /.test(l));
  return { dir, rows: lines.slice(1).map((line) => line.split(",").slice(1)), summary };
}

// What soillab run says on standard error for these arguments, without its name.
export function refusalOf(args) {
  const result = spawnSync(soillab, ["run", ...args, "--dir", mkdtempSync(join(tmpdir(), "soil-page-"))]);
  if (result.status !== 2) throw new Error("soillab run " + args.join(" ") + ": status " + result.status);
  return result.stderr.toString().trim().replace(/^soillab: /, "");
}

// The cases soillab run refuses (tests/data/run_refusals.txt): each a page
// fragment and the one line every front end refuses it with.
export function refusedCases() {
  const text = readFileSync(new URL("../data/run_refusals.txt", import.meta.url), "utf8");
  return text.split("\n").filter((l) => l && !l.startsWith("#")).map((line) => {
    const [options, message] = line.split("\t");
    const fragment = options.split("&").map((part) => {
      const eq = part.indexOf("=");
      return encodeURIComponent(part.slice(0, eq)) + "=" + encodeURIComponent(part.slice(eq + 1));
    }).join("&");
    return { fragment, message };
  });
}
