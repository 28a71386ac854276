// Renders kvatview's page of a source in headless Chromium to a PNG: the
// screenshot in the README is made by
//
//   node tests/browser/screenshot.js build/ci/kvatview/kvatview examples/demo.txt doc/kvatview.png
//
// (after `npm ci` in tests/browser). The source's reference file, if any, is
// read beside it; nothing is written there.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');
const { launchChromium } = require('./chromium');

async function main() {
  const [kvatview, source, picture] = process.argv.slice(2);
  if (!picture) {
    process.stderr.write('usage: node screenshot.js KVATVIEW NAME.TXT PICTURE.PNG\n');
    process.exit(1);
  }
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'kvatview-screenshot-'));
  try {
    const name = path.basename(source);
    fs.copyFileSync(source, path.join(scratch, name));
    const reference = source.replace(/...$/, 'ref');
    if (fs.existsSync(reference)) fs.copyFileSync(reference, path.join(scratch, path.basename(reference)));
    const pageFile = path.join(scratch, 'page.html');
    try {
      execFileSync(path.resolve(kvatview), ['-o', pageFile, name], { cwd: scratch, stdio: ['ignore', 'ignore', 'inherit'] });
    } catch (error) {
      // A source with errors still has its page.
      if (!fs.existsSync(pageFile)) throw error;
    }
    const { browser, close } = await launchChromium(puppeteer);
    try {
      const page = await browser.newPage();
      await page.setViewport({ width: 900, height: 600 });
      await page.goto(`file://${pageFile}`);
      await page.screenshot({ path: path.resolve(picture), fullPage: true });
    } finally {
      await close();
    }
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

main().catch((error) => {
  process.stderr.write(`${error.stack || error}\n`);
  process.exit(1);
});
