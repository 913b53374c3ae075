// The lab's benchmark in headless Chromium (tools/bench-web runs it): from navigation to the first
// screen drawn with the program waiting, everything the page loads, Step's and Continue's answer,
// and dirlijst over 1,000 files in a subdirectory. Medians of several rounds, each target checked.
// Usage: node bench.mjs LAB_DIR [ROUNDS]
import { execFileSync } from "node:child_process";
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { serve } from "./serve.mjs";
import { launch } from "./browser.mjs";

const labDir = resolve(process.argv[2] ?? "build-web/lab");
const rounds = Number(process.argv[3] ?? 5);
const work = mkdtempSync(join(tmpdir(), "lab-bench-"));
const server = await serve(labDir);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await launch();
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// The page's time of its state becoming `state` after `act` runs in it, in ms.
function answer(page, act, state) {
  return page.evaluate(([act, state]) => new Promise((done) => {
    const t0 = performance.now();
    const watch = new MutationObserver(() => {
      if (document.body.dataset.state === state) { watch.disconnect(); done(performance.now() - t0); }
    });
    watch.observe(document.body, { attributes: true });
    document.getElementById(act).click();
  }), [act, state]);
}

const first = [], bytes = [], step = [], cont = [], listing = [];
const fatImage = (() => {
  for (const candidate of [join(labDir, "..", "..", "tools", "fat-image"), join(labDir, "..", "..", "..", "tools", "fat-image")]) {
    try { readFileSync(candidate); return candidate; } catch {}
  }
  throw new Error("tools/fat-image not found beside the build");
})();
const tree = join(work, "tree");
mkdirSync(join(tree, "GROOT"), { recursive: true });
for (let i = 0; i < 1000; ++i) writeFileSync(join(tree, "GROOT", `F${String(i).padStart(4, "0")}.TXT`), `bestand ${i}\r\n`);
const image = join(work, "groot.img");
execFileSync(fatImage, [tree, image], { stdio: "ignore" });

for (let round = 0; round < rounds; ++round) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(`${base}?program=schijfdemo&run=1`);
  await page.waitForSelector("body[data-state=waiting]");
  first.push(Number(await page.evaluate(() => document.body.dataset.firstWait)));
  // Every response's body as it came over the wire (a fresh context: nothing cached).
  bytes.push(await page.evaluate(() => [...performance.getEntriesByType("navigation"), ...performance.getEntriesByType("resource")]
    .reduce((sum, entry) => sum + entry.encodedBodySize, 0)));

  // Step: from the click to the pause before the next call; Continue: to the wait for Enter.
  await page.keyboard.press("Enter");
  await page.waitForSelector("body[data-state=ended]");
  await page.waitForFunction(() => !document.getElementById("run").disabled);
  step.push(await answer(page, "step", "paused"));
  step.push(await answer(page, "step", "paused"));
  cont.push(await answer(page, "continue", "waiting"));
  await page.keyboard.press("Enter");
  await page.waitForSelector("body[data-state=ended]");

  // dirlijst in C:\GROOT, from Start to its end.
  await page.setInputFiles("#load-image", image);
  await page.waitForFunction(() => /1001 vermeldingen/.test(document.getElementById("drive-state").textContent));
  await page.selectOption("#program", "dirlijst");
  await page.fill("#start-dir", "GROOT");
  listing.push(await answer(page, "run", "ended"));
  const screen = await page.textContent("#screen");
  if (!/F0999\.TXT/.test(screen)) throw new Error("dirlijst did not list C:\\GROOT to its end");
  await context.close();
}

await browser.close();
server.close();

const figures = [
  ["navigation to the first screen, the program waiting", median(first), "ms", 500],
  ["everything the page loads", median(bytes) / 1048576, "MiB", 1.5],
  ["Step's answer", median(step), "ms", 50],
  ["Continue's answer", median(cont), "ms", 50],
  ["dirlijst over 1,000 files in C:\\GROOT", median(listing) / 1000, "s", 0.5],
];
let failed = 0;
console.log(`The lab in headless Chromium, medians of ${rounds} rounds:`);
for (const [what, value, unit, limit] of figures) {
  const ok = value <= limit;
  if (!ok) ++failed;
  console.log(`  ${what.padEnd(54)} ${value.toFixed(unit === "MiB" ? 3 : unit === "s" ? 3 : 1).padStart(8)} ${unit.padEnd(3)}  target <= ${limit} ${unit}  ${ok ? "PASS" : "FAIL"}`);
}
process.exit(failed ? 1 : 0);
