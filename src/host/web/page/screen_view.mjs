// The PC's monitor in the page: the text screen or the picture, in one 4:3 box
// whose size is a choice (fit the room there is, or a 4:3 size of whole device
// pixels a dot across), with the bar of keys under it; and the two in full screen
// on request, where the screen keeps the keyboard's focus. Fitted, the picture and
// the keys lie in the window's first view together; a larger size scrolls, and
// never cuts the picture off.

const aspect = 4 / 3;
const smallestFitHeight = 180;
const bottomGap = 8; // between the keys and the window's bottom edge

// The fixed sizes, 4:3, at `dots` device pixels a dot across (5: also 3 pixels a
// scan line down).
function wholePixelSize(dots) {
  return { width: 320 * dots, height: 240 * dots };
}

// The room inside an element's padding.
function innerSize(element) {
  const style = getComputedStyle(element);
  const across = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
  const down = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom);
  return { width: element.clientWidth - across, height: element.clientHeight - down, across, down };
}

export class ScreenView {
  // `keys`: the PcKeyBar in the bar under the screen.
  constructor(monitor, screen, keys, textCanvas, pictureCanvas) {
    this.monitor = monitor;
    this.screen = screen;
    this.keys = keys;
    this.textCanvas = textCanvas;
    this.pictureCanvas = pictureCanvas;
    this.picture = pictureCanvas.getContext('2d');
    this.image = new ImageData(320, 400);
    this.size = 'fit';
    this.laidOutFor = '';
    window.addEventListener('resize', () => this.layout());
    document.addEventListener('fullscreenchange', () => {
      this.layout();
      this.screen.focus({ preventScroll: true }); // so keys go on reaching the PC
    });
    new ResizeObserver(() => this.layout()).observe(monitor);
    this.layout();
  }

  // 'fit', or the device pixels a dot across (2 to 5).
  setSize(size) {
    this.size = size;
    this.layout();
  }

  get fullScreen() { return document.fullscreenElement === this.monitor; }

  toggleFullScreen() {
    this.screen.focus({ preventScroll: true }); // at once: keys may come before the change
    if (document.fullscreenElement) return document.exitFullscreen();
    return this.monitor.requestFullscreen({ navigationUI: 'hide' });
  }

  get pictureShown() { return !this.pictureCanvas.hidden; }

  showPicture(shown) {
    this.pictureCanvas.hidden = !shown;
    this.textCanvas.hidden = shown;
  }

  drawFrame(rgba) {
    this.image.data.set(rgba);
    this.picture.putImageData(this.image, 0, 0);
  }

  layout() {
    const full = this.fullScreen;
    const box = innerSize(this.screen);
    const top = full ? 0 : Math.round(this.monitor.getBoundingClientRect().top + window.scrollY);
    const key = `${this.size} ${full} ${window.innerWidth}x${window.innerHeight} ${box.width} ${top} ${window.devicePixelRatio}`;
    if (key === this.laidOutFor) return; // the canvases' own change of size comes back here
    this.laidOutFor = key;
    const keysHeight = this.keys.height;
    let width;
    let height;
    if (this.size === 'fit' || full) {
      // Across: the screen box's room; down: the window's below the monitor's top
      // (the page scrolled to its start), less the bar of keys and the box's
      // padding, so that the two fit the window's first view together.
      const roomDown = window.innerHeight - top - keysHeight - box.down - (full ? 0 : bottomGap);
      width = Math.min(box.width, Math.max(full ? 0 : smallestFitHeight, roomDown) * aspect);
      height = width / aspect;
    } else {
      const pixels = wholePixelSize(Number(this.size));
      width = pixels.width / window.devicePixelRatio;
      height = pixels.height / window.devicePixelRatio;
    }
    for (const canvas of [this.textCanvas, this.pictureCanvas]) {
      canvas.style.width = `${Math.floor(width)}px`;
      canvas.style.height = `${Math.floor(height)}px`;
    }
    this.monitor.classList.add('laid-out');
  }
}
