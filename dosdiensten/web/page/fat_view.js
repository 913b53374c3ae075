// The drive's image read as the page shows it: the tree of directories and entries, each entry's
// raw fields and its cluster chain, a file's bytes. Reads only; the volume is written by the
// program's module alone.
import { fromCp437 } from "./cp437.js";

// The attribute bits of a directory entry; a long-name part has the four low ones together.
const ATTRIBUTE = { readOnly: 0x01, hidden: 0x02, system: 0x04, volumeLabel: 0x08, directory: 0x10, archive: 0x20 };
const LONG_NAME_PART = ATTRIBUTE.readOnly | ATTRIBUTE.hidden | ATTRIBUTE.system | ATTRIBUTE.volumeLabel;
export const ATTRIBUTE_LETTERS = [[ATTRIBUTE.readOnly, "R"], [ATTRIBUTE.hidden, "H"], [ATTRIBUTE.system, "S"],
                                  [ATTRIBUTE.volumeLabel, "V"], [ATTRIBUTE.directory, "D"], [ATTRIBUTE.archive, "A"]];

// The packed date and time of a directory entry: each field's lowest bit and its width.
const STAMP_FIELDS = { day: [0, 5], month: [5, 4], year: [9, 7], twoSeconds: [0, 5], minute: [5, 6], hour: [11, 5] };
const FIRST_YEAR = 1980;
const fieldOf = (packed, [lowest, width]) => (packed >> lowest) & ((1 << width) - 1);

function u16(b, o) { return b[o] | (b[o + 1] << 8); }
function u32(b, o) { return (u16(b, o) | (u16(b, o + 2) << 16)) >>> 0; }

export function layoutOf(disk) {
  let start = 0;
  if (!(disk[0] === 0xeb || disk[0] === 0xe9)) start = u32(disk, 446 + 8);
  const boot = start * 512;
  const spc = disk[boot + 13];
  const reserved = u16(disk, boot + 14);
  const fats = disk[boot + 16];
  const rootEntries = u16(disk, boot + 17);
  const fatSectors = u16(disk, boot + 22);
  const total = u16(disk, boot + 19) || u32(disk, boot + 32);
  if (u16(disk, boot + 510) !== 0xaa55 || !spc || !fats || !fatSectors) return null;
  const fatStart = start + reserved;
  const rootStart = fatStart + fats * fatSectors;
  const dataStart = rootStart + Math.ceil((rootEntries * 32) / 512);
  const clusters = Math.floor((start + total - dataStart) / spc);
  return { start, spc, fatStart, fatSectors, rootStart, rootEntries, dataStart, clusters };
}

function fatEntry(disk, layout, cluster) {
  return u16(disk, layout.fatStart * 512 + cluster * 2);
}

// The clusters of a chain from its first, stopped at its end, a free or bad one, or a loop.
export function chainOf(disk, layout, first) {
  const chain = [];
  const seen = new Set();
  for (let c = first; c >= 2 && c < layout.clusters + 2 && !seen.has(c); c = fatEntry(disk, layout, c)) {
    chain.push(c);
    seen.add(c);
  }
  return chain;
}

function slotsOf(disk, layout, cluster) {
  const offsets = [];
  if (cluster === 0) {
    for (let i = 0; i < layout.rootEntries; ++i) offsets.push(layout.rootStart * 512 + i * 32);
  } else {
    for (const c of chainOf(disk, layout, cluster)) {
      const base = (layout.dataStart + (c - 2) * layout.spc) * 512;
      for (let i = 0; i < (layout.spc * 512) / 32; ++i) offsets.push(base + i * 32);
    }
  }
  return offsets;
}

function entryName(raw) {
  const base = fromCp437(raw.subarray(0, 8)).trimEnd();
  const ext = fromCp437(raw.subarray(8, 11)).trimEnd();
  const first = raw[0] === 0x05 ? "σ" + base.slice(1) : base;
  return ext ? `${first}.${ext}` : first;
}

function stampText(date, time) {
  const y = FIRST_YEAR + fieldOf(date, STAMP_FIELDS.year), mo = fieldOf(date, STAMP_FIELDS.month);
  const d = fieldOf(date, STAMP_FIELDS.day);
  const h = fieldOf(time, STAMP_FIELDS.hour), mi = fieldOf(time, STAMP_FIELDS.minute);
  const s = fieldOf(time, STAMP_FIELDS.twoSeconds) * 2;
  const p = (n, w = 2) => String(n).padStart(w, "0");
  return { date: `${p(d)}-${p(mo)}-${y}`, time: `${p(h)}:${p(mi)}:${p(s)}` };
}

// Every entry of the volume, directories before what they hold: path, name, attributes, size,
// date, time, first cluster, the 32 raw bytes and the place of the entry.
export function listTree(disk) {
  const layout = layoutOf(disk);
  if (!layout) return { layout: null, entries: [] };
  const entries = [];
  const walk = (cluster, prefix, depth, seen) => {
    for (const offset of slotsOf(disk, layout, cluster)) {
      const raw = disk.subarray(offset, offset + 32);
      if (raw[0] === 0) break;
      if (raw[0] === 0xe5 || raw[11] === LONG_NAME_PART) continue;
      const name = entryName(raw);
      if (name === "." || name === "..") continue;
      const attributes = raw[11];
      const first = u16(raw, 26) | (u16(raw, 20) << 16);
      const { date, time } = stampText(u16(raw, 24), u16(raw, 22));
      const path = prefix + "\\" + name;
      const entry = { path, name, depth, attributes, size: u32(raw, 28), date, time, first, offset, raw: Uint8Array.from(raw) };
      entries.push(entry);
      if (attributes & ATTRIBUTE.directory && !(attributes & ATTRIBUTE.volumeLabel) && first && !seen.has(first) && depth < 16)
        walk(first, path, depth + 1, new Set([...seen, first]));
    }
  };
  walk(0, "C:", 0, new Set());
  return { layout, entries };
}

export function attributeLetters(attributes) {
  return ATTRIBUTE_LETTERS.map(([bit, letter]) => (attributes & bit ? letter : "-")).join("");
}

// A file's bytes, by its chain and its size.
export function fileBytes(disk, layout, entry) {
  const out = new Uint8Array(entry.size);
  const clusterBytes = layout.spc * 512;
  let at = 0;
  for (const c of chainOf(disk, layout, entry.first)) {
    if (at >= entry.size) break;
    const base = (layout.dataStart + (c - 2) * layout.spc) * 512;
    const n = Math.min(clusterBytes, entry.size - at);
    out.set(disk.subarray(base, base + n), at);
    at += n;
  }
  return out;
}

// The raw fields of an entry, as a directory entry lays them out.
export function rawFields(entry) {
  const r = entry.raw;
  const hex = (v, w) => v.toString(16).toUpperCase().padStart(w, "0") + "h";
  return [
    ["name (0-10)", fromCp437(r.subarray(0, 11))],
    ["attributes (11)", hex(r[11], 2) + " " + attributeLetters(r[11])],
    ["reserved, creation (12-19)", Array.from(r.subarray(12, 20), (b) => hex(b, 2)).join(" ")],
    ["cluster high (20)", hex(u16(r, 20), 4)],
    ["time (22)", hex(u16(r, 22), 4) + " " + entry.time],
    ["date (24)", hex(u16(r, 24), 4) + " " + entry.date],
    ["first cluster (26)", hex(u16(r, 26), 4) + " = " + entry.first],
    ["size (28)", hex(u32(r, 28), 8) + " = " + entry.size],
  ];
}
