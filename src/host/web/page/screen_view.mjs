// The PC's monitor in the page: the text screen or the picture, in one 4:3 box
// whose size is a choice (fit the room there is, or whole device pixels for each
// dot and scan line), with the bar of keys under it; and the two in full screen on
// request, where the screen keeps the keyboard's focus.

const aspect = 4 / 3;
const smallestFitHeight = 180;

// The whole-pixel sizes of the 320 x 400 picture: `lines` device pixels down each
// scan line and the whole factor across nearest to 4:3.
function wholePixelSize(lines) {
  return { width: 320 * Math.floor((lines * 5 + 1) / 3), height: 400 * lines };
}

// The room inside an element's padding.
function innerSize(element) {
  const style = getComputedStyle(element);
  const across = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
  const down = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom);
  return { width: element.clientWidth - across, height: element.clientHeight - down, across, down };
}

export class ScreenView {
  constructor(monitor, screen, keyBar, textCanvas, pictureCanvas) {
    this.monitor = monitor;
    this.screen = screen;
    this.keyBar = keyBar;
    this.textCanvas = textCanvas;
    this.pictureCanvas = pictureCanvas;
    this.picture = pictureCanvas.getContext('2d');
    this.image = new ImageData(320, 400);
    this.size = 'fit';
    window.addEventListener('resize', () => this.layout());
    document.addEventListener('fullscreenchange', () => {
      this.layout();
      this.screen.focus({ preventScroll: true }); // so keys go on reaching the PC
    });
    new ResizeObserver(() => this.layout()).observe(keyBar); // its keys change with the run
    this.layout();
  }

  // 'fit', or the device pixels down each scan line (1, 2, 3).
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
    let width;
    let height;
    if (this.size === 'fit' || full) {
      // Across: the screen box's room; down: the window's, less the bar of keys and
      // the box's padding, so that the two fit the window together.
      const box = innerSize(this.screen);
      const roomDown = window.innerHeight - this.keyBar.offsetHeight - box.down;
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
  }
}
