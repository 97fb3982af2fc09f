// The crawl of a published site in Debian's Chromium: the generator's small
// system, hostile text in every text column, published into a folder whose
// path holds capitals and a blank. Every page is opened: no typed script runs,
// no console error, every local address (links, images, frames, stylesheets)
// names a file that exists; HTML typed into a rich text keeps its bold, plain
// text shows "<more>" as typed; the meeting wizard's markup shows as markup.
// Usage: node crawl.test.js GENDB TEMPLATE PUBLISHER
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL, fileURLToPath } = require('node:url');
const { chromium } = require('playwright-core');
const { HANG_MS } = require('./waits');

const CHROMIUM_FLAGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];
const TABS = 4;

function pagesBelow(folder) {
  const found = [];
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) found.push(...pagesBelow(full));
    else if (/\.html?$/i.test(entry.name)) found.push(full);
  }
  return found.sort();
}

// What one page shows and points to, read in the page.
function readPage() {
  const addresses = [];
  const take = (selector, attribute) => {
    for (const el of document.querySelectorAll(selector)) {
      const value = el.getAttribute(attribute);
      if (value !== null) addresses.push({ tag: el.tagName, value, resolved: el[attribute] || '' });
    }
  };
  take('a[href]', 'href');
  take('area[href]', 'href');
  take('link[href]', 'href');
  take('img[src]', 'src');
  take('frame[src]', 'src');
  take('iframe[src]', 'src');
  take('script[src]', 'src');
  const text = document.body ? document.body.innerText : '';
  const bold = [...document.querySelectorAll('b, strong')].some((b) => b.textContent === 'rich-bold');
  const deep = text.includes('deep-innermost');
  return { addresses, text, bold, deep };
}

(async () => {
  const [gendb, template, publisher] = process.argv.slice(2);
  assert.ok(publisher, 'usage: node crawl.test.js GENDB TEMPLATE PUBLISHER');
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vorn-crawl-'));
  const site = path.join(work, 'Quality Site', 'Published');
  fs.mkdirSync(site, { recursive: true });
  const database = path.join(work, 'hostile.db');
  const failures = [];
  let context;
  try {
    // Every kind of page, few of each: the crawl opens them all.
    execFileSync(gendb, [template, database, '--processes', '4', '--documents', '4', '--forms', '3', '--users', '4',
      '--auditors', '2', '--audits', '16', '--updates', '30', '--actions', '12', '--meetings', '2', '--site', site],
      { stdio: ['ignore', 'ignore', 'inherit'], timeout: HANG_MS });
    try {
      const started = Date.now();
      execFileSync(publisher, [database, site], { stdio: ['ignore', 'ignore', 'inherit'], timeout: HANG_MS });
      console.log(`published in ${Date.now() - started} ms`);
    } catch (e) {
      failures.push(`the publish run ended with status ${e.status}`);
    }
    const files = pagesBelow(site);
    assert.ok(files.length > 40, `only ${files.length} pages were written`);

    context = await chromium.launchPersistentContext(path.join(work, 'profile'), {
      executablePath: process.env.VORN_CHROMIUM || '/usr/bin/chromium',
      headless: true,
      args: CHROMIUM_FLAGS,
      timeout: HANG_MS,
    });
    context.setDefaultTimeout(HANG_MS);
    const seen = new Map(); // page file -> what it shows
    const missing = new Set();
    const queue = [...files];
    const worker = async () => {
      const page = await context.newPage();
      let current = '';
      page.on('console', (m) => { if (m.type() === 'error') failures.push(`${current}: console: ${m.text()}`); });
      page.on('pageerror', (e) => failures.push(`${current}: script error: ${e.message}`));
      page.on('dialog', (d) => { failures.push(`${current}: a dialog opened: ${d.message()}`); d.dismiss(); });
      // A frame's page is opened on its own turn: here its address is only
      // checked, which keeps the crawl short.
      await page.route('**/*', (route) => {
        const r = route.request();
        if (r.resourceType() === 'document' && r.frame() !== page.mainFrame()) return route.abort('blockedbyclient');
        return route.continue();
      });
      page.on('requestfailed', (r) => {
        if (r.url().startsWith('file:') && r.failure().errorText !== 'net::ERR_BLOCKED_BY_CLIENT')
          failures.push(`${current}: not loaded: ${r.url()}`);
      });
      for (let file = queue.shift(); file; file = queue.shift()) {
        current = path.relative(site, file);
        await page.goto(pathToFileURL(file).href, { waitUntil: 'load' });
        for (const frame of page.frames()) {
          const ran = await frame.evaluate(() => window.__hostile || (window.parent && window.parent.__hostile))
            .catch(() => undefined);
          if (ran) failures.push(`${current}: a typed script ran (${ran}) in ${frame.url()}`);
        }
        const shown = await page.mainFrame().evaluate(readPage);
        seen.set(current, shown);
        for (const a of shown.addresses) {
          if (!a.resolved.startsWith('file:')) continue;
          const target = fileURLToPath(a.resolved.replace(/[?#].*$/, ''));
          if (!fs.existsSync(target)) missing.add(`${current}: ${a.tag} "${a.value}"`);
        }
      }
      await page.close();
    };
    await Promise.all(Array.from({ length: TABS }, worker));
    for (const m of missing) failures.push(`missing target: ${m}`);

    const pagesLike = (re) => [...seen.keys()].filter((k) => re.test(k.split(path.sep).join('/')));
    const check = (what, ok) => { if (!ok) failures.push(what); };
    const processes = pagesLike(/^process\/qp\d+\.html$/);
    check('process pages were written', processes.length > 0);
    for (const p of processes) {
      check(`${p}: the typed <B> of the process texts is bold`, seen.get(p).bold);
      check(`${p}: the plain title shows "<more>" as typed`, seen.get(p).text.includes('<more>'));
    }
    const logs = pagesLike(/^documents\/log\d+\.html$/);
    check('amendment-log pages were written', logs.length > 0);
    for (const p of logs)
      check(`${p}: the plain details show "<B>rich-bold</B>" as typed`, seen.get(p).text.includes('<B>rich-bold</B>'));
    const meetings = pagesLike(/^meetings\/m\d+\.html$/);
    check('meeting pages show the wizard\'s markup as markup', meetings.some((p) =>
      seen.get(p).text.includes('Issues arising from Audits') && !seen.get(p).text.includes('Audits<BR>')
      && seen.get(p).text.includes('30/09/2026') && !seen.get(p).text.includes('<Small>')));
    const folder = site.split(path.sep).join('/');
    check('the wizard\'s links go from the meeting\'s page', meetings.some((p) =>
      seen.get(p).addresses.some((a) => a.tag === 'A' && a.value.startsWith('../process/qp'))));
    check('no meeting page links by this machine\'s folders', meetings.every((p) =>
      seen.get(p).addresses.every((a) => !decodeURI(a.value).startsWith(folder))));
    for (const p of meetings)
      check(`${p}: no wizard markup shows as text`, !/<(BR|Br|Small)>/.test(seen.get(p).text));
    // The process whose Scope nests 20,000 deep under a box as large as the
    // window: its page shows its own title where it stands, and its revision
    // buttons still switch the view.
    const deep = processes.filter((p) => seen.get(p).deep);
    check('the process page with the deep Scope shows its innermost text', deep.length === 1);
    for (const p of deep) {
      const page = await context.newPage();
      page.on('pageerror', (e) => failures.push(`${p}: script error: ${e.message}`));
      await page.goto(pathToFileURL(path.join(site, p)).href, { waitUntil: 'load' });
      const uncovered = await page.evaluate(() => {
        const h1 = document.querySelector('h1');
        h1.scrollIntoView();
        const r = h1.getBoundingClientRect();
        return h1.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2));
      });
      check(`${p}: the page's own title is not covered`, uncovered);
      try {
        await page.click('img#bRev');
        const switched = await page.evaluate(() => ({
          lit: /revon\.gif$/i.test(document.querySelector('img#bRev').src),
          marks: [...document.querySelectorAll('[id="Insert"]')].every((e) => e.className === 'Ins'),
        }));
        check(`${p}: the Revision button lights up`, switched.lit);
        check(`${p}: the Revision button marks the insertions`, switched.marks);
      } catch (e) {
        failures.push(`${p}: the Revision button cannot be clicked: ${e.message.split('\n')[0]}`);
      }
      await page.close();
    }
    console.log(`crawled ${seen.size} pages, ${[...seen.values()].reduce((n, s) => n + s.addresses.length, 0)} addresses`);
  } catch (e) {
    failures.push(String(e && e.stack || e));
  } finally {
    if (context) await context.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  for (const f of failures.slice(0, 60)) console.log(`FAIL ${f}`);
  if (failures.length > 60) console.log(`... and ${failures.length - 60} more`);
  console.log(failures.length ? `${failures.length} failures` : 'PASS the crawl');
  process.exit(failures.length ? 1 : 0);
})();
