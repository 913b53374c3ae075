// Code page 437: the glyph of each code as the PC screen shows it (control codes as their symbols,
// 00h as a blank), and the way back for names from the user's machine.
export const GLYPHS =
  "\u0020☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼" +
  " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~⌂" +
  "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";

// Printable ASCII, which stands for itself: from the blank up to, not including, DEL.
const FIRST_PRINTABLE = 0x20;
const DELETE = 0x7f;

const back = new Map();
for (let code = 0x80; code < 0x100; ++code) back.set(GLYPHS[code], code);

// Text as code page 437 bytes; a character it lacks as "_".
export function toCp437(text) {
  const bytes = [];
  for (const ch of text) {
    const c = ch.codePointAt(0);
    if (c >= FIRST_PRINTABLE && c < DELETE) bytes.push(c);
    else bytes.push(back.get(ch) ?? 0x5f);
  }
  return Uint8Array.from(bytes);
}

export function fromCp437(bytes) {
  let text = "";
  for (const b of bytes) text += b >= FIRST_PRINTABLE && b < DELETE ? String.fromCharCode(b) : GLYPHS[b];
  return text;
}
