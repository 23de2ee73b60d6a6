// Lighthouse's audit of the page in the system's headless Chromium, on a phone and
// on a laptop (its two form factors), served by the project's server:
//   node page_lighthouse.mjs PAGE_DIR REPORT_DIR
// Prints each form factor's four scores, its layout shift (CLS) and what shifted,
// and leaves the whole reports in REPORT_DIR as HTML and JSON. The scores are
// reported, not judged (the performance score follows the machine's load); a layout
// shift of 0.1 or more fails it.

import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import * as chromeLauncher from 'chrome-launcher';
import lighthouse, { desktopConfig } from 'lighthouse';

import { serve } from '../../../src/host/web/serve.mjs';

const [pageDirectory, reports] = process.argv.slice(2);
const shiftLimit = 0.1;
const categories = ['performance', 'accessibility', 'best-practices', 'seo'];

mkdirSync(reports, { recursive: true });
const server = await serve(pageDirectory, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const chrome = await chromeLauncher.launch({
  chromePath: '/usr/bin/chromium',
  chromeFlags: ['--headless', '--disable-gpu', '--disable-quic', '--disable-sync',
    ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
});
let failed = false;
try {
  for (const [formFactor, config] of [['mobile', undefined], ['desktop', desktopConfig]]) {
    const { lhr, report } = await lighthouse(url, { port: chrome.port, output: ['html', 'json'], logLevel: 'error' },
      config);
    writeFileSync(join(reports, `${formFactor}.html`), report[0]);
    writeFileSync(join(reports, `${formFactor}.json`), report[1]);
    const scores = categories.map((name) => Math.round(100 * lhr.categories[name].score));
    const shift = lhr.audits['cumulative-layout-shift'].numericValue;
    console.log(`${formFactor}: ${categories.map((name, i) => `${name} ${scores[i]}`).join(', ')}; ` +
      `layout shift ${shift.toFixed(3)}`);
    for (const { node, score } of lhr.audits['layout-shifts'].details?.items ?? []) {
      console.log(`  shifted: ${node.selector} (${score.toFixed(3)})`);
    }
    for (const warning of lhr.runWarnings) console.log(`  Lighthouse warns: ${warning}`);
    if (shift >= shiftLimit) {
      console.log(`  the layout shift is over ${shiftLimit}`);
      failed = true;
    }
  }
} finally {
  await chrome.kill();
  server.close();
}
console.log(`The reports are in ${reports}/`);
process.exit(failed ? 1 : 0);
