// The page: the virtual PC's module, the show and the module player, and the
// service worker that keeps the page for when the network is off.

import { Inspector } from './inspector.mjs';
import { PageAudio } from './page_audio.mjs';
import { loadProgram } from './page_program.mjs';
import { PcKeyBar } from './pc_key_bar.mjs';
import { PlayerPanel } from './player_panel.mjs';
import { ScreenView } from './screen_view.mjs';
import { ShowPage } from './show_page.mjs';
import { TextScreen } from './text_screen.mjs';

const byId = (id) => document.getElementById(id);

// The monitor and its keys are laid out at once, before the virtual PC has loaded,
// so that nothing moves when it has.
let show = null;
const keyBar = new PcKeyBar(byId('pc-keys'), byId('pc-key-choices'), (character) => show?.pressKey(character));
const view = new ScreenView(byId('monitor'), byId('screen'), keyBar, byId('text-screen'), byId('picture'));

async function start() {
  const program = await loadProgram();
  const dravel = program.dravel;
  const audio = new PageAudio();
  byId('scale').addEventListener('change', (event) => view.setSize(event.target.value));
  byId('full-screen').addEventListener('click', () => view.toggleFullScreen());
  document.addEventListener('fullscreenchange', () => {
    byId('full-screen').textContent = view.fullScreen ? 'Leave full screen' : 'Full screen';
  });

  const textScreen = new TextScreen(byId('text-screen'), dravel.FS.readFile('/page/screen_font'));
  const address = new URLSearchParams(location.search);
  const hold = address.get('hold');
  show = new ShowPage(
    program,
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
  // The page's address may name a moment of the show (#keys=36&frame=10000).
  const openAddress = () => {
    const link = location.hash.slice(1); // as written: the C++ side reads its %-escapes
    if (link) {
      show.openLink(link);
    } else if (!show.run) {
      show.begin();
    }
  };
  openAddress();
  window.addEventListener('hashchange', openAddress);
  byId('screen').focus({ preventScroll: true });
  byId('copy-link').addEventListener('click', () => copyLink(show.linkToNow()));

  new Inspector(show, {
    layout: byId('show'),
    section: byId('inspector'),
    button: byId('inspector-button'),
    show: byId('inspector-show'),
    display: byId('inspector-display'),
    sound: byId('inspector-sound'),
    beam: byId('inspector-beam'),
  });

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

// The link to the frame on the screen: shown under the button, and copied where
// the browser allows it.
function copyLink(link) {
  const shown = byId('moment-link');
  shown.href = link;
  shown.textContent = link;
  shown.hidden = false;
  const button = byId('copy-link');
  navigator.clipboard?.writeText(link).then(
    () => (button.textContent = 'Link copied: copy again'),
    () => (button.textContent = 'Copy the link to this frame (select it below)'),
  );
}

start().catch((error) => {
  byId('show-status').textContent = `The page could not start: ${error.message ?? error}`;
  throw error;
});

// Where the browser allows service workers (https, or this machine's own address);
// without one the page works as well, while online.
navigator.serviceWorker?.register('service_worker.js').catch(() => {});
