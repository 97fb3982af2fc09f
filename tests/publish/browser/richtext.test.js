// Rich text as Chromium shows it: each text of the legacy corpus (richtext/)
// and of a seeded generated corpus is read on its own, as the body of a plain
// page, and in the document page the program publishes from it. Both must
// show the same words in the same order and the same lines, the same table
// cells and list items, the same links (by target) and images, and, above a
// depth, the same bold, italic, strike-through and colour; only what the cleaner
// drops by design is left out of both readings (richtext-reading.js).
//
// Usage: node richtext.test.js PUBLISHER LEGACY-FOLDER
// VORN_RICHTEXT_TEXTS: how many generated texts (300; with 0, none and no long
// texts either: the legacy folder alone); VORN_RICHTEXT_SEED: their seed.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');
const { HANG_MS } = require('./waits');
const { readingScript } = require('./richtext-reading');
const { boundsCorpus, generatedCorpus, legacyCorpus } = require('./richtext-corpus');

const CHROMIUM_FLAGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];
// Look is kept for text up to this depth of elements below the body; below
// it the cleaner may give up formatting to keep its work bounded.
const LOOK_DEPTH = 100;
const READERS = 4;

// The text on its own, read in the mode the published pages are read in.
// Its scripts do not run: a script is never on a page, and what it would
// write is no part of the text. (The parser still reads it as with scripts
// on, as the staff's browsers do.)
function alonePage(text) {
  return '<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0 Transitional//EN">'
    + '<meta http-equiv="Content-Security-Policy" content="script-src \'none\'">'
    + '<meta charset="utf-8"><body>' + text;
}

// The reading as words and the separators between them: ' ' a blank, '\r' a
// line end in the source, '\n' a line's end (the strongest of a run).
function tokens(reading) {
  const words = [];
  const seps = [];
  const looks = [];
  const colours = [];
  const depths = [];
  let sep = '';
  let word = null;
  const strength = { '': 0, ' ': 1, '\r': 2, '\n': 3 };
  for (let k = 0; k < reading.text.length; ++k) {
    const c = reading.text[k];
    if (c === ' ' || c === '\r' || c === '\n') {
      if (strength[c] > strength[sep]) sep = c;
      word = null;
      continue;
    }
    if (word === null) {
      words.push('');
      seps.push(words.length === 1 ? '' : sep);
      sep = '';
      word = words.length - 1;
    }
    words[word] += c;
    looks.push(reading.looks[k]);
    colours.push(reading.colours[k]);
    depths.push(reading.depths[k]);
  }
  return { words, seps, looks, colours, depths };
}

// The line of the reading that holds word `k`, for a message.
function lineAround(t, k) {
  let from = Math.min(k, t.words.length);
  while (from > 0 && t.seps[from] !== '\n') --from;
  let to = Math.min(k + 1, t.words.length);
  while (to < t.words.length && t.seps[to] !== '\n') ++to;
  return JSON.stringify(t.words.slice(from, Math.min(to, from + 30)).join(' '));
}

function firstDifference(a, b) {
  const n = Math.max(a.length, b.length);
  for (let k = 0; k < n; ++k) if (a[k] !== b[k]) return k;
  return -1;
}

// Why the page's reading differs from the text's own, or '' where it does not.
// Of a text beyond the cleaner's budget, whose rest is shown plain by design,
// only strike-through is looked at, and its cells and list items are not.
function difference(alone, page, beyondBudget) {
  if (page.problem) return page.problem;
  const a = tokens(alone);
  const p = tokens(page);
  const said = (w) => (w === undefined ? 'nothing more' : JSON.stringify(w));
  let k = firstDifference(a.words, p.words);
  if (k >= 0) {
    return `word ${k + 1} differs: alone ${said(a.words[k])} in the line ${lineAround(a, k)}, `
      + `page ${said(p.words[k])} in the line ${lineAround(p, k)}`;
  }
  // Words the source breaks a line between may stand on one line or two: the
  // page shows the source's line ends as the editors meant them.
  for (k = 1; k < a.words.length; ++k) {
    const pageSep = p.seps[k] === '\r' ? ' ' : p.seps[k];
    if (a.seps[k] === '\r' ? pageSep === '' : pageSep !== a.seps[k]) {
      const what = { '': 'run together', ' ': 'on one line', '\n': 'on two lines' };
      return `the words ${JSON.stringify(a.words[k - 1])} and ${JSON.stringify(a.words[k])} stand `
        + `${what[a.seps[k] === '\r' ? ' ' : a.seps[k]]} alone, ${what[pageSep]} in the page: alone the line `
        + `${lineAround(a, k)}, page ${lineAround(p, k)}`;
    }
  }
  // (Past the budget the rest is plain paragraphs: no cell or list item
  // goes on there.)
  const parts = [['link', alone.links, page.links], ['image', alone.images, page.images]];
  if (!beyondBudget) parts.unshift(['table cell', alone.cells, page.cells], ['list item', alone.items, page.items]);
  for (const [what, x, y] of parts) {
    k = firstDifference(x, y);
    if (k >= 0) {
      return `${what} ${k + 1} differs (${x.length} alone, ${y.length} in the page): alone `
        + `${said(x[k])}, page ${said(y[k])}`;
    }
  }
  // Look: bold, italic and strike-through the same; a colour the text
  // sets kept.
  const look = (l) => (beyondBudget ? (l && l.includes('s') ? 's' : '') : l);
  for (let c = 0, w = 0, inWord = 0; c < a.looks.length; ++c) {
    if (a.depths[c] <= LOOK_DEPTH && look(a.looks[c]) !== look(p.looks[c])) {
      const names = (l) => (l ? [...l].map((f) => ({ b: 'bold', i: 'italic', s: 'struck' })[f]).join('+') : 'plain');
      return `the look of word ${w + 1} ${JSON.stringify(a.words[w])} differs: ${names(a.looks[c])} alone, `
        + `${names(p.looks[c])} in the page`;
    }
    if (!beyondBudget && a.depths[c] <= LOOK_DEPTH && a.colours[c] && a.colours[c] !== p.colours[c]) {
      return `the colour of word ${w + 1} ${JSON.stringify(a.words[w])} differs: ${a.colours[c]} alone, `
        + `${p.colours[c] || 'the page\'s own'} in the page`;
    }
    if (++inWord === a.words[w].length) {
      ++w;
      inWord = 0;
    }
  }
  return '';
}

// Why text k's page differs from the text alone, or '' where it does not.
// The text alone is read as the cleaner must show it at least, and where the
// page differs from that, as Chromium shows it at most.
async function judge(page, documents, k, legacy, beyondBudget) {
  const published = path.join(documents, `rt${k}.html`);
  if (!fs.existsSync(published)) return 'the publish run wrote no page for it';
  await page.goto(pathToFileURL(published).href, { waitUntil: 'load' });
  const shown = await page.evaluate(readingScript('page', false));
  await page.goto(pathToFileURL(path.join(documents, `alone${k}.html`)).href, { waitUntil: 'load' });
  const least = await page.evaluate(readingScript('alone', false));
  const strict = difference(least, shown, beyondBudget);
  const most = strict || !/\S/.test(least.text) ? await page.evaluate(readingScript('alone', true)) : least;
  if (strict && difference(most, shown, beyondBudget)) return strict;
  // A legacy text shows words alone: none would mean that the reading fails,
  // and the page agrees with it for nothing.
  if (legacy && !/\S/.test(most.text)) return 'Chromium shows no word of it alone: the reading itself fails';
  return '';
}

function quoted(text) {
  return text.length > 2000 ? `${JSON.stringify(text.slice(0, 2000))}... (${text.length} characters)`
    : JSON.stringify(text);
}

// Reads every text with `pages` at once, each taking the next text; a page
// that fails (a renderer that crashed) is replaced. Returns the failures.
async function judgeAll(pages, documents, corpus) {
  let next = 0;
  let failed = 0;
  await Promise.all(pages.map(async (first) => {
    let page = first;
    for (let k = next++; k < corpus.length; k = next++) {
      let why;
      try {
        why = await judge(page, documents, k, corpus[k].legacy, corpus[k].beyondBudget);
      } catch (e) {
        why = `Chromium could not read it: ${String(e && e.message || e).split('\n')[0]}`;
        page = await page.context().newPage();
        page.on('dialog', (d) => d.dismiss().catch(() => {}));
      }
      if (why) {
        failed += 1;
        console.log(`FAIL ${corpus[k].name}: ${why}\n  text: ${quoted(corpus[k].text)}`);
      }
    }
  }));
  return failed;
}

(async () => {
  const [publisher, legacyFolder] = process.argv.slice(2);
  assert.ok(publisher && legacyFolder, 'usage: node richtext.test.js PUBLISHER LEGACY-FOLDER');
  const seed = Number(process.env.VORN_RICHTEXT_SEED || 20261217);
  const count = Number(process.env.VORN_RICHTEXT_TEXTS || 300);
  const corpus = [...legacyCorpus(legacyFolder), ...boundsCorpus(), ...generatedCorpus(seed, count)];

  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vorn-richtext-'));
  const site = path.join(work, 'site');
  fs.mkdirSync(site);
  const textsFile = path.join(work, 'texts.json');
  fs.writeFileSync(textsFile, JSON.stringify(corpus.map((t) => t.text)));
  let browser;
  let failed = 0;
  try {
    const began = Date.now();
    execFileSync(publisher, [textsFile, site], { stdio: ['ignore', 'inherit', 'inherit'], timeout: HANG_MS });
    console.log(`published ${corpus.length} texts in ${Date.now() - began} ms`);
    const documents = path.join(site, 'documents');
    // Beside the page, so that an address reads the same in both.
    corpus.forEach((t, k) => fs.writeFileSync(path.join(documents, `alone${k}.html`), alonePage(t.text)));

    // One browser; a context for each reader, so that each reads in a
    // renderer process of its own.
    browser = await chromium.launch({
      executablePath: process.env.VORN_CHROMIUM || '/usr/bin/chromium',
      headless: true,
      args: CHROMIUM_FLAGS,
      timeout: HANG_MS,
    });
    const pages = [];
    while (pages.length < READERS) {
      const context = await browser.newContext();
      context.setDefaultTimeout(HANG_MS);
      const page = await context.newPage();
      page.on('dialog', (d) => d.dismiss().catch(() => {}));
      pages.push(page);
    }

    failed = await judgeAll(pages, documents, corpus);
    console.log(`read them in Chromium in ${Date.now() - began} ms`);
    console.log(`${corpus.length - failed} passed, ${failed} failed`);
  } finally {
    if (browser) await browser.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  process.exitCode = failed ? 1 : 0;
})().catch((e) => {
  console.error(e);
  process.exitCode = 1;
});
