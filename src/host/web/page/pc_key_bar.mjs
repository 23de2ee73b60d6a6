// The buttons under the PC's screen, for a touch screen (or anyone): the keys the
// PC waits for now, each labelled with what it chooses and pressed as the key it
// stands for: the dialogue's choices, Esc while the show runs (also in full
// screen, where the browser keeps the Esc key for itself). The bar keeps the
// height of its most keys, so that nothing moves when the keys change.

const escape = '\x1b';

const keysFor = {
  none: [],
  device: [['1', 'LPT1 DAC'], ['2', 'LPT2 DAC'], ['3', 'Sound Blaster'], ['4', 'PC speaker']],
  rate: [['1', '8 kHz'], ['2', '10 kHz'], ['3', '14 kHz'], ['4', '16 kHz'], ['5', '20 kHz'], ['6', '25 kHz']],
  show: [[escape, 'End the show']],
};

function buttons(kind) {
  return keysFor[kind].map(([character, meaning]) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'pc-key';
    button.dataset.character = character;
    const key = document.createElement('kbd');
    key.textContent = character === escape ? 'Esc' : character;
    button.append(key, ` ${meaning}`);
    return button;
  });
}

export class PcKeyBar {
  // `bar`: the bar under the screen, holding `container` for the keys; `press(character)`
  // is called with the character code of the key tapped.
  constructor(bar, container, press) {
    this.bar = bar;
    this.container = container;
    this.kind = null;
    container.addEventListener('click', (event) => {
      const button = event.target.closest('button[data-character]');
      if (button) press(button.dataset.character.charCodeAt(0));
    });
  }

  // 'none', 'device', 'rate' or 'show'.
  show(kind) {
    if (kind === this.kind) return;
    this.kind = kind;
    this.container.replaceChildren(...buttons(kind));
  }

  // Makes the bar as tall as it is with the keys that take the most room at its
  // width now (measured on an unseen copy of it), and returns that height.
  keepTallest() {
    this.bar.style.minHeight = '';
    const copy = this.bar.cloneNode(true);
    for (const named of [copy, ...copy.querySelectorAll('[id]')]) named.removeAttribute('id');
    Object.assign(copy.style, { position: 'absolute', visibility: 'hidden', width: `${this.bar.offsetWidth}px` });
    copy.setAttribute('aria-hidden', 'true');
    this.bar.after(copy);
    const keys = copy.querySelector('.pc-key-choices');
    let tallest = this.bar.offsetHeight;
    for (const kind of Object.keys(keysFor)) {
      keys.replaceChildren(...buttons(kind));
      tallest = Math.max(tallest, copy.offsetHeight);
    }
    copy.remove();
    this.bar.style.minHeight = `${tallest}px`;
    return tallest;
  }
}
