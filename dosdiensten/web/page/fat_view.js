// The drive's image read as the page shows it: the tree of directories and entries, each entry's
// raw fields and its cluster chain, a file's bytes. Reads only; the volume is written by the
// program's module alone.
import { fromCp437 } from "./cp437.js";

export const ATTRIBUTE_LETTERS = [[0x01, "R"], [0x02, "H"], [0x04, "S"], [0x08, "V"], [0x10, "D"], [0x20, "A"]];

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
  const y = 1980 + (date >> 9), mo = (date >> 5) & 15, d = date & 31;
  const h = time >> 11, mi = (time >> 5) & 63, s = (time & 31) * 2;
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
      if (raw[0] === 0xe5 || raw[11] === 0x0f) continue;
      const name = entryName(raw);
      if (name === "." || name === "..") continue;
      const attributes = raw[11];
      const first = u16(raw, 26) | (u16(raw, 20) << 16);
      const { date, time } = stampText(u16(raw, 24), u16(raw, 22));
      const path = prefix + "\\" + name;
      const entry = { path, name, depth, attributes, size: u32(raw, 28), date, time, first, offset, raw: Uint8Array.from(raw) };
      entries.push(entry);
      if (attributes & 0x10 && !(attributes & 0x08) && first && !seen.has(first) && depth < 16)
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
