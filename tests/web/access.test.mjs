// The lab page in headless Chromium as a screen reader and the keyboard meet it: the screen's rows
// in the accessibility tree, selected and copied; every control reached with Tab and used with
// Enter or Space; the beep as a tone or a flash.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startLab, openLab as openLabIn, putFile, runToEnd, rows } from "./lab_page.mjs";

let lab;
before(async () => { lab = await startLab(); });
after(async () => { await lab?.close(); });
const openLab = (program, context, url) => openLabIn(lab, program, context, url);

// The text a screen reader gets of an element: Chromium's accessibility tree (through the DevTools
// protocol), the names of the static text below the element's node, in order.
async function readerText(page, selector) {
  const cdp = await page.context().newCDPSession(page);
  const { root } = await cdp.send("DOM.getDocument");
  const { nodeId } = await cdp.send("DOM.querySelector", { nodeId: root.nodeId, selector });
  const { node } = await cdp.send("DOM.describeNode", { nodeId });
  const { nodes } = await cdp.send("Accessibility.getFullAXTree");
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const top = nodes.find((n) => n.backendDOMNodeId === node.backendNodeId);
  assert.ok(top, `${selector} is in the accessibility tree`);
  let text = "";
  const walk = (n) => {
    if (n.role?.value === "StaticText") text += n.name?.value ?? "";
    else for (const id of n.childIds ?? []) walk(byId.get(id));
  };
  walk(top);
  await cdp.detach();
  return { role: top.role?.value, name: top.name?.value, ignored: top.ignored, text };
}

test("the screen is text a screen reader reads, and what is selected on it Ctrl+C copies", async () => {
  const context = await lab.browser.newContext({ timezoneId: "UTC" });
  await context.grantPermissions(["clipboard-read", "clipboard-write"]);
  const page = await openLab("dirlijst", context);
  await putFile(page, "LEESMIJ.TXT", "hallo\r\n");
  await putFile(page, "KORT.TXT", "kort");
  await runToEnd(page);
  const screen = (await rows(page)).filter((r) => r !== "");
  assert.equal(screen.length, 2, screen.join("\n"));

  const reader = await readerText(page, "#screen");
  assert.equal(reader.ignored, false);
  assert.match(reader.name, /PC-scherm/);
  const heard = reader.text.split("\n").map((r) => r.replace(/[ \u00a0]+$/, "")).filter((r) => r !== "");
  assert.deepEqual(heard, screen);

  // The first two rows selected and copied with Ctrl+C on the screen: the text, and no Ctrl-Break.
  const runner = await openLab("schijfdemo", context);
  await runToEnd(runner);
  const expected = (await rows(runner)).slice(0, 2).join("\n");
  await runner.focus("#screen");
  await runner.evaluate(() => {
    const screen = document.getElementById("screen");
    const range = document.createRange();
    range.setStart(screen.childNodes[0], 0);
    range.setEnd(screen.childNodes[2], screen.childNodes[2].childNodes.length);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
  });
  await runner.keyboard.press("Control+C");
  const copied = await runner.evaluate(() => navigator.clipboard.readText());
  assert.equal(copied.split("\n").map((r) => r.trimEnd()).join("\n"), expected);
  assert.equal(await runner.getAttribute("body", "data-state"), "waiting");
  // With nothing selected, Ctrl+C is Ctrl-Break again.
  await runner.evaluate(() => getSelection().removeAllRanges());
  await runner.keyboard.press("Control+C");
  await runner.waitForSelector("body[data-state=ended]");
  assert.match(await runner.textContent("#status"), /exitcode 255/);
  await context.close();
});

// The element that has the focus, named by its id (or, for a row of the drive, its path).
const focused = (page) => page.evaluate(() => {
  const e = document.activeElement;
  return e.dataset.path ?? (e.id || e.tagName);
});

test("every control is reached with Tab, the screen is left with Tab, and Enter and Space work them", async () => {
  const page = await openLab("dirlijst");
  await putFile(page, "KORT.TXT", "kort");
  // Tab from the top of the page through every control the state allows, and round again.
  await page.evaluate(() => document.activeElement?.blur());
  const order = [];
  for (let i = 0; i < 30; ++i) {
    await page.keyboard.press("Tab");
    const now = await focused(page);
    if (now === "BODY" || order.includes(now)) break;
    order.push(now);
  }
  assert.deepEqual(order, ["program", "arguments", "start-dir", "run", "step", "sound", "fail-function",
                           "fail-error", "fail-set", "screen", "trace-panel", "put", "image", "load-image", "empty",
                           "C:\\KORT.TXT"]);

  // The fail control: a choice made with the arrow keys, Tab on to Zet, set with Enter.
  await page.focus("#fail-function");
  await page.keyboard.press("ArrowDown"); // the next call
  await page.keyboard.press("Tab");
  await page.keyboard.press("Tab");
  assert.equal(await focused(page), "fail-set");
  await page.keyboard.press("Enter");
  assert.match(await page.textContent("#fail-state"), /^\*:\d+$/);
  // A row of the drive chosen with Space: its fields shown, and the take-out button enabled.
  await page.focus("tr[data-path='C:\\\\KORT.TXT']");
  await page.keyboard.press(" ");
  assert.match(await page.textContent("#fields"), /KORT/);
  assert.equal(await page.isEnabled("#take"), true);
  // The file control opens its chooser from the keyboard.
  // Headless Chromium now and then lets a Space pass without opening it: it is pressed again then.
  let chooser;
  for (let attempt = 1; !chooser; ++attempt) {
    await page.focus("#put");
    [chooser] = await Promise.all([
      page.waitForEvent("filechooser", { timeout: 10000 }).catch((error) => {
        if (attempt === 3) throw error;
        return undefined;
      }),
      page.keyboard.press("Space"),
    ]);
  }
  await chooser.setFiles({ name: "TOETS.TXT", mimeType: "text/plain", buffer: Buffer.from("toets") });
  await page.waitForSelector("tr[data-path='C:\\\\TOETS.TXT']");

  // Start with Enter: the first call fails.
  await page.focus("#run");
  await page.keyboard.press("Enter");
  await page.waitForSelector("body[data-state=ended], body[data-state=waiting]");
  assert.match(await page.textContent("#trace"), /\(injected\)/);

  // A program waiting for a key: the focus is on its screen, and Tab leaves it, Shift+Tab comes back.
  await page.selectOption("#program", "schijfdemo");
  await page.focus("#step");
  await page.keyboard.press("Space");
  await page.waitForSelector("body[data-state=paused]");
  await page.focus("#continue");
  await page.keyboard.press("Enter");
  await page.waitForSelector("body[data-state=waiting]");
  assert.equal(await focused(page), "screen");
  await page.keyboard.press("Tab");
  assert.equal(await focused(page), "trace-panel");
  await page.keyboard.press("Shift+Tab");
  assert.equal(await focused(page), "screen");
  assert.equal(await page.getAttribute("body", "data-state"), "waiting");
  await page.focus("#stop");
  await page.keyboard.press("Enter");
  await page.waitForSelector("body[data-state=ended]");
  assert.match(await page.textContent("#status"), /schijfdemo gestopt\./);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("the beep: a short tone with sound on, the screen's edge flashing either way", async () => {
  const context = await lab.browser.newContext({ timezoneId: "UTC" });
  // What the page asks of Web Audio, and each time the screen's bell mark comes and goes.
  await context.addInitScript(() => {
    window.tones = [];
    window.flashes = [];
    const Real = window.AudioContext;
    window.AudioContext = class extends Real {
      createOscillator() {
        const tone = super.createOscillator();
        const seen = {};
        window.tones.push(seen);
        const start = tone.start.bind(tone), stop = tone.stop.bind(tone);
        tone.start = (when) => { seen.frequency = tone.frequency.value; seen.started = this.currentTime; start(when); };
        tone.stop = (when) => { seen.length = when - this.currentTime; stop(when); };
        return tone;
      }
    };
    addEventListener("DOMContentLoaded", () => {
      const screen = document.getElementById("screen");
      new MutationObserver(() => window.flashes.push(screen.classList.contains("bell")))
        .observe(screen, { attributes: true, attributeFilter: ["class"] });
    });
  });
  for (const sound of [false, true]) {
    const page = await openLab("piep", context, lab.folder("own-page"));
    if (sound) await page.check("#sound");
    await runToEnd(page);
    assert.equal((await rows(page))[0], "Piep!");
    await page.waitForFunction(() => window.flashes.length >= 2);
    assert.deepEqual(await page.evaluate(() => window.flashes), [true, false], `sound ${sound}`);
    const tones = await page.evaluate(() => window.tones);
    if (!sound) assert.deepEqual(tones, []);
    else {
      assert.equal(tones.length, 1);
      assert.ok(tones[0].frequency > 200 && tones[0].frequency < 2000, JSON.stringify(tones));
      assert.ok(tones[0].length > 0.05 && tones[0].length <= 0.5, JSON.stringify(tones));
    }
    await page.close();
  }
  await context.close();
});
