// The page's keys as the PC's: the character code and the scan code, as the BIOS gives them
// (code | scan << 8); an extended key with code 0. Ctrl+C and Ctrl+Pause are Ctrl-Break. Tab is
// left to the browser, so that the focus can leave the screen; Ctrl+I types the PC's Tab.
import { toCp437 } from "./cp437.js";

const EXTENDED = {
  ArrowUp: 0x48, ArrowDown: 0x50, ArrowLeft: 0x4b, ArrowRight: 0x4d, Home: 0x47, End: 0x4f,
  PageUp: 0x49, PageDown: 0x51, Insert: 0x52, Delete: 0x53,
  F1: 0x3b, F2: 0x3c, F3: 0x3d, F4: 0x3e, F5: 0x3f, F6: 0x40, F7: 0x41, F8: 0x42, F9: 0x43, F10: 0x44,
};
const PLAIN = { Enter: [0x0d, 0x1c], Backspace: [0x08, 0x0e], Escape: [0x1b, 0x01] };
// Scan codes of the main block by physical key, for the characters typed on it.
const SCAN = {
  Digit1: 2, Digit2: 3, Digit3: 4, Digit4: 5, Digit5: 6, Digit6: 7, Digit7: 8, Digit8: 9, Digit9: 10,
  Digit0: 11, Minus: 12, Equal: 13, KeyQ: 16, KeyW: 17, KeyE: 18, KeyR: 19, KeyT: 20, KeyY: 21,
  KeyU: 22, KeyI: 23, KeyO: 24, KeyP: 25, BracketLeft: 26, BracketRight: 27, KeyA: 30, KeyS: 31,
  KeyD: 32, KeyF: 33, KeyG: 34, KeyH: 35, KeyJ: 36, KeyK: 37, KeyL: 38, Semicolon: 39, Quote: 40,
  Backquote: 41, Backslash: 43, KeyZ: 44, KeyX: 45, KeyC: 46, KeyV: 47, KeyB: 48, KeyN: 49,
  KeyM: 50, Comma: 51, Period: 52, Slash: 53, Space: 57,
};

export function isBreak(event) {
  return event.ctrlKey && (event.key === "c" || event.key === "C" || event.key === "Pause" || event.key === "Cancel");
}

// The key, or null for one the PC has no code for (a modifier alone, a shortcut of the browser).
export function keyOf(event) {
  if (event.altKey || event.metaKey) return null;
  if (EXTENDED[event.key] !== undefined && !event.ctrlKey) return EXTENDED[event.key] << 8;
  if (PLAIN[event.key]) return PLAIN[event.key][0] | (PLAIN[event.key][1] << 8);
  if (event.key.length === 0 || [...event.key].length !== 1) return null;
  const scan = SCAN[event.code] ?? 0;
  if (event.ctrlKey) {
    const c = event.key.toUpperCase().charCodeAt(0);
    return c >= 0x40 && c < 0x60 ? (c - 0x40) | (scan << 8) : null;
  }
  const code = toCp437(event.key)[0];
  return code | (scan << 8);
}
