// Bundles the page into one file: index.html with the chart library's and
// the page's styles, and the chart library, the model (WebAssembly inside its
// script) and the page's script, all inline, so that the page opens from a
// file path and needs nothing from the network.
//
// Usage: node bundle.mjs SOURCE_DIR MODEL_JS PAGE_JS OUTPUT_HTML
// (PAGE_JS: the page's modules as one script, made by esbuild.)
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const [source, modelScript, pageScript, output] = process.argv.slice(2);
if (!source || !modelScript || !pageScript || !output) {
  console.error("usage: node bundle.mjs SOURCE_DIR MODEL_JS PAGE_JS OUTPUT_HTML");
  process.exit(2);
}
const read = (path) => readFileSync(path, "utf8");
const uplot = join(source, "node_modules", "uplot", "dist");
const page = join(source, "src", "page");

// Text inside <script> or <style> must not close its element early.
const inline = (tag, text) => `<${tag}>\n${text.replaceAll(`</${tag}`, `<\\/${tag}`)}\n</${tag}>`;

const parts = {
  "<!-- styles -->": inline("style", read(join(uplot, "uPlot.min.css")) + "\n" + read(join(page, "page.css"))),
  "<!-- scripts -->": [
    inline("script", read(join(uplot, "uPlot.iife.min.js"))),
    inline("script", read(modelScript)),
    inline("script", read(pageScript)),
  ].join("\n"),
};
let html = read(join(page, "index.html"));
for (const [mark, text] of Object.entries(parts)) {
  if (!html.includes(mark)) {
    console.error(`bundle.mjs: ${join(page, "index.html")}: no ${mark} to fill`);
    process.exit(1);
  }
  html = html.replace(mark, () => text);
}
writeFileSync(output, html);
