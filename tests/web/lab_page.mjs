// What the browser tests do with the lab page: a page of its own with a program chosen, files put
// in, a run to its first key wait or its end, the screen's rows. LAB_DIR names the built page.
import { join } from "node:path";
import { serve } from "./serve.mjs";
import { launch } from "./browser.mjs";

export const CLOCK = "2026-12-25T10:20:30";

// The build's folder of pages (the lab, and the pages of programs of one's own beside it) served,
// and the browser: `lab.base` is the lab's address, `lab.folder(name)` another page's.
export async function startLab() {
  const server = await serve(join(process.env.LAB_DIR, ".."));
  const root = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch();
  return {
    browser, base: `${root}lab/`, folder: (name) => `${root}${name}/`,
    async close() { await browser.close(); server.close(); },
  };
}

// A page of its own (an empty drive in a fresh context unless one is given), the program chosen,
// the clock fixed; the page's script errors gathered in page.errors.
export async function openLab(lab, program, context, url = lab.base) {
  context ??= await lab.browser.newContext({ acceptDownloads: true, timezoneId: "UTC" });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(`${url}?program=${program}&clock=${CLOCK}`);
  await page.waitForSelector("body[data-state=idle]");
  page.errors = errors;
  return page;
}

export async function putFile(page, name, text) {
  await page.setInputFiles("#put", { name, mimeType: "application/octet-stream", buffer: Buffer.from(text) });
  await page.waitForFunction((n) => document.querySelector("#drive-state").textContent.includes(n), name);
}

// Run until the program waits for a key or has ended. The state is marked first, so that a state
// left by the run before is not taken for this one's.
export async function runToEnd(page) {
  await page.evaluate(() => { document.body.dataset.state = "starting"; });
  await page.click("#run");
  await page.waitForSelector("body[data-state=waiting], body[data-state=ended]");
}

export async function rows(page) {
  return (await page.textContent("#screen")).split("\n").map((r) => r.replace(/[ \u00a0]+$/, ""));
}
