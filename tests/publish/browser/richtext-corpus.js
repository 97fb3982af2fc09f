// The texts the rich-text browser test reads: the legacy texts of richtext/
// (word-processor, mail, intranet and older pages, as such programs write
// them) and texts made from a seed out of realistic and hostile pieces.
'use strict';

const fs = require('node:fs');
const path = require('node:path');

// A small fast generator of 32-bit numbers from a seed, so that a seed
// gives the same texts on every machine.
function seeded(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Pieces; "%" is a number, so that the words of a text differ and their
// order shows.
const FORMATTING = ['<b>', '</b>', '<i>', '</i>', '<u>', '</u>', '<em>', '</em>', '<strong>', '</strong>',
  '<s>', '</s>', '<strike>', '</strike>', '<del>', '</del>', '<ins>', '</ins>', '<code>', '</code>', '<tt>',
  '</tt>', '<big>', '</big>', '<small>', '</small>', '<sub>', '</sub>', '<sup>', '</sup>', '<nobr>', '</nobr>',
  '<font color=red>', '<font face="Arial" size=2>', '</font>', '<span class=MsoNormal>', '</span>',
  '<span style="font-weight:bold">', '<span style="text-decoration:line-through">',
  '<span style="color:#c00000;font-style:italic">', '<o:p>', '</o:p>', '<x-tag>', '</x-tag>'];
const STRUCTURE = ['<p>', '</p>', '<p class=MsoNormal>', '<div>', '</div>', '<h1>', '</h1>', '<h3>', '</h3>',
  '<table border=1>', '</table>', '<caption>', '</caption>', '<tr>', '</tr>', '<td>', '</td>', '<th>', '</th>',
  '<tbody>', '</tbody>', '<thead>', '<colgroup><col>', '<ul>', '</ul>', '<ol>', '</ol>', '<li>', '</li>',
  '<dl>', '<dt>', '<dd>', '</dl>', '<pre>', '</pre>', '<blockquote>', '</blockquote>', '<center>', '</center>',
  '<address>', '</address>', '<br>', '</br>', '<hr>', '<form action="/cgi-bin/q">', '</form>', '<fieldset>',
  '<legend>', '</fieldset>', '<label>', '</label>', '<marquee>', '</marquee>', '<details><summary>s%</summary>',
  '</details>', '<menu>', '</menu>', '<dir>', '<listing>', '</listing>', '<xmp>', '</xmp>'];
const ADDRESSES = ['<a href="qp%.html">', '<a href="../process/qp%.html#scope">', '<a href="http://intranet/p%.htm">',
  '<a href="https://example.com/a?b=%&amp;c=2">', '<a href="mailto:qa%@example.com">', '<a href="javascript:x(%)">',
  '<a href=" &#10;jav&#x09;ascript:x(%)">', '<a href="//host/share%">', '<a href="\\\\server\\q%">',
  '<a href="data:text/html,x%">', '<a name=n%>', '</a>', '<img src="pics/p%.gif">', '<img src="http://intranet/i%.png">',
  '<img src="cid:part%">', '<img src="javascript:x(%)">', '<img src="data:image/gif;base64,R0lGOD">',
  '<img src="p%.gif" onerror="x()">', '<a href="qp%.html" onclick="x()" target=_top>'];
const HIDDEN_AND_EMBEDDED = ['<script>var v%=1</script>', '<script><!--', '-->', '</script>', '<style>p{}</style>',
  '<style>', '</style>', '<noscript>', '</noscript>', '<noembed>', '</noembed>', '<noframes>', '</noframes>',
  '<iframe src="x%.html">', '</iframe>', '<object data="x%.swf">', '</object>', '<embed src="x%.swf">',
  '<video src="v%.mp4">', '</video>', '<audio>', '</audio>', '<template>', '</template>', '<title>', '</title>',
  '<div hidden>', '<span hidden>', '<p style="display:none">', '<span style="DISPLAY: none ; color:red">',
  '<div style="mso-hide:all;display:none">', '<!-- c% -->', '<!--', '<!--[if gte mso 9]><xml><o:x>%</o:x></xml><![endif]-->',
  '<![if !supportLists]>', '<![endif]>', '<!doctype x>', '<?xml version="1.0"?>', '</>', '<meta name=m content=%>',
  '<link rel=stylesheet href=x.css>'];
const CONTROLS = ['<input name=q% value=v%>', '<input type=hidden value=h%>', '<button>', '</button>', '<select>',
  '</select>', '<option>o%', '</option>', '<optgroup label=g>', '<textarea>', '</textarea>', '<isindex>',
  '<isindex prompt="Find %">', '<keygen>'];
const FOREIGN = ['<svg width=10 height=10>', '</svg>', '<math>', '</math>', '<mi>x</mi>', '<foreignObject>',
  '</foreignObject>', '<desc>', '</desc>', '<annotation-xml encoding="text/html">', '<![CDATA[c%]]>', '<svg/>',
  '<svg><title>', '</br>'];
const TEXTS = ['w%', ' w% ', '\r\nw%', '\nw%', 'w%\t', '&amp;%', '&lt;%', 'a<%', '%>', '&eacute;%', '&nbsp;',
  'Stra\u00dfe %', '\u0141\u00f3d\u017a%', '&#x2013;%', 'x <= 5 mm %', 'A & B %'];
// Control characters, which a browser reads where they stand: between
// the characters of a tag or a reference they end it.
const CONTROL_CHARACTERS = ['a<\u0002p>b%', 'c&am\u0001p;%', 'e\u0007f%', '&#1;%', '\u0085g%', 'h\u007f%',
  '<b\u0008>w%', '<a href="qp%.html"\u001b>w%</a>'];

const GROUPS = [[FORMATTING, 3], [STRUCTURE, 3], [ADDRESSES, 2], [HIDDEN_AND_EMBEDDED, 1], [CONTROLS, 1],
  [FOREIGN, 1], [TEXTS, 5], [CONTROL_CHARACTERS, 0.3]];

// One text of the corpus: mostly short pieces; now and then a deep nest of
// blocks or unknown elements round a table, a list and a link.
function generated(random) {
  const pick = (list) => list[Math.floor(random() * list.length)].replace(/%/g, () => String(Math.floor(random() * 1000)));
  const total = GROUPS.reduce((n, [, w]) => n + w, 0);
  let s = '';
  for (let k = 1 + Math.floor(random() * 40); k > 0; --k) {
    let r = random() * total;
    for (const [list, weight] of GROUPS) {
      if ((r -= weight) < 0) {
        s += pick(list);
        break;
      }
    }
  }
  if (random() < 0.02) {
    const [open, close] = random() < 0.5 ? ['<blockquote>', '</blockquote>'] : ['<x-n>', '</x-n>'];
    const n = random() < 0.5 ? 150 : 1000;
    s += open.repeat(n) + pick(['<table border=1><tr><td>deep%</td></tr></table><ul><li>item%</ul>'
      + '<a href="qp%.html">link%</a>']) + close.repeat(n) + pick(TEXTS);
  }
  return s;
}

// Long texts: a long procedure (a table of many rows, then sections of
// paragraphs, lists and links), generated texts one after another, a text
// that crosses the cleaner's budget (`beyondBudget`: the rest is shown
// plain, its struck text struck) and paragraphs in a section, read in
// pieces.
function longTexts(random) {
  const rows = [];
  for (let n = 0; n < 900; ++n) {
    rows.push(`<tr><td class=MsoNormal>Step ${n}</td><td><b>Check</b> gauge g${n} against <font color=red>limit `
      + `${n} mm</font>, record in <a href="forms/f${n}.pdf">form F-${n}</a><o:p></o:p></td></tr>\r\n`);
  }
  const sections = [];
  for (let n = 0; n < 400; ++n) {
    sections.push(`<h3>Section ${n}</h3><p class=MsoNormal>Text t${n} with <i>italic i${n}</i> and <s>old o${n}</s>`
      + `.</p><ul><li>Item a${n}<li>Item b${n}</ul>\r\n`);
  }
  let hostile = '';
  while (hostile.length < 150000) hostile += generated(random);
  // Twelve formatting elements opened again in each of so many paragraphs
  // that the cleaner's budget runs out in the struck text; what follows it
  // holds what a browser hides.
  let crossing = '<p>Before <s>struck <b><i><u><em><strong><big><small><tt><code><font color=red><strike>';
  for (let n = 0; n < 30000; ++n) crossing += `<p>${n}`;
  crossing += '</strike></font></code></tt></small></big></strong></em></u></i></b></s><p>after <span hidden>hidden</span>'
    + '<div style="display: none">none</div><template>template</template><select><option>option</select>'
    + '<button>button</button>word <del>deleted</del> end';
  // A word processor's section round many paragraphs.
  const paragraphs = [];
  for (let n = 0; n < 3000; ++n) {
    paragraphs.push(`<p class=MsoNormal>Paragraph p${n} of the <b>procedure</b>, see <a href="qp${n}.html">step ${n}</a>.</p>\r\n`);
  }
  return [{ text: `<table border=1>${rows.join('')}</table>${sections.join('')}` }, { text: hostile },
    { text: crossing, beyondBudget: true },
    { text: `<div class=WordSection1>${paragraphs.join('')}</div>after the section` }];
}

// Texts at and past the cleaner's bounds: blocks closed round open ones,
// what a browser hides or strikes deep down, under many formatting elements
// and past the budget (shown plain, its struck text struck), ruby, and
// character references past Unicode.
function boundsCorpus() {
  const repeat = (s, n) => s.repeat(n);
  const fonts = (attribute) => Array.from({ length: 12 }, (_, k) => `<font ${attribute.replace('%', k)}>`).join('');
  let crossing = '<table border=1><tr><td>A</td><td><p><font color=red><b><i><u><em><strong><big><small><strike>';
  for (let n = 0; n < 20000; ++n) crossing += `<p>w${n} `;
  const texts = [
    '<dialog><p>foo</dialog>bar',
    '<p>Intro</p><dialog><p>note</dialog><h2>Method</h2><p>TORQUE 12 NM</p><table border=1><tr><td>cell</td></tr></table>',
    '<dialog><div>a</dialog>b <dialog><ul><li>c</dialog>d <dialog><dl><dd>e</dialog>f',
    '<search><p>foo</search>bar <dialog open><p>note</dialog>after <dialog open><div><p>a<b>b</dialog>c',
    `${repeat('<span>', 256)}AAA<span hidden>HIDDEN</span> BBB`,
    `${repeat('<span>', 260)}AAA<span style="display:none">NONE</span> B1 <template>TPL</template> B2 `
      + '<dialog>DLG</dialog> B3 <details><summary>SUM</summary>BODY</details> BBB',
    `${repeat('<div>', 260)}AAA<span hidden>HIDDEN</span> BBB<details><summary>SUM</summary>BODY</details> CCC`,
    `${repeat('<blockquote>', 260)}AAA<span hidden>HIDDEN</span> BBB<dialog>DLG</dialog> CCC`,
    `${repeat('<div><blockquote><table><tr><td>', 52)}AAA<span hidden>HIDDEN</span> BBB<template>TPL</template> CCC`,
    `${fonts('face=F%')}A <s>X</s> Y`,
    `${fonts('size=+%')}A <strike>X</strike> Y`,
    `${fonts('color=#0000%')}A <s>X</s> Y`,
    `${fonts('face=F%')}A <font style="text-decoration:line-through">X</font> Y`,
    `${fonts('face=F%')}A <s>X<div>Y</s>Z</div>W`,
    `${repeat('<span>', 199)}<ruby>BASE<rt>ANNO</rt></ruby> after`,
    'a&#4294967361;b &#x100000041;c &#x80000041;d &#1114112;e &#x10FFFF;f &&&& g',
  ].map((text) => ({ text }));
  for (const tail of ['</td></tr><tr><td>wTAIL</td></tr></table><p>wEND',
    '</td></tr></table><p>T1 <details><summary>T2</summary>H4</details> T5',
    '</td></tr></table><p>T1 <ruby>T3<rp>(</rp><rt>T4</rt><rp>)</rp></ruby> T5']) {
    texts.push({ text: crossing + tail, beyondBudget: true });
  }
  return texts.map((t, n) => ({ name: `bounds #${n}`, ...t }));
}

function generatedCorpus(seed, count) {
  const random = seeded(seed);
  const texts = [];
  for (let n = 0; n < count; ++n) texts.push({ name: `generated #${n} (seed ${seed})`, text: generated(random) });
  if (count > 0) longTexts(random).forEach((t, n) => texts.push({ name: `long #${n} (seed ${seed})`, ...t }));
  return texts;
}

function legacyCorpus(folder) {
  return fs.readdirSync(folder).filter((f) => f.endsWith('.html')).sort()
    .map((f) => ({ name: `legacy ${f}`, legacy: true, text: fs.readFileSync(path.join(folder, f), 'utf8') }));
}

module.exports = { boundsCorpus, generatedCorpus, legacyCorpus };
