// The buttons under the PC's screen, for a touch screen (or anyone): the keys the
// PC waits for now, each labelled with what it chooses and pressed as the key it
// stands for: the dialogue's choices, Esc while the show runs (also in full
// screen, where the browser keeps the Esc key for itself). The page holds every
// set of keys from the start, one over the other, the sets not asked for unseen and
// inert, so that the bar is as tall as its most keys before the page's scripts
// run, and nothing moves when the keys change.

export class PcKeyBar {
  // `bar`: the bar under the screen, holding `container` with the sets of keys;
  // `press(character)` is called with the character code of the key tapped.
  constructor(bar, container, press) {
    this.bar = bar;
    this.sets = [...container.querySelectorAll('[data-keys]')];
    this.kind = 'none';
    container.addEventListener('click', (event) => {
      const button = event.target.closest('button[data-character]');
      if (button) press(button.dataset.character.charCodeAt(0));
    });
  }

  // 'none', 'device', 'rate' or 'show'.
  show(kind) {
    if (kind === this.kind) return;
    this.kind = kind;
    for (const set of this.sets) set.inert = set.dataset.keys !== kind;
  }

  get height() { return this.bar.offsetHeight; }
}
