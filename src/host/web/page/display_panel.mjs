// The VGA in the page's inspector, as the window's shows it: display memory as an
// image in one of its views (drawn by the C++ side), with the visible window from
// the start address and the part below the split marked; the DAC's 256 entries
// as swatches (those written since the last snapshot outlined), their values on
// hover or with the arrow keys; the decoded fields and every register by name.

import { bits, element, hex, setText } from './inspector_parts.mjs';

const imageWidth = 320;
const swatch = 11;
const startColour = 'rgb(255, 215, 50)';
const splitColour = 'rgb(80, 230, 255)';
const scannedViews = new Set([0, 1]); // chain 4 and the planes as scanned: CRTC addresses
const planesAsScanned = 1;
const registerGroups = [
  ['crtc', 'CRTC registers (3D4h/3D5h)'],
  ['sequencer', 'Sequencer registers (3C4h/3C5h)'],
  ['graphics', 'Graphics controller (as the mode set leaves it)'],
  ['attribute', 'Attribute controller (as the mode set leaves it)'],
];

const eightBit = (six) => (six << 2) | (six >> 4);

export class DisplayPanel {
  constructor(place) {
    this.view = null; // follows the mode until chosen
    this.shownDac = null;
    this.previousDac = null;
    this.dacFrame = -1;
    this.dacEntry = null; // the entry under the mouse or picked with the keys
    this.snapshot = null;
    this.run = null;

    this.viewChoice = element('select', { ariaLabel: 'How display memory is shown' });
    this.viewChoice.addEventListener('change', () => {
      this.view = Number(this.viewChoice.value);
      if (this.snapshot) this.drawMemory();
    });
    this.memory = element('canvas', { className: 'memory', width: imageWidth, height: 1 });
    // It scrolls, and so takes the keyboard's focus.
    this.memoryBox = element('div', { className: 'memory-box', tabIndex: 0, role: 'region', ariaLabel: 'Display memory' },
      this.memory);
    this.memoryAt = element('p', { className: 'readout' }, '\u00a0');
    this.memory.addEventListener('mousemove', (event) => this.pointAtMemory(event));
    this.memory.addEventListener('mouseleave', () => setText(this.memoryAt, '\u00a0'));

    this.dac = element('canvas', { className: 'dac', width: 16 * swatch, height: 16 * swatch, tabIndex: 0,
      ariaLabel: 'The DAC: the arrow keys pick an entry' });
    this.dacAt = element('p', { className: 'readout' }, 'Outlined: written since the last snapshot');
    this.dac.addEventListener('mousemove', (event) => {
      const box = this.dac.getBoundingClientRect();
      const column = Math.min(15, Math.floor(((event.clientX - box.left) / box.width) * 16));
      const row = Math.min(15, Math.floor(((event.clientY - box.top) / box.height) * 16));
      this.pickDacEntry(row * 16 + column);
    });
    this.dac.addEventListener('keydown', (event) => {
      const moves = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -16, ArrowDown: 16 };
      if (!(event.key in moves)) return;
      event.preventDefault();
      this.pickDacEntry(((this.dacEntry ?? 0) + moves[event.key] + 256) % 256);
    });

    this.fields = element('dl', { className: 'fields' });
    this.registers = registerGroups.map(([key, title]) => {
      const group = { key, body: element('tbody') };
      group.details = element('details', {}, element('summary', {}, title),
        element('table', { className: 'registers', tabIndex: 0, ariaLabel: title }, group.body)); // may scroll
      group.details.addEventListener('toggle', () => this.drawRegisters(group));
      return group;
    });

    const legend = element('p', { className: 'legend' },
      element('span', { style: { color: startColour } }, 'from the start address'), ' ',
      element('span', { style: { color: splitColour } }, 'below the split'));
    this.legendStart = legend.firstChild;
    place.append(
      element('h3', {}, 'Display'),
      element('div', { className: 'display-top' },
        element('div', { className: 'memory-side' }, this.viewChoice, legend, this.memoryBox, this.memoryAt),
        element('div', { className: 'dac-side' }, element('p', {}, 'DAC'), this.dac, this.dacAt)),
      this.fields,
      ...this.registers.map((group) => group.details),
    );
  }

  draw(snapshot, run) {
    this.snapshot = snapshot;
    this.run = run;
    const d = snapshot.display;
    if (this.viewChoice.options.length === 0) {
      this.viewChoice.append(...d.views.map((view, i) => element('option', { value: String(i) }, view.name)));
    }
    this.drawMemory();
    this.drawDac(snapshot.frame);
    this.fields.replaceChildren(...d.fields.flatMap((field) => [element('dt', {}, field.name), element('dd', {}, field.value)]));
    for (const group of this.registers) this.drawRegisters(group);
  }

  // Drawn while open only.
  drawRegisters(group) {
    if (!group.details.open || !this.snapshot) return;
    group.body.replaceChildren(...this.snapshot.display[group.key].map((r) => element('tr', {},
      element('td', {}, hex(r.index)), element('td', {}, r.name), element('td', {}, `${hex(r.value)}  ${bits(r.value)}`))));
  }

  drawMemory() {
    const d = this.snapshot.display;
    const view = this.view ?? d.scanned_view;
    this.viewChoice.value = String(view);
    const rows = d.views[view].rows;
    if (this.memory.height !== rows) this.memory.height = rows;
    const context = this.memory.getContext('2d');
    context.putImageData(new ImageData(this.run.memoryImage(view, rows).slice(), imageWidth, rows), 0, 0);
    setText(this.legendStart, `from the start address ${hex(d.latched_start, 4)}`);
    if (!scannedViews.has(view) || d.line_step === 0) return;
    // A band of `lines` lines from CRTC address `from`: it may begin inside a line,
    // then each of its lines runs on into the next image line.
    const band = (from, lines, colour) => {
      const y = Math.floor(from / d.line_step);
      const x = 4 * (from % d.line_step);
      context.strokeStyle = colour;
      context.lineWidth = 2;
      context.strokeRect(x + 1, y + 1, imageWidth - x - 2, lines - 2);
      if (x > 0) context.strokeRect(1, y + 2, x - 2, lines - 2);
    };
    if (d.lines_from_zero > 0) band(0, d.lines_from_zero, splitColour);
    band(d.latched_start, d.lines_from_start, startColour);
    const x = 4 * (d.latched_start % d.line_step);
    const y = Math.floor(d.latched_start / d.line_step);
    context.fillStyle = startColour;
    context.beginPath();
    context.moveTo(x, y);
    context.lineTo(x + 7, y - 5);
    context.lineTo(x + 7, y + 5);
    context.fill();
  }

  pointAtMemory(event) {
    if (!this.snapshot) return;
    const box = this.memory.getBoundingClientRect();
    const x = Math.min(imageWidth - 1, Math.max(0, Math.floor(((event.clientX - box.left) / box.width) * imageWidth)));
    const y = Math.max(0, Math.floor(((event.clientY - box.top) / box.height) * this.memory.height));
    const view = this.view ?? this.snapshot.display.scanned_view;
    setText(this.memoryAt, view === planesAsScanned
      ? `offset ${hex((y * 80 + (x >> 2)) & 0xffff, 4)}, plane ${x % 4} (line ${y})`
      : `offset ${hex((y * imageWidth + x) & 0xffff, 4)}`);
  }

  drawDac(frame) {
    const dac = this.run.dac().slice();
    if (frame !== this.dacFrame) {
      this.previousDac = this.shownDac ?? dac;
      this.shownDac = dac;
      this.dacFrame = frame;
    }
    const context = this.dac.getContext('2d');
    context.fillStyle = '#000';
    context.fillRect(0, 0, this.dac.width, this.dac.height);
    for (let i = 0; i < 256; i++) {
      const [x, y] = [(i % 16) * swatch, Math.floor(i / 16) * swatch];
      const [r, g, b] = dac.subarray(3 * i, 3 * i + 3);
      context.fillStyle = `rgb(${eightBit(r)}, ${eightBit(g)}, ${eightBit(b)})`;
      context.fillRect(x, y, swatch - 1, swatch - 1);
      const before = this.previousDac.subarray(3 * i, 3 * i + 3);
      if (before[0] !== r || before[1] !== g || before[2] !== b) {
        context.strokeStyle = '#fff';
        context.lineWidth = 1;
        context.strokeRect(x + 0.5, y + 0.5, swatch - 2, swatch - 2);
      }
    }
    if (this.dacEntry !== null) {
      const [x, y] = [(this.dacEntry % 16) * swatch, Math.floor(this.dacEntry / 16) * swatch];
      context.strokeStyle = startColour;
      context.lineWidth = 2;
      context.strokeRect(x, y, swatch - 1, swatch - 1);
      this.describeDacEntry();
    }
  }

  pickDacEntry(entry) {
    if (entry === this.dacEntry || !this.shownDac) return;
    this.dacEntry = entry;
    this.drawDac(this.dacFrame);
  }

  describeDacEntry() {
    const i = this.dacEntry;
    const [r, g, b] = this.shownDac.subarray(3 * i, 3 * i + 3);
    setText(this.dacAt, `entry ${i} (${hex(i)}): red ${r}, green ${g}, blue ${b}`);
  }
}
