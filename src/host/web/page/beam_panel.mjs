// The beam in the page's inspector, as the window's shows it: a frame as a grid of
// its scan lines by the dot clock (the picture drawn by the C++ side, as --beam
// draws it), every port access where the beam was, coloured by device, with the
// interrupts and the waits; the devices to leave out under it as its legend. The
// mouse over the picture names what lies under it, a click or a tap lists the
// accesses around that place; while paused the frames before can be gone through
// and the next one stepped to; the frame's data downloads as the JSON --beam
// writes. Closed, the machine records nothing of it.

import { element, hex, setText } from './inspector_parts.mjs';

const reach = 4; // pixels around a point that a mark under it may be
const listedEachSide = 8;
const dotsPerLine = 800;

// "13229.946 us (line 416, dot 263)"
const when = (place) => `${place.us.toFixed(3)} us (line ${place.line}, dot ${place.dot})`;
const byWhom = (inInterrupt) => (inInterrupt ? 'an interrupt handler' : 'the foreground');

function describeAccess(a) {
  const what = a.write ? `wrote ${hex(a.value)} to ` : `read ${hex(a.value)} from `;
  return `${what}${hex(a.port, 3)} (${a.device}), ${byWhom(a.in_interrupt)}, at ${when(a)}`;
}

function describeWait(w) {
  const reads = w.ended ? `${w.reads} ${w.reads === 1 ? 'read' : 'reads'}` : 'still waiting';
  return `wait on ${hex(w.port, 3)} for (value & ${hex(w.mask)}) = ${hex(w.want)}, ${byWhom(w.in_interrupt)}: ` +
    `${reads}, from ${when(w.from)}${w.began_before ? ' (begun in a frame before)' : ''} to ${when(w.to)}` +
    `${w.ends_after ? ' (ends in a frame after)' : ''}`;
}

// Places in the frame's order: line, then dot.
const order = (place) => place.line * dotsPerLine + place.dot;

export class BeamPanel {
  // `legend`: ShowRun.beamLegend; `step`: goes one frame on.
  constructor(place, legend, step) {
    this.legend = legend;
    this.step = step;
    this.groupOf = new Map();
    legend.groups.forEach((group, i) => group.devices.forEach((device) => this.groupOf.set(device, i)));
    this.shown = { groups: (1 << legend.groups.length) - 1, interrupts: true, waits: true };
    this.chosen = null; // the frame chosen while paused
    this.data = null; // the frame shown, decoded
    this.dataKey = '';
    this.pictureKey = '';
    this.clicked = null; // the place whose accesses are listed
    this.downloadUrl = null;

    this.earlier = element('button', { type: 'button', ariaLabel: 'The frame before' }, '◀');
    this.later = element('button', { type: 'button', ariaLabel: 'The frame after' }, '▶');
    this.title = element('span', { className: 'beam-title' });
    this.counts = element('p');
    this.canvas = element('canvas', { className: 'beam', width: legend.width, height: legend.height, role: 'img',
      ariaLabel: 'The frame: a row a scan line, every two dots of it a column' });
    this.readout = element('p', { className: 'readout' }, '\u00a0');
    this.around = element('tbody');
    this.aroundTitle = element('p', {}, 'Click or tap the picture to list the accesses around a place.');
    this.download = element('a', { id: 'beam-data', className: 'button beam-data', download: 'beam.json', hidden: true },
      "Download this frame's data");

    const filters = legend.groups.map((group, i) => {
      const box = element('input', { type: 'checkbox', checked: true });
      box.addEventListener('change', () => this.filter('groups', 1 << i, box.checked));
      return element('label', { style: { color: group.colour } }, box, group.name);
    });
    const check = (key, name) => {
      const box = element('input', { type: 'checkbox', checked: true });
      box.addEventListener('change', () => this.filter(key, true, box.checked));
      return element('label', {}, box, name);
    };
    this.details = element('details', {},
      element('summary', {}, element('h3', {}, 'Beam')),
      element('div', { className: 'beam-head' }, this.earlier, this.later, this.title),
      this.counts,
      this.canvas,
      this.readout,
      element('fieldset', { className: 'beam-legend' }, element('legend', {}, 'Shown:'), ...filters,
        check('interrupts', 'interrupts'), check('waits', 'waits'),
        element('p', { className: 'hint' }, 'A write is filled, a read hollow, an interrupt handler’s faint; an ' +
          'interrupt is a white tick where it was taken, a wait a tint over the lines it lasted.')),
      this.download,
      this.aroundTitle,
      element('table', { className: 'beam-around' }, this.around));
    place.append(this.details);

    this.earlier.addEventListener('click', () => this.go(-1));
    this.later.addEventListener('click', () => this.go(1));
    this.canvas.addEventListener('mousemove', (event) => this.point(event));
    this.canvas.addEventListener('mouseleave', () => setText(this.readout, '\u00a0'));
    this.canvas.addEventListener('click', (event) => this.click(event));
  }

  // Whether the panel is open, and so the machine records the beam.
  get watching() { return this.details.open; }
  onToggle(callback) { this.details.addEventListener('toggle', callback); }

  // The frames of the run now; the one chosen while paused, else the newest the beam
  // has finished.
  draw(run, paused) {
    this.run = run;
    this.paused = paused;
    if (!this.watching) return;
    this.frames = run.beamFrames();
    if (this.frames.length === 0) {
      setText(this.title, 'The beam is recorded from the next retrace on…');
      return;
    }
    if (!paused) this.chosen = null;
    let index = this.frames.findIndex((f) => f.frame === this.chosen);
    if (index < 0) index = this.frames.findLastIndex((f) => f.finished);
    if (index < 0) index = this.frames.length - 1;
    this.index = index;
    const f = this.frames[index];
    setText(this.title, f.title);
    setText(this.counts, f.counts);
    this.earlier.disabled = !paused || index === 0;
    this.later.disabled = !paused;
    const key = `${f.frame} ${f.complete} ${f.finished} ${f.counts}`;
    if (key !== this.dataKey || (!f.complete && !paused)) this.load(f, key);
    this.drawPicture();
  }

  load(f, key) {
    const text = this.run.beamText(f.frame);
    this.data = JSON.parse(text);
    if (this.data.frame !== this.shownFrame) this.clicked = null;
    this.shownFrame = this.data.frame;
    this.dataKey = key;
    this.pictureKey = '';
    if (this.downloadUrl) URL.revokeObjectURL(this.downloadUrl);
    this.downloadUrl = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
    this.download.href = this.downloadUrl;
    this.download.download = `beam-${f.frame}.json`;
    this.download.hidden = false;
    this.listAround();
  }

  drawPicture() {
    const key = `${this.dataKey} ${this.shown.groups} ${this.shown.interrupts} ${this.shown.waits}`;
    if (key === this.pictureKey || !this.data) return;
    this.pictureKey = key;
    const { width, height } = this.legend;
    const pixels = this.run.beamPicture(this.data.frame, this.legend, this.shown).slice();
    const context = this.canvas.getContext('2d');
    context.putImageData(new ImageData(pixels, width, height), 0, 0);
    if (this.clicked) {
      context.strokeStyle = '#fff';
      context.strokeRect(Math.floor(this.clicked.dot / this.legend.dots_per_pixel) - 4.5, this.clicked.line - 3.5, 9, 7);
    }
  }

  filter(key, bit, on) {
    if (key === 'groups') this.shown.groups = on ? this.shown.groups | bit : this.shown.groups & ~bit;
    else this.shown[key] = on;
    this.drawPicture();
    this.listAround();
  }

  go(by) {
    const next = this.index + by;
    if (next < this.frames.length) {
      this.chosen = this.frames[next].frame;
      this.draw(this.run, this.paused);
    } else {
      this.chosen = this.frames[this.index].frame + 1; // once the run has made it
      this.step();
    }
  }

  shows(access) { return (this.shown.groups >> (this.groupOf.get(access.device) ?? 0)) & 1; }

  // The picture's pixel under the pointer.
  pixel(event) {
    const box = this.canvas.getBoundingClientRect();
    return {
      x: Math.floor(((event.clientX - box.left) / box.width) * this.legend.width),
      y: Math.floor(((event.clientY - box.top) / box.height) * this.legend.height),
    };
  }

  // The nearest shown access or interrupt a few pixels around, else the wait whose
  // span covers the point, the last begun.
  hit({ x, y }) {
    const distance = (p) => Math.max(Math.abs(x - Math.floor(p.dot / this.legend.dots_per_pixel)), Math.abs(y - p.line));
    const nearest = (list, shows) => {
      let best = null;
      let bestDistance = reach + 1;
      for (const entry of list) {
        if (Math.abs(entry.line - y) > reach || !shows(entry)) continue;
        const d = distance(entry);
        if (d < bestDistance) [best, bestDistance] = [entry, d];
      }
      return best;
    };
    const access = nearest(this.data.accesses, (a) => this.shows(a));
    if (access) return { access };
    const interrupt = this.shown.interrupts ? nearest(this.data.interrupts, () => true) : null;
    if (interrupt) return { interrupt };
    const at = y * dotsPerLine + x * this.legend.dots_per_pixel;
    const wait = this.shown.waits ? this.data.waits.findLast((w) => order(w.from) <= at + 1 && at <= order(w.to) + 1) : null;
    return wait ? { wait } : {};
  }

  point(event) {
    if (!this.data) return;
    const p = this.pixel(event);
    const { access, interrupt, wait } = this.hit(p);
    const place = `line ${p.y}, dot ${p.x * this.legend.dots_per_pixel}`;
    if (access) setText(this.readout, describeAccess(access));
    else if (interrupt) setText(this.readout, `IRQ ${interrupt.irq} taken at ${when(interrupt)}`);
    else if (wait) setText(this.readout, `${place}: ${describeWait(wait)}`);
    else setText(this.readout, place);
  }

  click(event) {
    if (!this.data) return;
    const p = this.pixel(event);
    const { access } = this.hit(p);
    this.clicked = access ? { line: access.line, dot: access.dot } : { line: p.y, dot: p.x * this.legend.dots_per_pixel };
    this.pictureKey = '';
    this.drawPicture();
    this.listAround();
  }

  listAround() {
    if (!this.clicked || !this.data) {
      this.around.replaceChildren();
      setText(this.aroundTitle, 'Click or tap the picture to list the accesses around a place.');
      return;
    }
    const at = order(this.clicked);
    const shown = this.data.accesses.filter((a) => this.shows(a));
    let middle = shown.findIndex((a) => order(a) >= at);
    if (middle < 0) middle = shown.length;
    const listed = shown.slice(Math.max(0, middle - listedEachSide), middle + listedEachSide);
    setText(this.aroundTitle, `The accesses around line ${this.clicked.line}, dot ${this.clicked.dot}:`);
    this.around.replaceChildren(...listed.map((a) => element('tr', {},
      element('td', { style: { color: this.legend.groups[this.groupOf.get(a.device) ?? 0].colour } },
        order(a) === at ? '▶' : ''),
      element('td', {}, describeAccess(a)))));
  }
}
