// The page: the virtual PC's module, the show and the module player, and the
// service worker that keeps the page for when the network is off.

import createDravel from './dravel.mjs';
import { PageAudio } from './page_audio.mjs';
import { PcKeyBar } from './pc_key_bar.mjs';
import { PlayerPanel } from './player_panel.mjs';
import { ScreenView } from './screen_view.mjs';
import { ShowPage } from './show_page.mjs';
import { TextScreen } from './text_screen.mjs';

const byId = (id) => document.getElementById(id);

async function start() {
  const dravel = await createDravel();
  const audio = new PageAudio();
  const view = new ScreenView(byId('monitor'), byId('screen'), byId('pc-keys'), byId('text-screen'), byId('picture'));
  byId('scale').addEventListener('change', (event) => view.setSize(event.target.value));
  byId('full-screen').addEventListener('click', () => view.toggleFullScreen());
  document.addEventListener('fullscreenchange', () => {
    byId('full-screen').textContent = view.fullScreen ? 'Leave full screen' : 'Full screen';
  });

  const textScreen = new TextScreen(byId('text-screen'), dravel.FS.readFile('/page/screen_font'));
  const keyBar = new PcKeyBar(byId('pc-key-choices'), (character) => show.pressKey(character));
  const address = new URLSearchParams(location.search);
  const hold = address.get('hold');
  const show = new ShowPage(
    dravel,
    audio,
    view,
    textScreen,
    keyBar,
    {
      screen: byId('screen'),
      textMirror: byId('text-screen-text'),
      status: byId('show-status'),
      frame: byId('show-frame'),
      unpaced: byId('unpaced'),
      runAgain: byId('run-again'),
      soundLink: byId('show-sound'),
    },
    { unpaced: address.has('unpaced'), holdAt: hold === null ? undefined : Number(hold) },
  );
  show.begin();
  byId('screen').focus({ preventScroll: true });

  new PlayerPanel(audio, {
    file: byId('module-file'),
    dropZone: byId('drop-zone'),
    device: byId('device'),
    rate: byId('rate'),
    play: byId('play'),
    stop: byId('stop'),
    wav: byId('song-wav'),
    status: byId('player-status'),
    info: byId('module-info'),
  });
}

start().catch((error) => {
  byId('show-status').textContent = `The page could not start: ${error.message ?? error}`;
  throw error;
});

// Where the browser allows service workers (https, or this machine's own address);
// without one the page works as well, while online.
navigator.serviceWorker?.register('service_worker.js').catch(() => {});
