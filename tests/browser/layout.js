// kvatview's pages in headless Chromium: each fixture's page is loaded and
// its rendered layout checked against what the fixture holds: one box per
// text, each BBB x CCC character cells, the overflow marked at the cells
// where the fixture puts it, every row's characters one cell each; with a
// translation, its box beside the original's, measured alike, and its state.
//
//   node layout.js KVATVIEW SCRATCH_FOLDER
//
// Exits 0 when every page holds, 1 on a failure, 77 (the test is skipped,
// with its reason in the form ctest's skip list reads) where Chromium or
// puppeteer-core is missing.
'use strict';

const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { kChromium, launchChromium } = require('./chromium');

const kTestName = 'KvatviewPages.RenderEachBoxInItsCells';

function skip(reason) {
  process.stdout.write(`${__filename}: Skipped\n${reason}\n[  SKIPPED ] ${kTestName}\n`);
  process.exit(77);
}

// Each fixture: the source (with its reference file, if any, its
// translation and the options it is read with), and per text its box and its marks as [row, column] of the
// first marked cell, from 0; with a translation, the translation's box and
// its state.
const kFixtures = [
  {
    source: path.join(__dirname, 'fixtures', 'boxes.txt'),
    texts: [
      { number: 1, columns: 20, rows: 2, marks: [] },
      { number: 2, columns: 10, rows: 2, marks: [[0, 10]] },
      { number: 3, columns: 5, rows: 2, marks: [[2, 0]] },
      { number: 4, columns: 200, rows: 1, marks: [] },
      { number: 5, columns: 4, rows: 1, marks: [], rowCells: [4] },
      { number: 6, columns: 0, rows: 1, marks: [] },
    ],
  },
  {
    source: path.join(__dirname, 'fixtures', 'utf8.txt'),
    options: ['--charset', 'CP850', '--source-charset', 'UTF-8'],
    texts: [
      { number: 1, columns: 10, rows: 2, marks: [[0, 10]], rowCells: [16, 2] },
      { number: 2, columns: 12, rows: 1, marks: [], rowCells: [12] },
    ],
  },
  {
    source: path.join(__dirname, '..', '..', 'examples', 'errors.txt'),
    reference: path.join(__dirname, '..', '..', 'examples', 'errors.ref'),
    texts: [
      { number: 1, columns: 30, rows: 3, marks: [[1, 30]] },
      { number: 2, columns: 20, rows: 2, marks: [[2, 0]] },
      { number: 5, columns: 40, rows: 4, marks: [] },
    ],
  },
  {
    source: path.join(__dirname, '..', '..', 'examples', 'demo.txt'),
    reference: path.join(__dirname, '..', '..', 'examples', 'demo.ref'),
    texts: [
      { number: 1, columns: 30, rows: 3, marks: [], rowCells: [20, 23] },
      { number: 2, columns: 20, rows: 2, marks: [] },
      { number: 5, columns: 40, rows: 4, marks: [] },
    ],
  },
  {
    source: path.join(__dirname, 'fixtures', 'sides.txt'),
    translation: path.join(__dirname, 'fixtures', 'sides.de.po'),
    texts: [
      {
        number: 1, columns: 12, rows: 2, marks: [],
        translated: { columns: 12, rows: 2, marks: [[1, 12]], state: 'translated', rowCells: [12, 14] },
      },
      { number: 2, columns: 8, rows: 2, marks: [], translated: { columns: 8, rows: 2, marks: [], state: 'fuzzy' } },
      {
        number: 3, columns: 6, rows: 1, marks: [],
        translated: { columns: 6, rows: 1, marks: [], state: 'untranslated' },
      },
    ],
  },
];

// What the page says of itself, measured by the browser.
function measure() {
  const firstBox = document.querySelector('.box');
  const probe = document.createElement('span');
  probe.textContent = 'M'.repeat(100);
  probe.style.whiteSpace = 'pre';
  probe.style.position = 'absolute';
  firstBox.appendChild(probe);
  const cell = probe.getBoundingClientRect().width / 100;
  probe.remove();
  const line = parseFloat(getComputedStyle(firstBox).lineHeight);
  const measureBox = (box) => {
    const frame = box.getBoundingClientRect();
    let right = frame.right;
    const marks = [...box.querySelectorAll('mark.over')].map((mark) => {
      const at = mark.getClientRects()[0];
      const style = getComputedStyle(mark);
      return {
        row: (at.top - frame.top) / line,
        column: (at.left - frame.left) / cell,
        patterned: style.backgroundImage.includes('repeating-linear-gradient'),
      };
    });
    const rowCells = [...box.querySelectorAll(':scope > div')].map((row) => {
      const range = document.createRange();
      range.selectNodeContents(row);
      const rows = range.getBoundingClientRect();
      right = Math.max(right, rows.right);
      return rows.width / cell;
    });
    return { top: frame.top, left: frame.left, right, width: frame.width, height: frame.height, marks, rowCells };
  };
  const texts = [...document.querySelectorAll('main > section')].map((section) => {
    const boxes = [...section.querySelectorAll('.box')].map(measureBox);
    const state = section.querySelector('.translation .state');
    return {
      number: Number(section.id.slice(1)),
      boxes: boxes.length,
      ...boxes[0],
      translated: boxes[1],
      state: state ? { classes: [...state.classList], words: state.textContent } : null,
    };
  });
  return { cell, line, texts };
}

function near(a, b) {
  return Math.abs(a - b) < 0.05;
}

// One box against what the fixture says of it.
function checkBox(text, want, got, page, fail) {
    if (!near(got.width / page.cell, want.columns)) {
      fail(`${text}: the box is ${got.width / page.cell} cells wide, ${want.columns} expected`);
    }
    if (!near(got.height / page.line, want.rows)) {
      fail(`${text}: the box is ${got.height / page.line} lines high, ${want.rows} expected`);
    }
    const marks = got.marks.map((mark) => [Math.round(mark.row * 100) / 100, Math.round(mark.column * 100) / 100]);
    if (JSON.stringify(marks) !== JSON.stringify(want.marks)) {
      fail(`${text}: marks at ${JSON.stringify(marks)}, ${JSON.stringify(want.marks)} expected`);
    }
    if (got.marks.some((mark) => !mark.patterned)) fail(`${text}: a mark without its pattern`);
    (want.rowCells || []).forEach((cells, row) => {
      if (!near(got.rowCells[row], cells)) fail(`${text}: row ${row + 1} takes ${got.rowCells[row]} cells, ${cells} expected`);
    });
}

function check(fixture, page, failures) {
  const name = path.basename(fixture.source);
  const fail = (what) => failures.push(`${name}: ${what}`);
  if (page.texts.length !== fixture.texts.length) {
    fail(`${page.texts.length} texts drawn, ${fixture.texts.length} expected`);
    return;
  }
  fixture.texts.forEach((want, index) => {
    const got = page.texts[index];
    const text = `text ${want.number}`;
    if (got.number !== want.number) fail(`${text}: drawn as text ${got.number}`);
    const boxes = want.translated ? 2 : 1;
    if (got.boxes !== boxes) fail(`${text}: ${got.boxes} boxes, ${boxes} expected`);
    checkBox(text, want, got, page, fail);
    if (!want.translated || !got.translated) return;
    const translated = `${text}'s translation`;
    checkBox(translated, want.translated, got.translated, page, fail);
    // Beside the original, clear of all it draws, what passes its edge too.
    if (!near(got.translated.top, got.top) || got.translated.left < got.right) {
      fail(`${translated}: not beside the original (at ${got.translated.left},${got.translated.top}; ` +
           `the original ends at ${got.right},${got.top})`);
    }
    if (!got.state || !got.state.classes.includes(want.translated.state)) {
      fail(`${translated}: state ${JSON.stringify(got.state)}, ${want.translated.state} expected`);
    }
  });
}

async function main() {
  const [kvatview, scratch] = process.argv.slice(2);
  if (!fs.existsSync(kChromium)) skip(`no Chromium at ${kChromium} (Debian: apt-get install chromium)`);
  let puppeteer;
  try {
    puppeteer = require('puppeteer-core');
  } catch (error) {
    skip(`puppeteer-core is not installed (npm ci in ${__dirname})`);
  }
  fs.rmSync(scratch, { recursive: true, force: true });
  fs.mkdirSync(scratch, { recursive: true });
  const { browser, close } = await launchChromium(puppeteer);
  const failures = [];
  try {
    for (const fixture of kFixtures) {
      const base = path.basename(fixture.source);
      fs.copyFileSync(fixture.source, path.join(scratch, base));
      if (fixture.reference) fs.copyFileSync(fixture.reference, path.join(scratch, path.basename(fixture.reference)));
      const pageFile = path.join(scratch, `${base}.html`);
      try {
        const translation = fixture.translation ? ['--translation', path.basename(fixture.translation)] : [];
        if (fixture.translation) fs.copyFileSync(fixture.translation, path.join(scratch, path.basename(fixture.translation)));
        execFileSync(kvatview, [...(fixture.options || []), ...translation, '-o', pageFile, base], {
          cwd: scratch,
          stdio: ['ignore', 'ignore', 'ignore'],
        });
      } catch (error) {
        // Status 1 tells of texts that do not fit; the page is written all the same.
      }
      if (!fs.existsSync(pageFile)) {
        failures.push(`${base}: no page written`);
        continue;
      }
      const page = await browser.newPage();
      await page.goto(`file://${pageFile}`);
      check(fixture, await page.evaluate(measure), failures);
      await page.close();
    }
  } finally {
    await close();
  }
  if (failures.length > 0) {
    process.stdout.write(`${failures.join('\n')}\n`);
    process.exit(1);
  }
  process.stdout.write(`every page holds: ${kFixtures.map((fixture) => path.basename(fixture.source)).join(', ')}\n`);
}

main().catch((error) => {
  process.stdout.write(`${error.stack || error}\n`);
  process.exit(1);
});
