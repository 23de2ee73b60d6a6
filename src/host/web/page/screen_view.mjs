// The PC's monitor in the page: the text screen or the picture, in one 4:3 box
// whose size is a choice (fit the page, or whole device pixels for each dot and
// scan line), and full screen on request.

const aspect = 4 / 3;

// The whole-pixel sizes of the 320 x 400 picture: `lines` device pixels down each
// scan line and the whole factor across nearest to 4:3.
function wholePixelSize(lines) {
  return { width: 320 * Math.floor((lines * 5 + 1) / 3), height: 400 * lines };
}

export class ScreenView {
  constructor(box, textCanvas, pictureCanvas) {
    this.box = box;
    this.textCanvas = textCanvas;
    this.pictureCanvas = pictureCanvas;
    this.picture = pictureCanvas.getContext('2d');
    this.image = new ImageData(320, 400);
    this.size = 'fit';
    for (const event of ['resize', 'fullscreenchange']) window.addEventListener(event, () => this.layout());
    this.layout();
  }

  // 'fit', or the device pixels down each scan line (1, 2, 3).
  setSize(size) {
    this.size = size;
    this.layout();
  }

  toggleFullScreen() {
    if (document.fullscreenElement) return document.exitFullscreen();
    return this.box.requestFullscreen();
  }

  showPicture(shown) {
    this.pictureCanvas.hidden = !shown;
    this.textCanvas.hidden = shown;
  }

  drawFrame(rgba) {
    this.image.data.set(rgba);
    this.picture.putImageData(this.image, 0, 0);
  }

  layout() {
    const full = document.fullscreenElement === this.box;
    let width;
    let height;
    if (this.size === 'fit' || full) {
      const room = full
        ? { width: window.innerWidth, height: window.innerHeight }
        : { width: this.box.parentElement.clientWidth, height: Math.max(240, window.innerHeight * 0.75) };
      width = Math.min(room.width, room.height * aspect);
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
