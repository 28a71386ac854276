// Headless Chromium as kvatview's browser scripts start it: a new empty
// profile, nothing fetched on its own, no sandbox only for root (where
// Chromium refuses one).
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');

// The Chromium to run: KVAT_CHROMIUM, else Debian's.
const kChromium = process.env.KVAT_CHROMIUM || '/usr/bin/chromium';

// Starts Chromium through `puppeteer`; returns { browser, close }, where
// close() ends it and removes its profile.
async function launchChromium(puppeteer) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kvatview-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  let browser;
  try {
    browser = await puppeteer.launch({ executablePath: kChromium, headless: false, args });
  } catch (error) {
    fs.rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  return {
    browser,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

module.exports = { kChromium, launchChromium };
