// The buttons under the PC's screen, for a touch screen (or anyone): the keys the
// PC waits for now, each labelled with what it chooses and pressed as the key it
// stands for: the dialogue's choices, Esc while the show runs (also in full
// screen, where the browser keeps the Esc key for itself).

const escape = '\x1b';

const keysFor = {
  none: [],
  device: [['1', 'LPT1 DAC'], ['2', 'LPT2 DAC'], ['3', 'Sound Blaster'], ['4', 'PC speaker']],
  rate: [['1', '8 kHz'], ['2', '10 kHz'], ['3', '14 kHz'], ['4', '16 kHz'], ['5', '20 kHz'], ['6', '25 kHz']],
  show: [[escape, 'End the show']],
};

export class PcKeyBar {
  // `press(character)` is called with the character code of the key tapped.
  constructor(container, press) {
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
    this.container.replaceChildren(...keysFor[kind].map(([character, meaning]) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'pc-key';
      button.dataset.character = character;
      const key = document.createElement('kbd');
      key.textContent = character === escape ? 'Esc' : character;
      button.append(key, ` ${meaning}`);
      return button;
    }));
  }
}
