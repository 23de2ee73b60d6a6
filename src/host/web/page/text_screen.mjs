// The PC's 80 x 25 text screen as the VGA shows it: 9 x 16 dot cells (720 x 400),
// glyphs 8 dots wide with a ninth column that repeats the eighth for the line
// signs 0xC0 to 0xDF and is background elsewhere, the 16 text colours, and the
// underline cursor on scan lines 13 and 14, blinking every 8 frames.
//
// Each change of the cursor's phase costs the browser a whole frame of the page
// (about 5 ms of a core), however small the cell drawn; so, as desktops do with
// their text cursors, it blinks for a few seconds after the screen last changed
// and then stays lit, and the page draws nothing until the next change.

const columns = 80;
const rows = 25;
const cellWidth = 9;
const cellHeight = 16;
const cursorLines = [13, 14];
const blinkMs = (8 / 70.086) * 1000;
const blinkForMs = 5000;

// The text colours as RGBA words (little-endian: 0xAABBGGRR).
const colours = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
].map((rgb) => (0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | (rgb >> 16)) >>> 0);

export class TextScreen {
  // `font`: 256 glyphs of 16 bytes, bit 7 leftmost.
  constructor(canvas, font) {
    this.context = canvas.getContext('2d');
    this.font = font;
    this.image = this.context.createImageData(columns * cellWidth, rows * cellHeight);
    this.pixels = new Uint32Array(this.image.data.buffer);
    this.shown = new Uint16Array(columns * rows * 2).fill(0x100); // no byte: the first draw paints every cell
    this.shownCursor = -1;
    this.cursorLit = true;
    this.blinkTimer = null;
    this.blinkUntil = 0;
  }

  // Draws the cells that changed since the last call, and the cursor where it
  // moved; nothing when nothing did. A change starts the cursor blinking again.
  draw(cells, cursor) {
    let first = Infinity;
    let last = -1;
    const redraw = (cell) => {
      this.drawCell(cell, cell === cursor && this.cursorLit);
      first = Math.min(first, cell);
      last = Math.max(last, cell);
    };
    for (let cell = 0; cell < columns * rows; cell++) {
      if (cells[2 * cell] === this.shown[2 * cell] && cells[2 * cell + 1] === this.shown[2 * cell + 1]) continue;
      this.shown[2 * cell] = cells[2 * cell];
      this.shown[2 * cell + 1] = cells[2 * cell + 1];
      redraw(cell);
    }
    if (cursor !== this.shownCursor) {
      if (this.onScreen(this.shownCursor)) redraw(this.shownCursor);
      if (this.onScreen(cursor)) redraw(cursor);
      this.shownCursor = cursor;
    }
    if (last < 0) return;
    this.put(first, last);
    this.blink();
  }

  // The cursor blinks from now for a while, then stays lit.
  blink() {
    this.blinkUntil = performance.now() + blinkForMs;
    this.blinkTimer ??= setTimeout(() => this.nextPhase(), blinkMs);
  }

  // No blinking while the screen is not shown.
  stopBlinking() {
    clearTimeout(this.blinkTimer);
    this.blinkTimer = null;
    this.setCursorLit(true);
  }

  nextPhase() {
    const blinking = performance.now() < this.blinkUntil;
    this.setCursorLit(blinking ? !this.cursorLit : true);
    this.blinkTimer = blinking ? setTimeout(() => this.nextPhase(), blinkMs) : null;
  }

  setCursorLit(lit) {
    if (lit === this.cursorLit) return;
    this.cursorLit = lit;
    if (!this.onScreen(this.shownCursor)) return;
    this.drawCell(this.shownCursor, lit);
    this.put(this.shownCursor, this.shownCursor);
  }

  onScreen(cell) { return cell >= 0 && cell < columns * rows; }

  // The rows of cells `first` to `last` to the canvas.
  put(first, last) {
    const top = Math.floor(first / columns) * cellHeight;
    const bottom = (Math.floor(last / columns) + 1) * cellHeight;
    this.context.putImageData(this.image, 0, 0, 0, top, columns * cellWidth, bottom - top);
  }

  drawCell(cell, withCursor) {
    const code = this.shown[2 * cell];
    const attribute = this.shown[2 * cell + 1];
    const foreground = colours[attribute & 0x0f];
    const background = colours[(attribute >> 4) & 0x07];
    const lineSign = code >= 0xc0 && code <= 0xdf;
    const width = columns * cellWidth;
    let at = Math.floor(cell / columns) * cellHeight * width + (cell % columns) * cellWidth;
    for (let line = 0; line < cellHeight; line++, at += width) {
      let bits = this.font[code * cellHeight + line] << 1;
      if (lineSign) bits |= (bits >> 1) & 1;
      if (withCursor && cursorLines.includes(line)) bits = 0x1ff;
      for (let dot = 0; dot < cellWidth; dot++) this.pixels[at + dot] = bits & (0x100 >> dot) ? foreground : background;
    }
  }
}
