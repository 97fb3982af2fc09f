// The published site in Debian's Chromium: the home page with its tree and
// dashboard, a section of the tree unfolding, a framed page with toolbar and
// page frames, the toolbar rollover, the age warning, non-ASCII text, and no
// script error anywhere. Usage: node site.test.js PUBLISHER
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');
const { HANG_MS } = require('./waits');

const COMPANY = 'Qualitätshandbuch Łódź & Söhne';
const CHROMIUM_FLAGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

let passed = 0;
let failed = 0;
async function check(name, fn) {
  try {
    await fn();
    passed += 1;
    console.log(`PASS ${name}`);
  } catch (e) {
    failed += 1;
    console.log(`FAIL ${name}\n  ${String(e && e.stack || e).split('\n').join('\n  ')}`);
  }
}

function publish(publisher, site) {
  execFileSync(publisher, [site], { stdio: ['ignore', 'inherit', 'inherit'], timeout: HANG_MS });
}

// A copy of a page that looks `days` old to the browser.
function agedCopy(site, days) {
  const copy = path.join(site, 'documents', `aged${days}.html`);
  fs.copyFileSync(path.join(site, 'documents', 'publish.html'), copy);
  const when = new Date(Date.now() - days * 24 * 3600 * 1000);
  fs.utimesSync(copy, when, when);
  return copy;
}

// The page's frame of that name, once it is there and loaded. Looked for
// again each time a frame is attached or navigated.
async function frameNamed(page, name) {
  const f = await new Promise((resolve, reject) => {
    const events = ['frameattached', 'framenavigated'];
    const look = () => {
      const found = page.frames().find((x) => x.name() === name);
      if (found) stop(() => resolve(found));
    };
    const bound = setTimeout(() => stop(() => reject(new Error(`waited in vain for the frame "${name}"`))), HANG_MS);
    const stop = (then) => {
      clearTimeout(bound);
      for (const e of events) page.off(e, look);
      then();
    };
    for (const e of events) page.on(e, look);
    look();
  });
  await f.waitForLoadState('load');
  return f;
}

// The addresses of the frame's images that did not load. The wait ends when
// every image has loaded or failed (a button whose picture a click just
// swapped is waited for too); one that never ends its load fails the test
// with its address once the wait has lasted as long as a hang.
async function imagesLoaded(frame) {
  let bound;
  const hang = new Promise((resolve) => { bound = setTimeout(resolve, HANG_MS); });
  const settled = frame.evaluate(() => Promise.all(Array.from(document.images, (i) => i.complete || new Promise(
    (ended) => { i.addEventListener('load', ended, { once: true }); i.addEventListener('error', ended, { once: true }); }))));
  const ended = await Promise.race([settled.then(() => true), hang.then(() => false)]);
  clearTimeout(bound);
  const [failed, loading] = await frame.$$eval('img', (imgs) => [
    imgs.filter((i) => i.complete && i.naturalWidth === 0).map((i) => i.getAttribute('src')),
    imgs.filter((i) => !i.complete).map((i) => i.getAttribute('src'))]);
  if (!ended) throw new Error(`images that never ended their load in ${frame.url()}: ${loading.join(', ')}`);
  return failed;
}

(async () => {
  const publisher = process.argv[2];
  assert.ok(publisher, 'usage: node site.test.js PUBLISHER');
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vorn-site-'));
  const site = path.join(work, 'Published QS');
  fs.mkdirSync(site);
  const profile = path.join(work, 'profile');
  let context;
  try {
    publish(publisher, site);
    const aged31 = agedCopy(site, 31);
    const aged29 = agedCopy(site, 29);

    context = await chromium.launchPersistentContext(profile, {
      executablePath: process.env.VORN_CHROMIUM || '/usr/bin/chromium',
      headless: true,
      args: CHROMIUM_FLAGS,
      timeout: HANG_MS,
    });
    const problems = [];
    const watch = (p) => {
      p.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
      p.on('pageerror', (e) => problems.push(`script error: ${e.message}`));
      p.on('requestfailed', (r) => problems.push(`not loaded: ${r.url()}`));
    };
    context.on('page', watch);
    context.setDefaultTimeout(HANG_MS);
    const page = context.pages()[0] || await context.newPage();
    watch(page);

    await page.goto(pathToFileURL(path.join(site, 'index.html')).href);
    const tree = await frameNamed(page, 'tree');
    const flash = await frameNamed(page, 'flash');

    await check('the home page loads the tree and the dashboard', async () => {
      assert.match(tree.url(), /\/tree\.html$/);
      assert.match(flash.url(), /\/flashy\.html$/);
      assert.equal(await tree.textContent('p.logo'), COMPANY);
      assert.equal((await flash.textContent('#titlebar')).trim(), COMPANY);
      assert.equal(await flash.textContent('.QSalert a[href="toolbars/f_overdue.html"]'), 'Overdue Audits');
      assert.deepEqual(await imagesLoaded(tree), []);
      assert.deepEqual(await imagesLoaded(flash), []);
      const colour = await flash.$eval('td.QSheader', (td) => getComputedStyle(td).backgroundColor);
      assert.notEqual(colour, 'rgba(0, 0, 0, 0)', 'the style scheme is applied');
    });

    await check('a section of the tree unfolds on click and folds again', async () => {
      const shown = () => tree.$eval('#Out1details', (d) => getComputedStyle(d).display !== 'none');
      assert.equal(await shown(), false);
      assert.equal(await tree.isVisible('#Out4details'), false);
      await tree.click('#Out1');
      assert.equal(await shown(), true);
      assert.equal(await tree.isVisible('text=By Quality Standard'), true);
      await tree.click('#Out1');
      assert.equal(await shown(), false);
    });

    await check('tree entries open their frame pages in the right-hand frame', async () => {
      await tree.click('#Out4');
      const link = tree.locator('a', { hasText: 'Quality System Changes' });
      assert.equal(await link.getAttribute('target'), 'flash');
      const href = await link.evaluate((a) => a.href);
      assert.equal(href, pathToFileURL(path.join(site, 'toolbars', 'f_updates.html')).href);
    });

    await check('a link opens its frame page with toolbar and main frames', async () => {
      await tree.click('a[title="Publish Information about the Quality System"]');
      const tbar = await frameNamed(page, 'tbar');
      const main = await frameNamed(page, 'main');
      assert.match(page.frames().find((f) => f.name() === 'flash').url(), /\/toolbars\/f_publish\.html$/);
      assert.match(tbar.url(), /\/toolbars\/tb_main\.html$/);
      assert.match(main.url(), /\/documents\/publish\.html$/);
      assert.equal(await main.textContent('h1'), 'Quality System Information');
      assert.equal(await main.textContent('h2'), COMPANY);
      assert.equal(await tbar.locator('table.toolbar img').count(), 14);
      assert.deepEqual(await imagesLoaded(tbar), []);
    });

    await check('toolbar buttons light up under the mouse; greyed ones do not', async () => {
      const tbar = await frameNamed(page, 'tbar');
      const home = tbar.locator('a[title="Quality System Index"] img');
      await home.hover();
      assert.match(await home.getAttribute('src'), /main2\.gif$/);
      const greyed = tbar.locator('img[src$="fc0.gif"]');
      await greyed.hover();
      assert.match(await home.getAttribute('src'), /main1\.gif$/);
      assert.match(await greyed.getAttribute('src'), /fc0\.gif$/);
      assert.deepEqual(await imagesLoaded(tbar), []);
    });

    await check('the age check warns after thirty days', async () => {
      const p = await context.newPage();
      await p.goto(pathToFileURL(aged31).href);
      assert.equal(await p.evaluate(() => checkAge()),
        'Warning: The Quality System has not been published for more than a month and may be out of date.');
      await p.goto(pathToFileURL(aged29).href);
      assert.equal(await p.evaluate(() => checkAge()), '');
      await p.close();
    });

    await check('the tree warns only when the site has not been published for a month', async () => {
      const tree = path.join(site, 'tree.html');
      const p = await context.newPage();
      const notice = () => p.$$eval('div.Unapproved', (ds) => ds[ds.length - 1].innerText.trim());
      await p.goto(pathToFileURL(tree).href);
      assert.equal(await notice(), '');
      const published = fs.statSync(tree).mtime;
      const monthAgo = new Date(Date.now() - 31 * 24 * 3600 * 1000);
      fs.utimesSync(tree, monthAgo, monthAgo);
      await p.reload();
      assert.equal(await notice(),
        'Warning: The Quality System has not been published for more than a month and may be out of date.');
      fs.utimesSync(tree, published, published);
      await p.close();
    });

    // A page under revision: the marked text in its three views.
    const ORIGINAL = 'Der Prozess regelt die Prüfung.\nŁódź bleibt.';
    const MARKED = 'Der Prozess regeltbeschreibt die Prüfung.\nŁódź bleibt. Neu: Größe.';
    const NEW = 'Der Prozess beschreibt die Prüfung.\nŁódź bleibt. Neu: Größe.';
    const revised = await context.newPage();
    await revised.goto(pathToFileURL(path.join(site, 'process', 'revised.html')).href);
    const marks = (id) => revised.$$eval(`#text [id="${id}"]`, (list) => list.map((e) => ({
      text: e.textContent, shown: getComputedStyle(e).display !== 'none', cls: e.className,
    })));
    const buttons = () => revised.$$eval('img[id^="b"]', (list) => list.map((i) => i.src.split('/').pop()));
    const shownText = () => revised.$eval('#text', (d) => d.innerText.trim());

    await check('a page under revision opens on the original text', async () => {
      assert.equal(await shownText(), ORIGINAL);
      assert.deepEqual(await marks('Insert'), [
        { text: 'beschreibt', shown: false, cls: '' }, { text: ' Neu: Größe.', shown: false, cls: '' }]);
      assert.deepEqual(await marks('Delete'), [{ text: 'regelt', shown: true, cls: '' }]);
      assert.deepEqual(await buttons(), ['origon.gif', 'revoff.gif', 'newoff.gif']);
      assert.deepEqual(await imagesLoaded(revised.mainFrame()), []);
      assert.match(await revised.textContent('table.RevMain'), /Zweck überarbeitet\.\s*Zweite Zeile\./);
      assert.equal(await revised.$$eval('table.RevMain td[colspan="2"] br', (l) => l.length), 1);
    });

    await check('the Revision button shows both kinds of change, styled', async () => {
      await revised.click('#bRev');
      assert.equal(await shownText(), MARKED);
      assert.deepEqual(await marks('Insert'), [
        { text: 'beschreibt', shown: true, cls: 'Ins' }, { text: ' Neu: Größe.', shown: true, cls: 'Ins' }]);
      assert.deepEqual(await marks('Delete'), [{ text: 'regelt', shown: true, cls: 'Del' }]);
      assert.deepEqual(await buttons(), ['origoff.gif', 'revon.gif', 'newoff.gif']);
      const del = await revised.$eval('#text [id="Delete"]', (e) => getComputedStyle(e).textDecorationLine);
      assert.equal(del, 'line-through');
    });

    await check('the New button shows the new text only', async () => {
      await revised.click('#bNew');
      assert.equal(await shownText(), NEW);
      assert.deepEqual(await marks('Insert'), [
        { text: 'beschreibt', shown: true, cls: '' }, { text: ' Neu: Größe.', shown: true, cls: '' }]);
      assert.deepEqual(await marks('Delete'), [{ text: 'regelt', shown: false, cls: 'Del' }]);
      assert.deepEqual(await buttons(), ['origoff.gif', 'revoff.gif', 'newon.gif']);
      assert.deepEqual(await imagesLoaded(revised.mainFrame()), []);
    });

    await check('other clicks change nothing; Original goes back', async () => {
      await revised.click('p.Other');
      await revised.click('h1');
      assert.equal(await shownText(), NEW);
      await revised.click('#bOrig');
      assert.equal(await shownText(), ORIGINAL);
      assert.deepEqual(await buttons(), ['origon.gif', 'revoff.gif', 'newoff.gif']);
    });

    await check('a page without marks switches views without error', async () => {
      const plain = await context.newPage();
      await plain.goto(pathToFileURL(path.join(site, 'documents', 'unmarked.html')).href);
      for (const b of ['#bRev', '#bNew', '#bOrig', '#bNew']) await plain.click(b);
      assert.equal(await plain.$eval('#text', (d) => d.innerText.trim()), 'No marks here.\nNone at all.');
      assert.match(await plain.getAttribute('#bNew', 'src'), /newon\.gif$/);
      assert.deepEqual(await imagesLoaded(plain.mainFrame()), []);
      await plain.close();
    });
    await revised.close();

    await check('meeting, action and chart pages open with their images', async () => {
      const p = await context.newPage();
      const open = async (...below) => {
        await p.goto(pathToFileURL(path.join(site, ...below)).href);
        assert.deepEqual(await imagesLoaded(p.mainFrame()), []);
      };
      await open('documents', 'meetidx.html');
      assert.equal(await p.textContent('a[target="_parent"]'), 'Qualitätsrunde');
      await open('meetings', 'm1.html');
      assert.equal(await p.textContent('h2'), '1. Budget');
      assert.equal(await p.textContent('h2 + b'), 'Kosten');
      await p.click('a[href="#11"]');
      await open('documents', 'actp.html');
      assert.equal(await p.textContent('h2'), 'Zoë');
      await open('documents', 'actpt.html');
      assert.match(await p.textContent('table'), /Completed: 18\/03\/2026/);
      await open('documents', 'sumact.html');
      assert.deepEqual(await p.$$eval('img[title]', (l) => l.map((i) => i.title)), ['Prüfen  2']);
      assert.equal(await p.$eval('img[title]', (i) => i.getAttribute('width')), '100%');
      await open('toolbars', 'f_sumact.html');
      await p.close();
    });

    await check('flow chart, its instruction list and slides open with their images', async () => {
      const p = await context.newPage();
      const open = async (...below) => {
        await p.goto(pathToFileURL(path.join(site, ...below)).href);
        assert.deepEqual(await imagesLoaded(p.mainFrame()), []);
      };
      await open('indexes', 'fcindex.html');
      assert.equal(await p.textContent('a[href="../fcharts/ch101.html"]'), 'Eingangsprüfung');
      await open('fcharts', 'ch101.html');
      assert.equal(await p.textContent('td.fc_question'), 'In Ordnung?');
      assert.match(await p.textContent('table.fc_table'), /Einlagern/);
      await p.click('a[href="al101.html"]');
      assert.deepEqual(await imagesLoaded(p.mainFrame()), []);
      assert.match(await p.textContent('table'), /Go to instruction number 1/);
      await open('fcharts', 'sl101.html');
      await p.click('a[href="sl102.html"]');
      assert.deepEqual(await imagesLoaded(p.mainFrame()), []);
      assert.equal(await p.textContent('.SlideName'), 'In Ordnung?');
      await p.click('a[href="sl104.html"] >> nth=-1');
      assert.equal(await p.textContent('.SlideName'), 'Zurücksenden');
      await p.goBack();
      assert.equal(await p.textContent('.SlideName'), 'In Ordnung?');
      await p.close();
    });

    await check('the process index opens a process page in its frame page', async () => {
      const p = await context.newPage();
      await p.goto(pathToFileURL(path.join(site, 'toolbars', 'f_aqpidx.html')).href);
      const index = await frameNamed(p, 'main');
      assert.match(index.url(), /\/indexes\/aqpindex\.html$/);
      await index.click('a:text("Wareneingang")');
      await p.waitForURL(/\/toolbars\/frame1\.html$/);
      assert.match(p.url(), /\/toolbars\/frame1\.html$/);
      const tbar = await frameNamed(p, 'tbar');
      const main = await frameNamed(p, 'main');
      assert.match(tbar.url(), /\/toolbars\/tb_1\.html$/);
      assert.match(main.url(), /\/process\/qp1\.html$/);
      assert.equal(await main.textContent('h1'), 'Wareneingang');
      assert.deepEqual(await imagesLoaded(main), []);
      assert.deepEqual(await imagesLoaded(tbar), []);
      await p.close();
    });

    await check('the indexes by category and by clause open process pages beside the toolbar', async () => {
      const p = await context.newPage();
      for (const [frame, index, heading] of [['f_catidx.html', 'catindex.html', 'Eingang'],
        ['f_sqpidx.html', 'sqpindex.html', '8.4 - Externe Prozesse']]) {
        await p.goto(pathToFileURL(path.join(site, 'toolbars', frame)).href);
        const main = await frameNamed(p, 'main');
        assert.ok(main.url().endsWith(`/indexes/${index}`), main.url());
        assert.match(await main.textContent('body'), new RegExp(heading));
        assert.deepEqual(await main.$$eval('a', (l) => l.map((a) => a.textContent).sort()),
          ['A<b>&"x', 'Wareneingang'].concat(index === 'catindex.html' ? ['Eingangsprüfung'] : []).sort());
        assert.deepEqual(await imagesLoaded(main), []);
        await Promise.all([main.waitForNavigation(), main.click('a:text("Wareneingang")')]);
        assert.ok(main.url().endsWith('/process/qp1.html'), main.url());
        assert.equal(await main.textContent('h1'), 'Wareneingang');
      }
      await p.close();
    });

    await check('the chart index opens a chart whose bars fit the chart', async () => {
      const p = await context.newPage();
      await p.goto(pathToFileURL(path.join(site, 'toolbars', 'f_cidx.html')).href);
      const index = await frameNamed(p, 'main');
      assert.match(index.url(), /\/indexes\/cindex\.html$/);
      assert.deepEqual(await imagesLoaded(index), []);
      await index.click('a:text("Wareneingang")');
      await p.waitForURL(/\/toolbars\/framech41\.html$/);
      assert.match(p.url(), /\/toolbars\/framech41\.html$/);
      const chart = await frameNamed(p, 'main');
      assert.match(chart.url(), /\/charts\/ch41\.html$/);
      assert.equal(await chart.textContent('h1'), 'Chart of Lieferquote By Audit Date');
      assert.deepEqual(await imagesLoaded(chart), []);
      const bars = await chart.$$eval('td.chrt img', (l) => l.map((i) => [
        i.getAttribute('src').split(/[\\/]/).pop(), i.getAttribute('height'), i.getBoundingClientRect().height]));
      assert.deepEqual(bars.map((b) => b.slice(0, 2)), [['cht2.gif', '203.12'], ['cht1.gif', '325']]);
      assert.ok(bars.every((b) => b[2] <= 325), JSON.stringify(bars));
      assert.deepEqual(await chart.$$eval('td.chrt', (l) => l.map((c) => c.textContent)), ['2.5', '4']);
      await chart.click('a:text("12/01/2026")');
      await chart.waitForURL(/\/audit\/acp21\.html$/);
      assert.match(chart.url(), /\/audit\/acp21\.html$/);
      await chart.waitForLoadState('load');
      assert.deepEqual(await imagesLoaded(chart), []);
      await p.goto(pathToFileURL(path.join(site, 'documents', 'aissues.html')).href);
      assert.deepEqual(await imagesLoaded(p.mainFrame()), []);
      assert.equal(await p.textContent('h2 + table a'), '21ADMIN');
      await p.close();
    });

    await check('typed link addresses on a process page stay text', async () => {
      const p = await context.newPage();
      await p.goto(pathToFileURL(path.join(site, 'process', 'qp1.html')).href);
      const hrefs = await p.$$eval('a[href]', (l) => l.map((a) => a.getAttribute('href')));
      assert.ok(hrefs.includes('../documents/handbuch.html'), hrefs.join(' '));
      assert.ok(!hrefs.some((h) => /^\s*javascript:/i.test(h)), hrefs.join(' '));
      assert.equal(await p.$$eval('[onmouseover]', (l) => l.length), 0);
      const text = await p.textContent('body');
      assert.match(text, /javascript:window\.evil=1/);
      assert.equal(await p.getAttribute('a:text("Zitat")', 'href'),
        'https://example.test/x%22%20onmouseover=%22window.evil=2');
      // Every link with an address: a named anchor has no box to hover.
      for (const a of await p.$$('a[href]')) await a.hover();
      assert.equal(await p.evaluate(() => window.evil), undefined);
      await p.close();
    });

    await check('an unapproved process page shows its marks on the Revision button', async () => {
      const p = await context.newPage();
      await p.goto(pathToFileURL(path.join(site, 'process', 'qp2.html')).href);
      assert.equal(await p.textContent('h1'), 'A<b>&"x');
      assert.equal(await p.title(), 'QP2 - A<b>&"x');
      const inserts = () => p.$$eval('div.Unapproved [id="Insert"]', (l) => l
        .filter((e) => e.textContent !== '').map((e) => getComputedStyle(e).display !== 'none'));
      assert.deepEqual(await inserts(), [false, false]);
      await p.click('#bRev');
      assert.deepEqual(await inserts(), [true, true]);
      assert.deepEqual(await imagesLoaded(p.mainFrame()), []);
      await p.close();
    });

    await check('no broken link among the process, document, index, training and amendment pages', async () => {
      // Pages that other features write and that are not built yet.
      const notYetBuilt = [/^charts\/ch\d+\.html$/];
      const ours = (rel) => /^(process|audit)\//.test(rel) || /^charts\/cl\d+\.html$/.test(rel)
        || /^toolbars\/frame\d+a?\.html$/.test(rel)
        || /^indexes\/(aqpindex|uqpindex|azindexa|azindexu|catindex|sqpindex)\.html$/.test(rel)
        || /^documents\/(updates|tna|treq|compet|docindex|handbuch|f_handbuch|log\d+|old_hist\d+|old_f_hist\d+)\.html$/.test(rel);
      const pages = [];
      const walk = (dir) => {
        for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
          const full = path.join(dir, e.name);
          if (e.isDirectory()) walk(full);
          else if (e.name.endsWith('.html') && ours(path.relative(site, full).split(path.sep).join('/'))) pages.push(full);
        }
      };
      walk(site);
      assert.ok(pages.length > 20, `only ${pages.length} pages`);
      const broken = [];
      const waiting = new Set();
      for (const file of pages) {
        const html = fs.readFileSync(file, 'utf8');
        for (const m of html.matchAll(/\b(?:href|src)\s*=\s*"\s*([^"]*)"/gi)) {
          const address = m[1].replace(/&amp;/g, '&').split('#')[0];
          if (!address || /^[a-z][a-z0-9+.-]+:/i.test(address)) continue;
          const target = path.resolve(path.dirname(file), decodeURIComponent(address.replace(/\\/g, '/')));
          if (fs.existsSync(target)) continue;
          const rel = path.relative(site, target).split(path.sep).join('/');
          if (notYetBuilt.some((r) => r.test(rel))) waiting.add(rel);
          else broken.push(`${path.relative(site, file)} -> ${m[1]}`);
        }
      }
      if (waiting.size) console.log(`  links to pages not built yet: ${[...waiting].sort().join(', ')}`);
      assert.deepEqual(broken, []);
    });


    await check('the forms register links its forms; a holder page shows its form', async () => {
      const p = await context.newPage();
      await p.goto(pathToFileURL(path.join(site, 'documents', 'appforms.html')).href);
      assert.equal(await p.textContent('h2'), 'Personal & Prüfung');
      assert.deepEqual(await p.$$eval('td a', (l) => l.map((a) => a.textContent)), ['Urlaubsantrag', 'Regeln']);
      assert.match(await p.textContent('table'), /Verloren \(missing file\)/);
      await Promise.all([p.waitForNavigation(), p.click('text=Urlaubsantrag')]);
      assert.match(p.url(), /forms\/formholder1\.html$/);
      assert.match(await p.textContent('table.fctitle'), /Urlaubsantrag/);
      const frame = p.frames().find((f) => f.url().endsWith('/forms/antrag.txt'));
      assert.ok(frame, 'the form file shows in its frame');
      await frame.waitForLoadState('load');
      assert.match(await frame.textContent('body'), /Antrag auf Urlaub/);
      await p.goto(pathToFileURL(path.join(site, 'documents', 'appforms.html')).href);
      await Promise.all([p.waitForNavigation(), p.click('text=Regeln')]);
      assert.match(await p.textContent('body'), /Regeln fuer alle/);
      await p.close();
    });

    await check('the audit plan opens in its frame page and leads to a month and an auditor', async () => {
      const p = await context.newPage();
      await p.goto(pathToFileURL(path.join(site, 'toolbars', 'f_auditp.html')).href);
      const main = await frameNamed(p, 'main');
      assert.match(main.url(), /\/audit\/auditp\.html$/);
      assert.equal(await main.textContent('h1'), `Audit Plan for ${COMPANY}`);
      assert.equal(await main.locator('td.header_on').count(), 1);
      assert.equal(await main.locator('td.header_off').count(), 13);
      const background = (cell) => main.$eval(cell, (td) => getComputedStyle(td).backgroundColor);
      assert.notEqual(await background('td.header_on'), await background('td.header_off'), 'this month stands out');
      assert.equal(await main.textContent('a[href="a41.html"]'), 'Messmittel');
      assert.ok(await main.locator('td.ok img').count() >= 2, 'today\'s audit and the scheduled ones');
      assert.deepEqual(await imagesLoaded(main), []);
      await Promise.all([main.waitForNavigation(), main.click('td.header_on a')]);
      assert.match(main.url(), /\/audit\/a_[a-z]+\.html$/);
      await Promise.all([main.waitForNavigation(), main.click('a[href="auditor_admin.html"]')]);
      assert.equal(await main.textContent('h1'), 'Audit Plan for ADMIN');
      assert.deepEqual(await imagesLoaded(main), []);
      await p.close();
    });

    await check('no script error and no missing file', async () => {
      assert.deepEqual(problems, []);
    });
  } catch (e) {
    failed += 1;
    console.log(`FAIL the browser test could not run\n  ${e && e.stack || e}`);
  } finally {
    if (context) await context.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 && passed > 0 ? 0 : 1);
})();
