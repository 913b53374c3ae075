// The lab page in headless Chromium: the programs' screens against the Linux build's on the same
// disk image, Step, Fail, files in and out, the drive kept, the keys.
// Run by CTest (label browser): node --test lab.test.mjs, with LAB_DIR the built page and
// HOST_BIN the host build's folder.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { CLOCK, startLab, openLab as openLabIn, putFile, runToEnd, rows } from "./lab_page.mjs";
import { serve } from "./serve.mjs";

const HOST_BIN = process.env.HOST_BIN;
const work = mkdtempSync(join(tmpdir(), "lab-test-"));
let lab;

before(async () => { lab = await startLab(); });
after(async () => { await lab?.close(); });

const openLab = (program, context) => openLabIn(lab, program, context);

async function downloadImage(page) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#image")]);
  const path = join(work, `image-${Date.now()}-${Math.random()}.img`);
  await download.saveAs(path);
  return path;
}

// DIRLIJST.COM under DOSBox with the image as drive C: (KEYRUN.COM of the DOS tests keeps its
// screen): the screen's rows.
function dosboxScreen(image) {
  const dir = mkdtempSync(join(work, "dosbox-"));
  const d = join(dir, "d");
  execFileSync("mkdir", ["-p", d, join(dir, "home")]);
  for (const name of ["DIRLIJST.COM", "KEYRUN.COM"]) execFileSync("cp", [join(HOST_BIN, "dos", name), d]);
  writeFileSync(join(d, "KEYS.BIN"), "");
  writeFileSync(join(dir, "dosbox.conf"),
    "[sdl]\nfullscreen=false\noutput=surface\n[dosbox]\nmachine=svga_s3\nmemsize=16\n[cpu]\ncycles=max\n" +
    "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[dos]\nkeyboardlayout=none\n[autoexec]\n");
  spawnSync("timeout", ["60", "dosbox", "-conf", join(dir, "dosbox.conf"), "-c", `mount d ${d}`,
    "-c", `imgmount c ${image} -t hdd -fs fat -size 512,63,16,65`, "-c", "c:",
    "-c", "d:\\keyrun.com d:\\dirlijst.com d:\\keys.bin d:\\result.bin", "-c", "exit"],
    { cwd: dir, env: { ...process.env, SDL_VIDEODRIVER: "dummy", SDL_AUDIODRIVER: "dummy", HOME: join(dir, "home") }, stdio: "ignore" });
  const result = readFileSync(join(d, "RESULT.BIN"));
  const columns = result[8000 + 13], count = result[8000 + 14];
  const out = [];
  for (let r = 0; r < count; ++r) {
    let row = "";
    for (let c = 0; c < columns; ++c) row += String.fromCharCode(result[(r * columns + c) * 2]);
    out.push(row.trimEnd());
  }
  return out;
}

// The Linux build of a program: the three in the host build, an example where LINUX_<name> says.
function linuxProgram(program) {
  return process.env[`LINUX_${program.toUpperCase()}`] ?? join(HOST_BIN, program, program);
}

// The Linux build on a copy of the image: the screen kept at its first key wait (or its end). Its
// clock is the page's, set by faketime (the programs read it through the C library) and standing
// still as the page's does (-f, no "@"); the terminal's own waits keep the real monotonic clock.
// It is started by the name the page gives it, its argument 0.
function linuxScreen(program, image) {
  const kept = join(work, `${program}-screen.txt`);
  const fixed = CLOCK.replace("T", " ");
  spawnSync("faketime", ["-f", fixed, "setsid", "-w", "bash", "-c", 'exec -a "$0" "$1"',
                         `C:\\${program.toUpperCase()}.COM`, linuxProgram(program)], {
    env: { ...process.env, DOS_DRIVE_C: image, DOSDIENSTEN_SCREEN: kept, TZ: "UTC", FAKETIME_DONT_FAKE_MONOTONIC: "1" },
    stdio: ["ignore", "ignore", "inherit"],
  });
  const text = readFileSync(kept, "utf8").split("\n");
  const start = text.findIndex((l) => l.startsWith("-- "));
  const end = text.findIndex((l, i) => i > start && l.startsWith("-- "));
  return text.slice(start + 1, end < 0 ? undefined : end);
}

function trimmed(lines) {
  const out = [...lines];
  while (out.length && out[out.length - 1] === "") out.pop();
  return out;
}

const SCENARIOS = [
  { program: "schijfdemo", files: [] },
  { program: "dirlijst", files: [["LEESMIJ.TXT", "hallo\r\n"], ["Een lange naam.text", "x".repeat(3000)]] },
  { program: "testbestand", files: [["TEST.DAT", "twaalf bytes"]] },
  { program: "testbestand", files: [] },
  // The clock's date and time, and a stamp the clock gave, on the screen.
  { program: "proef", files: [] },
];

test("each program's screen in the page equals the Linux build's on the same image", async () => {
  for (const { program, files } of SCENARIOS) {
    const page = await openLab(program);
    for (const [name, text] of files) await putFile(page, name, text);
    const image = await downloadImage(page);
    await runToEnd(page);
    const web = trimmed(await rows(page));
    const linux = trimmed(linuxScreen(program, image));
    assert.deepEqual(web, linux, `${program} with ${files.map((f) => f[0]).join(", ") || "an empty drive"}`);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  }
});

test("Step pauses before 3Ch with BESTAND.DAT not yet on the drive; the next step shows it changed", async () => {
  const page = await openLab("schijfdemo");
  await page.click("#step");
  for (let i = 0; i < 40; ++i) {
    await page.waitForSelector("body[data-state=paused]");
    const current = await page.textContent("#trace li.current");
    if (current.startsWith("3Ch")) break;
    await page.click("#step");
    await page.waitForFunction((n) => document.querySelectorAll("#trace li").length > n, i + 1);
  }
  assert.match(await page.textContent("#trace li.current"), /^3Ch +CreateFile +"BESTAND.DAT" in C:\\TEST/);
  assert.match(await page.textContent("#status"), /AH=3Ch DS:DX->"BESTAND.DAT" CX=0000h/);
  assert.equal(await page.$("#tree tr[data-path='C:\\\\TEST\\\\BESTAND.DAT']"), null);
  await page.click("#step");
  await page.waitForFunction(() => document.querySelector("#trace li.current")?.textContent.startsWith("40h"));
  const row = await page.waitForSelector("#tree tr[data-path='C:\\\\TEST\\\\BESTAND.DAT']");
  assert.equal(await row.getAttribute("class"), "changed");
  assert.match(await page.textContent("#trace"), /3Ch +CreateFile.*handle 5/);
  await page.click("#continue");
  await page.waitForSelector("body[data-state=waiting]");
  // The README's picture: LAB_SCREENSHOT names where it goes (tools/readme-examples).
  if (process.env.LAB_SCREENSHOT) {
    await page.setViewportSize({ width: 1600, height: 820 });
    await page.screenshot({ path: process.env.LAB_SCREENSHOT, fullPage: true });
  }
  await page.context().close();
});

test("Fail: the chosen call answers as chosen, the stop and exit code shown, the trace marking it", async () => {
  const cases = [
    { program: "testbestand", files: [["TEST.DAT", "inhoud"]], fn: "3D", error: "5", rule: "3Dh:5",
      stop: /^Runtime error 005 at 0000:[0-9A-F]{4}\. Einde, exitcode 5\.$/, trace: /3Dh +OpenFile.*error 5 AccessDenied \(injected\)/ },
    // A write that moves nothing and says so, as a full disk does: the services' disk-full stop.
    { program: "schijfdemo", files: [], fn: "40", error: "short", rule: "40h:short",
      stop: /^Runtime error 101 at 0000:[0-9A-F]{4}\. Einde, exitcode 101\.$/, trace: /40h +WriteHandle.*0 bytes written \(injected\)/ },
  ];
  for (const c of cases) {
    const page = await openLab(c.program);
    for (const [name, text] of c.files) await putFile(page, name, text);
    await page.selectOption("#fail-function", c.fn);
    await page.selectOption("#fail-error", c.error);
    await page.click("#fail-set");
    assert.equal(await page.textContent("#fail-state"), c.rule);
    await runToEnd(page);
    assert.match(await page.textContent("#status"), c.stop, c.rule);
    assert.match(await page.textContent("#trace"), c.trace, c.rule);
    await page.context().close();
  }
});

test("a file put in is listed by dirlijst; the image passes fsck.fat -n and DOSBox lists the same", async () => {
  const page = await openLab("dirlijst");
  await putFile(page, "Verslag over de proef.txt", "regel\r\n".repeat(500));
  await putFile(page, "KORT.TXT", "kort");
  await runToEnd(page);
  const screen = (await rows(page)).join("\n");
  assert.match(screen, /VERSLA~1\.TXT/);
  assert.match(screen, /KORT\.TXT/);
  const image = await downloadImage(page);
  const partition = join(work, "partition.img");
  execFileSync("dd", [`if=${image}`, `of=${partition}`, "bs=512", "skip=63", "status=none"]);
  const fsck = spawnSync("fsck.fat", ["-n", partition], { encoding: "utf8" });
  assert.equal(fsck.status, 0, fsck.stdout + fsck.stderr);
  // The same entries under DOSBox (its times are the creation stamps, which the page leaves empty).
  const names = (lines) => trimmed(lines).map((l) => l.slice(0, 12).trimEnd());
  assert.deepEqual(names(dosboxScreen(image)), names(await rows(page)));
  await page.context().close();
});

test("files dragged onto the drive are put in, and dirlijst lists them", async () => {
  const page = await openLab("dirlijst");
  // A drag from the user's machine as the browser delivers it: enter, over, drop, on the drive.
  const dropped = await page.evaluate(() => {
    const transfer = new DataTransfer();
    transfer.items.add(new File(["eerste\r\n"], "Gesleept bestand.txt", { type: "text/plain" }));
    transfer.items.add(new File([new Uint8Array(5000)], "DATA.BIN"));
    const panel = document.getElementById("drive-panel");
    const send = (type) => panel.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
    send("dragenter");
    const accepted = !send("dragover");
    const marked = panel.classList.contains("drop");
    send("drop");
    return { accepted, marked, after: panel.classList.contains("drop") };
  });
  assert.deepEqual(dropped, { accepted: true, marked: true, after: false });
  await page.waitForSelector("#tree tr[data-path='C:\\\\DATA.BIN']");
  await runToEnd(page);
  const screen = (await rows(page)).join("\n");
  assert.match(screen, /^GESLEE~1\.TXT .*\b8\b/m);
  assert.match(screen, /^DATA\.BIN .*\b5000\b/m);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test("the drive survives a reload, and the empty control empties it", async () => {
  const context = await lab.browser.newContext({ timezoneId: "UTC" });
  let page = await openLab("dirlijst", context);
  await putFile(page, "BLIJFT.TXT", "blijft");
  await page.reload();
  await page.waitForSelector("body[data-state=idle]");
  assert.ok(await page.$("#tree tr[data-path='C:\\\\BLIJFT.TXT']"));
  await page.click("#empty");
  await page.waitForFunction(() => document.querySelector("#drive-state").textContent === "0 vermeldingen");
  await page.reload();
  await page.waitForSelector("body[data-state=idle]");
  assert.equal(await page.$("#tree tr[data-path='C:\\\\BLIJFT.TXT']"), null);
  await context.close();
});

test("keys: the line editor's keys, and Ctrl-Break giving ^C and 255", async () => {
  // Escape erases the line, Backspace the last character; regels then writes that many lines.
  const page = await openLab("regels");
  await runToEnd(page);
  await page.keyboard.type("17");
  await page.keyboard.press("Escape");
  await page.keyboard.type("19");
  await page.keyboard.press("Backspace");
  await page.keyboard.press("Backspace");
  await page.keyboard.type("2");
  await page.keyboard.press("Enter");
  await page.waitForSelector("body[data-state=ended]");
  assert.equal((await rows(page))[0], "Hoeveel regels (1 tot 20)? 2");
  assert.deepEqual(await page.$$eval("#tree tbody td", (t) => t.slice(0, 3).map((x) => x.textContent)), ["REGELS.TXT", "-----A", "18"]);
  assert.match(await page.textContent("#status"), /exitcode 0/);
  await page.context().close();

  // Ctrl-Break both ways, at a wait for Enter and in the middle of a typed line.
  const breaks = [
    { program: "schijfdemo", typed: "", key: "Control+C" },
    { program: "schijfdemo", typed: "", key: "Control+Pause" },
    { program: "regels", typed: "1", key: "Control+Pause" },
  ];
  for (const c of breaks) {
    const breaking = await openLab(c.program);
    await runToEnd(breaking);
    await breaking.keyboard.type(c.typed);
    await breaking.keyboard.press(c.key);
    await breaking.waitForSelector("body[data-state=ended]");
    const what = `${c.key} in ${c.program}`;
    assert.match((await rows(breaking)).join("\n"), /\^C/, what);
    assert.match(await breaking.textContent("#status"), /exitcode 255/, what);
    await breaking.context().close();
  }
});

test("Stop ends a paused run where it is; an image loaded in its place is the drive", async () => {
  const page = await openLab("schijfdemo");
  await page.click("#step");
  await page.waitForSelector("body[data-state=paused]");
  await page.click("#stop");
  await page.waitForSelector("body[data-state=ended]");
  assert.match(await page.textContent("#status"), /schijfdemo gestopt\./);
  assert.equal(await page.locator("#trace li").count(), 1);

  // The image of another page, with a directory, loaded here; dirlijst started in it.
  const other = await openLab("schijfdemo");
  await putFile(other, "IN.TXT", "in de map");
  const image = await downloadImage(other);
  await other.context().close();
  await page.setInputFiles("#load-image", image);
  await page.waitForSelector("#tree tr[data-path='C:\\\\IN.TXT']");
  await page.setInputFiles("#load-image", { name: "kapot.img", mimeType: "application/octet-stream", buffer: Buffer.alloc(1000) });
  await page.waitForFunction(() => /kapot\.img: geen schijfkopie/.test(document.querySelector("#drive-state").textContent));
  assert.ok(await page.$("#tree tr[data-path='C:\\\\IN.TXT']"), "a refused image leaves the drive as it was");
  await page.selectOption("#program", "dirlijst");
  await page.fill("#start-dir", "GEENMAP");
  await runToEnd(page);
  assert.match(await page.textContent("#status"), /Die map is er niet op C:/);
  await page.context().close();
});

test("a program of one's own, built with dosdiensten_add_web_program, runs on its own page", async () => {
  const context = await lab.browser.newContext({ timezoneId: "UTC" });
  const page = await context.newPage();
  await page.goto(lab.folder("own-page"));
  await page.waitForSelector("body[data-state=idle]");
  assert.deepEqual(await page.$$eval("#program option", (o) => o.map((x) => x.value)), ["hallo", "piep"]);
  await runToEnd(page);
  await page.keyboard.type("Els");
  await page.keyboard.press("Enter");
  await page.waitForSelector("body[data-state=ended]");
  assert.match((await rows(page)).join("\n"), /Hoe heet je\? Els\nDag Els, je naam staat in NAAM\.TXT\./);
  assert.deepEqual(await page.$$eval("#tree tbody td", (t) => t.slice(0, 3).map((x) => x.textContent)), ["NAAM.TXT", "-----A", "3"]);
  await context.close();
});

test("the examples built against the installed prefix with dosdiensten_add_web_program run as a page", async () => {
  // tests/package's package_install builds them (example-web/lab), from the prefix alone.
  const server = await serve(process.env.INSTALLED_LAB);
  try {
    const page = await openLabIn(lab, "kenmerk", undefined, `http://127.0.0.1:${server.address().port}/`);
    assert.deepEqual(await page.$$eval("#program option", (o) => o.map((x) => x.value)),
                     ["kenmerk", "kopie", "regels", "proef"]);
    await putFile(page, "GEHEIM.TXT", "x");
    await runToEnd(page);
    assert.deepEqual((await rows(page)).slice(0, 2), ["GEHEIM.TXT    -----A", "Aantal namen: 1"]);
    assert.match(await page.textContent("#status"), /exitcode 0/);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  } finally {
    server.close();
  }
});
