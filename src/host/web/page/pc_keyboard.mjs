// The browser's keys as the PC's: the key of a US keyboard that types the same
// character, by its scan code. Keys with Ctrl, Alt or Meta stay the browser's, and
// so does Tab, which moves the focus.

const named = { Enter: 0x0d, Escape: 0x1b, Backspace: 0x08 };

export function keyStroke(dravel, event) {
  if (event.ctrlKey || event.altKey || event.metaKey) return null;
  const character = event.key.length === 1 ? event.key.charCodeAt(0) : named[event.key];
  if (character === undefined || character >= 0x80) return null;
  return keyFor(dravel, character);
}

// The key that types `character` (a code below 0x80), or null.
export function keyFor(dravel, character) {
  const key = dravel._dravel_key_for_character(character);
  return key ? { scanCode: key >> 8, charCode: key & 0xff } : null;
}
