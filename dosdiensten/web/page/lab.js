// The lab page: a program of the lab run on drive C:, its screen, its trace, its drive.
import { GLYPHS, toCp437 } from "./cp437.js";
import { Run } from "./machine.js";
import { keyOf, isBreak } from "./keys.js";
import { listTree, attributeLetters, rawFields, chainOf, fileBytes } from "./fat_view.js";
import { loadDisk, saveDisk } from "./store.js";
import { FAIL_FUNCTIONS, errorsOf } from "./errors.js";

const $ = (id) => document.getElementById(id);
const COLOURS = ["#000", "#00a", "#0a0", "#0aa", "#a00", "#a0a", "#a50", "#aaa",
                 "#555", "#55f", "#5f5", "#5ff", "#f55", "#f5f", "#ff5", "#fff"];
// The PC's screen of mode 3, drawn blank before a program's module gives its shape (lab_screen_rows,
// lab_screen_columns).
const BLANK_SCREEN = { rows: 25, columns: 80 };
const TRACE_RESULT_COLUMN = 64;    // where a call's result follows its line in the trace panel
const FAT_MAP_COLUMNS = 64;        // the columns of #fat-map's grid in lab.css
const FAT_MAP_ROWS = 16;           // the rows of clusters the map shows at most
const modules = new Map();
let disk = null;           // the drive's image, kept between runs
let run = null;            // the run under way
let stepping = false;
let resumeStep = null;     // resolves the pause before a call
let keys = [];             // keys typed before the program asked
let keyWaiter = null;
let lastTree = new Map();
let selected = null;
let message = "";
let failChoice = null;     // the fail rule for the next run, as text

function setState(state) { document.body.dataset.state = state; }

async function moduleOf(name) {
  if (!modules.has(name)) modules.set(name, WebAssembly.compileStreaming(fetch(`${name}.wasm`)));
  return modules.get(name);
}

// The screen drawn at most once a frame, and at once where the run pauses, waits or ends.
let shownCells = null;
let screenFrame = 0;
function present(cells, row, column, screen) {
  shownCells = [Uint8Array.from(cells), row, column, screen];
  if (!screenFrame) screenFrame = requestAnimationFrame(flushScreen);
}
function flushScreen() {
  if (screenFrame) cancelAnimationFrame(screenFrame);
  screenFrame = 0;
  if (shownCells) drawScreen(...shownCells);
  shownCells = null;
  flushTrace();
}

// The screen: one row a line, a span for each run of one attribute; its shape the module's.
function drawScreen(cells, cursorRow, cursorColumn, { rows: height, columns }) {
  const screen = $("screen");
  const rows = [];
  for (let r = 0; r < height; ++r) {
    const row = document.createElement("span");
    let at = 0;
    while (at < columns) {
      const attr = cells[(r * columns + at) * 2 + 1];
      let text = "";
      let end = at;
      while (end < columns && cells[(r * columns + end) * 2 + 1] === attr && !(r === cursorRow && end === cursorColumn && end > at)) {
        text += GLYPHS[cells[(r * columns + end) * 2]];
        ++end;
        if (r === cursorRow && end - 1 === cursorColumn) break;
      }
      const span = document.createElement("span");
      span.textContent = text;
      span.style.color = COLOURS[attr & 15];
      span.style.background = COLOURS[(attr >> 4) & 7];
      if (r === cursorRow && at === cursorColumn) span.className = "cursor";
      row.append(span);
      at = end;
    }
    rows.push(row, "\n");
  }
  screen.replaceChildren(...rows.slice(0, -1));
}

export function screenRows() {
  return $("screen").textContent.split("\n");
}

function packedNow() {
  const fixed = new URLSearchParams(location.search).get("clock");
  const d = fixed ? new Date(fixed) : new Date();
  const date = ((d.getFullYear() - 1980) << 9) | ((d.getMonth() + 1) << 5) | d.getDate();
  const time = (d.getHours() << 11) | (d.getMinutes() << 5) | (d.getSeconds() >> 1);
  return { stamp: ((date << 16) | time) >>> 0, hundredths: (d.getSeconds() & 1) * 100 + Math.floor(d.getMilliseconds() / 10) };
}

// One audio context for every beep: a browser keeps only a few.
let audio = null;
function beep() {
  if ($("sound").checked) {
    audio ??= new AudioContext();
    const tone = audio.createOscillator();
    tone.frequency.value = 800;
    tone.connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.15);
  }
  $("screen").classList.add("bell");
  setTimeout(() => $("screen").classList.remove("bell"), 200);
}

// The trace panel: a line for each call, its registers under it; new lines gathered and added at
// most once a frame.
let currentItem = null;
let traceBatch = document.createDocumentFragment();
let traceFrame = 0;
function flushTrace() {
  if (traceFrame) cancelAnimationFrame(traceFrame);
  traceFrame = 0;
  if (traceBatch.childNodes.length) $("trace").append(traceBatch);
  currentItem?.scrollIntoView({ block: "nearest" });
}

function traceStart(fn, line, registers) {
  const item = document.createElement("li");
  item.className = "current";
  item.setAttribute("aria-current", "step");
  const head = document.createElement("div");
  head.textContent = line;
  const regs = document.createElement("div");
  regs.className = "registers";
  regs.textContent = registers;
  item.append(head, regs);
  currentItem?.removeAttribute("aria-current");
  currentItem?.classList.remove("current");
  currentItem = item;
  traceBatch.append(item);
  if (!traceFrame) traceFrame = requestAnimationFrame(flushTrace);
}

function traceEnd(line, registers) {
  const item = currentItem;
  if (!item) return;
  const head = item.firstChild;
  head.textContent = head.textContent.padEnd(TRACE_RESULT_COLUMN) + "  " + line;
  if (line.includes("(injected)")) item.classList.add("injected");
  if (registers) item.lastChild.textContent += "\n" + registers;
}

function hooks() {
  return {
    present,
    beep,
    message: (code) => { message += String.fromCharCode(code); },
    end: (code) => {
      flushScreen();
      const text = message.trim();
      $("status").textContent = code === -1 ? "De schijf is onleesbaar: maak haar leeg."
        : code === -2 ? `Die map is er niet op C:.`
        : `${text ? text + " " : ""}Einde, exitcode ${code}.`;
      $("status").dataset.exit = code;
    },
    keyWaiting: () => keys.length > 0,
    waitKey: () => {
      if (keys.length) return keys.shift();
      if (!document.body.dataset.firstWait) document.body.dataset.firstWait = performance.now().toFixed(1);
      flushScreen();
      setState("waiting");
      refreshDrive();
      $("status").textContent = `${$("program").value} wacht op een toets.`;
      $("screen").focus();
      return new Promise((resolve) => (keyWaiter = resolve));
    },
    callStarting: (fn, line, registers) => {
      traceStart(fn, line, registers);
      if (!stepping) return 0;
      flushScreen();
      setState("paused");
      $("status").textContent = `Gepauzeerd voor ${line.slice(0, 27).trim()}: ${registers}`;
      $("continue").disabled = false;
      return new Promise((resolve) => (resumeStep = resolve));
    },
    callEnded: (fn, line, registers) => {
      traceEnd(line, registers);
      if (stepping) refreshDrive();
    },
    now: packedNow,
  };
}

function resume(error = 0) {
  const go = resumeStep;
  resumeStep = null;
  setState("running");
  $("status").textContent = `${$("program").value} loopt.`;
  if (go) go(error);
}

async function startRun(step) {
  if (run) return;
  const name = $("program").value;
  const module = await moduleOf(name);
  stepping = step;
  message = "";
  keys = [];
  $("trace").replaceChildren();
  traceBatch = document.createDocumentFragment();
  currentItem = null;
  $("status").textContent = `${name} loopt.`;
  delete $("status").dataset.exit;
  run = new Run(module, hooks());
  run.disk().set(disk);
  if (failChoice) {
    run.putText(run.exports.lab_fail_rule(), new TextEncoder().encode(failChoice), 32);
    run.exports.lab_set_fail_rule();
  }
  $("run").disabled = true;
  $("stop").disabled = false;
  $("continue").disabled = !step;
  setState("running");
  refreshDrive();
  await run.start(toCp437(" " + $("arguments").value.trim()), toCp437(`C:\\${name.toUpperCase()}.COM`),
                  toCp437($("start-dir").value.trim().replace(/^C:/i, "")));
  flushScreen();
  disk.set(run.disk());
  if (run.stopped) $("status").textContent = `${name} gestopt.`;
  run = null;
  stepping = false;
  failChoice = null;
  $("fail-state").textContent = "geen";
  $("run").disabled = false;
  $("stop").disabled = true;
  $("continue").disabled = true;
  setState("ended");
  refreshDrive();
  await saveDisk(disk);
}

function liveDisk() {
  return run ? run.disk() : disk;
}

// The drive panel: every entry, those the last call changed marked.
function refreshDrive() {
  const { layout, entries } = listTree(liveDisk());
  const body = $("tree").tBodies[0];
  const rows = [];
  const now = new Map();
  for (const entry of entries) {
    const key = entry.path;
    const look = `${entry.attributes}|${entry.size}|${entry.date}|${entry.time}|${entry.first}`;
    now.set(key, look);
    const tr = document.createElement("tr");
    tr.tabIndex = 0;
    tr.dataset.path = key;
    if (lastTree.size && lastTree.get(key) !== look) tr.className = "changed";
    if (selected === key) tr.classList.add("selected");
    const cells = ["\u00a0\u00a0".repeat(entry.depth) + entry.name, attributeLetters(entry.attributes),
                   entry.attributes & 0x10 ? "<DIR>" : String(entry.size), entry.date, entry.time];
    for (const c of cells) {
      const td = document.createElement("td");
      td.textContent = c;
      tr.append(td);
    }
    const choose = () => { selected = key; showEntry(entry, layout); refreshDrive(); };
    tr.addEventListener("click", choose);
    tr.addEventListener("keydown", (e) => { if (e.key === "Enter" || e.key === " ") { e.preventDefault(); choose(); } });
    rows.push(tr);
  }
  lastTree = now;
  body.replaceChildren(...rows);
  const chosen = entries.find((e) => e.path === selected);
  if (chosen) showEntry(chosen, layout);
  $("take").disabled = !chosen || (chosen.attributes & 0x18) !== 0;
  $("drive-state").textContent = layout ? `${entries.length} vermeldingen` : "geen leesbaar volume";
}

function showEntry(entry, layout) {
  const fields = $("fields");
  fields.replaceChildren(...rawFields(entry).map(([k, v]) => {
    const tr = document.createElement("tr");
    tr.innerHTML = "<th></th><td></td>";
    tr.firstChild.textContent = k;
    tr.lastChild.textContent = v;
    return tr;
  }));
  const chain = new Set(chainOf(liveDisk(), layout, entry.first));
  const map = $("fat-map");
  const shown = Math.min(layout.clusters, FAT_MAP_COLUMNS * FAT_MAP_ROWS);
  const spans = [];
  const d = liveDisk();
  for (let c = 2; c < shown + 2; ++c) {
    const span = document.createElement("span");
    const value = d[layout.fatStart * 512 + c * 2] | (d[layout.fatStart * 512 + c * 2 + 1] << 8);
    span.className = chain.has(c) ? "chain" : value ? "used" : "";
    span.title = `cluster ${c}`;
    spans.push(span);
  }
  map.replaceChildren(...spans);
  map.setAttribute("aria-label", `De FAT: keten ${[...chain].join(", ") || "leeg"}`);
}

function download(bytes, name) {
  const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

// Files from the user's machine into the root: data only, through the volume's own calls.
async function putFiles(files) {
  if (run) return;
  const helper = new Run(await moduleOf($("program").value), hooks());
  helper.disk().set(disk);
  if (!helper.exports.lab_open_drive()) { $("drive-state").textContent = "geen leesbaar volume"; return; }
  const names = [];
  for (const file of files) {
    helper.putText(helper.exports.lab_name(), toCp437(file.name), 256);
    let error = helper.exports.lab_put_begin();
    const bytes = new Uint8Array(await file.arrayBuffer());
    for (let at = 0; !error && at < bytes.length; at += 32768) {
      const piece = bytes.subarray(at, at + 32768);
      new Uint8Array(helper.memory.buffer, helper.exports.lab_piece(), piece.length).set(piece);
      error = helper.exports.lab_put_piece(piece.length);
    }
    const d = new Date(file.lastModified || Date.now());
    const stamp = ((((d.getFullYear() - 1980) << 9) | ((d.getMonth() + 1) << 5) | d.getDate()) << 16 |
                   (d.getHours() << 11) | (d.getMinutes() << 5) | (d.getSeconds() >> 1)) >>> 0;
    if (!error) error = helper.exports.lab_put_end(stamp);
    const dosName = new TextDecoder().decode(new Uint8Array(helper.memory.buffer, helper.exports.lab_name(), 13)).replace(/\0.*$/s, "");
    names.push(error ? `${file.name}: fout ${error}` : `${file.name} → ${dosName}`);
  }
  disk.set(helper.disk());
  await saveDisk(disk);
  refreshDrive();
  $("drive-state").textContent = names.join("; ");
}

// A disk image from the user's machine in place of the drive: one of the drive's own size and
// layout (as the download gives, or tools/fat-image makes) whose volume can be read.
async function loadImage(file) {
  if (run || !file) return;
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (bytes.length !== disk.length || !listTree(bytes).layout) {
    $("drive-state").textContent = `${file.name}: geen schijfkopie van ${disk.length} bytes met een FAT-volume`;
    return;
  }
  disk = bytes;
  await saveDisk(disk);
  lastTree = new Map();
  refreshDrive();
}

async function newDisk() {
  const helper = new Run(await moduleOf($("program").value), hooks());
  // Past what lab_format tells (the partition table, the boot sector, the FATs) all is zeros.
  const extent = helper.exports.lab_format();
  const made = new Uint8Array(helper.exports.lab_disk_size());
  made.set(helper.disk().subarray(0, extent));
  return made;
}

// Text selected on the screen: Ctrl+C copies it, as in a terminal, instead of breaking.
function screenSelected() {
  const selection = getSelection();
  return !selection.isCollapsed && $("screen").contains(selection.anchorNode);
}

function typed(event) {
  if (isBreak(event)) {
    if (event.key.toLowerCase() === "c" && screenSelected()) return;
    event.preventDefault();
    if (keyWaiter) { const w = keyWaiter; keyWaiter = null; setState("running"); w(0); }
    else if (run) run.exports.lab_break();
    return;
  }
  const key = keyOf(event);
  if (key === null || !run) return;
  event.preventDefault();
  if (keyWaiter) { const w = keyWaiter; keyWaiter = null; setState("running"); w(key); }
  else keys.push(key);
}

function fillFail() {
  const fn = $("fail-function");
  fn.replaceChildren(...[["", "niets"], ["next", "de volgende aanroep"], ...FAIL_FUNCTIONS].map(([v, t]) => new Option(t, v)));
  const fillErrors = () => $("fail-error").replaceChildren(...errorsOf(fn.value).map(([n, t]) => new Option(t, n)));
  fn.addEventListener("change", fillErrors);
  fillErrors();
  $("fail-set").addEventListener("click", () => {
    const f = fn.value;
    failChoice = f ? `${f === "next" ? "*" : f + "h"}:${$("fail-error").value}` : null;
    $("fail-state").textContent = failChoice ?? "geen";
    if (run) {
      run.putText(run.exports.lab_fail_rule(), new TextEncoder().encode(failChoice ?? ""), 32);
      run.exports.lab_set_fail_rule();
    }
  });
}

async function main() {
  // The program's module, the list and the kept drive fetched at once, side by side.
  const query = new URLSearchParams(location.search);
  const wanted = query.get("program");
  if (wanted && /^[a-z0-9_]+$/.test(wanted)) moduleOf(wanted).catch(() => {});
  const kept = loadDisk();
  const names = (await (await fetch("programs.txt")).text()).split("\n").filter(Boolean);
  $("program").replaceChildren(...names.map((n) => new Option(n, n)));
  if (wanted && names.includes(wanted)) $("program").value = wanted;
  if (query.get("dir")) $("start-dir").value = query.get("dir");
  disk = (await kept) ?? (await newDisk());
  fillFail();
  drawScreen(new Uint8Array(BLANK_SCREEN.rows * BLANK_SCREEN.columns * 2), 0, 0, BLANK_SCREEN);
  $("run").addEventListener("click", () => startRun(false));
  $("step").addEventListener("click", () => { if (!run) startRun(true); else { stepping = true; resume(); } });
  $("continue").addEventListener("click", () => { stepping = false; $("continue").disabled = true; resume(); });
  $("stop").addEventListener("click", () => { if (run) { run.stop(); } });
  $("screen").addEventListener("keydown", typed);
  $("put").addEventListener("change", (e) => putFiles([...e.target.files]));
  const panel = $("drive-panel");
  panel.addEventListener("dragover", (e) => { e.preventDefault(); panel.classList.add("drop"); });
  panel.addEventListener("dragleave", () => panel.classList.remove("drop"));
  panel.addEventListener("drop", (e) => { e.preventDefault(); panel.classList.remove("drop"); putFiles([...e.dataTransfer.files]); });
  $("image").addEventListener("click", () => download(disk, "schijf-c.img"));
  $("take").addEventListener("click", () => {
    const { layout, entries } = listTree(disk);
    const entry = entries.find((e) => e.path === selected);
    if (entry) download(fileBytes(disk, layout, entry), entry.name);
  });
  $("empty").addEventListener("click", async () => {
    if (run) return;
    disk = await newDisk();
    await saveDisk(disk);
    lastTree = new Map();
    refreshDrive();
  });
  $("load-image").addEventListener("change", (e) => loadImage(e.target.files[0]));
  refreshDrive();
  setState("idle");
  if (query.get("run") === "1") startRun(false);
}

main();
