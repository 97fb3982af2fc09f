// What Chromium shows of a rich text: run in the page over the text read on
// its own, or over the text's part of the published document page. What the
// cleaner drops by design is left out of both readings, so that the two
// compare whole: scripts, styles and head matter (not shown), embedded
// content and the drawing of SVG and MathML, controls, and what the browser
// itself does not show (hidden, display:none, a closed details).
'use strict';

const XHTML = 'http://www.w3.org/1999/xhtml';
// A control character other than blanks shows nothing.
const UNSHOWN = /[\u0000-\u0008\u000e-\u001f\u007f-\u009f]/g;
// Elements read without their content.
const DROPPED = ['SCRIPT', 'STYLE', 'TEMPLATE', 'HEAD', 'TITLE', 'NOSCRIPT', 'NOEMBED', 'NOFRAMES', 'IFRAME',
  'FRAME', 'FRAMESET', 'EMBED', 'VIDEO', 'AUDIO', 'CANVAS', 'INPUT', 'SELECT', 'TEXTAREA', 'KEYGEN', 'METER',
  'PROGRESS'];
// Elements whose text Chromium shows (an OBJECT's or APPLET's where there is
// nothing to embed, a BUTTON's), which the cleaner may drop, or keep where
// the parser it reads with ends them sooner.
const FALLBACK = ['OBJECT', 'APPLET', 'BUTTON'];

// An address the page keeps: not one that runs code, holds a document or
// reaches another machine through the page's own scheme.
function keptAddress(resolved) {
  try {
    const u = new URL(resolved);
    return ['http:', 'https:', 'mailto:'].includes(u.protocol) || (u.protocol === 'file:' && u.host === '');
  } catch (e) {
    return false;
  }
}

// The part of the document page that holds the text: after its heading
// "Document", up to the page's own line that follows the text.
function textBounds() {
  const start = Array.from(document.body.getElementsByTagName('h2')).find((h) => h.textContent.trim() === 'Document');
  let end = null;
  const w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let n = w.nextNode(); n; n = w.nextNode())
    if (n.data.includes('There are currently no related items with this document.')) end = n;
  const inOrder = start && end && (start.compareDocumentPosition(end) & Node.DOCUMENT_POSITION_FOLLOWING);
  return { start, end, problem: inOrder ? '' : 'the page does not hold its heading and its closing line in order' };
}

class Reading {
  constructor(bounds, dropped) {
    this.text = '';     // shown characters; ' ' a blank, '\n' a line's end, '\r' a line end in the source
    this.looks = [];    // per character of text: 'b', 'i', 's' flags
    this.colours = [];  // per character of text: its colour where set (not the body's, not a link's), else ''
    this.depths = [];   // per character of text: its element's depth below the body
    this.cells = [];
    this.items = [];
    this.links = [];
    this.images = [];
    this.problem = bounds.problem;
    this.bounds = bounds;
    this.dropped = new Set(dropped);
    this.active = !bounds.start;
    this.lastLink = '';
    this.bodyColour = getComputedStyle(document.body).color;
  }

  // Each character and separator also goes to the cell and the list item it
  // stands in, the innermost: a cell or item is listed by its own words.
  add(c, look, at, colour = '') {
    this.text += c;
    this.looks.push(look);
    this.colours.push(colour);
    this.depths.push(at.depth);
    if (at.cell >= 0) this.cells[at.cell] += c;
    if (at.item >= 0) this.items[at.item] += c;
  }

  separate(c, at) {
    if (this.active) this.add(c, '', at);
  }

  // A link is listed once for each run of what it shows.
  mark(link) {
    if (link && link !== this.lastLink) this.links.push(link);
    this.lastLink = link;
  }

  // The look of text in an element of the style: 'b', 'i', 's' flags, and
  // its colour where set (not the body's, not a link's).
  lookOf(style, at) {
    const look = (parseInt(style.fontWeight, 10) >= 600 ? 'b' : '') + (style.fontStyle !== 'normal' ? 'i' : '')
      + (at.struck ? 's' : '');
    return { look, colour: at.anchor || style.color === this.bodyColour ? '' : style.color };
  }

  readText(node, at) {
    if (!this.active || !node.parentElement || !node.parentElement.checkVisibility({ visibilityProperty: true }))
      return;
    const style = getComputedStyle(node.parentElement);
    const pre = /^(pre|pre-wrap|pre-line|break-spaces)$/.test(style.whiteSpace);
    const { look, colour } = this.lookOf(style, at);
    // By UTF-16 unit, as the comparison counts them.
    for (const c of node.data.replace(UNSHOWN, '').split('')) {
      if (c === '\n') {
        this.separate(pre ? '\n' : '\r', at);
      } else if (/\s/.test(c)) {
        this.separate(' ', at);
      } else {
        this.add(c, look, at, colour);
        this.mark(at.link);
      }
    }
  }

  // What an element gives the elements in it: `at` holds the depth, the
  // address of the link, whether in a link at all, whether struck through,
  // and the cell and list item.
  inner(node, style, at, counted) {
    const inner = { ...at, depth: at.depth + 1 };
    if (node.tagName === 'A' && node.hasAttribute('href')) {
      inner.anchor = true; // (its colour is the page's or the browser's)
      if (keptAddress(node.href)) {
        // A place in the page itself is named by its fragment: the two
        // readings are of two files.
        const here = location.href.split('#')[0];
        inner.link = node.href.startsWith(here + '#') ? node.href.slice(here.length) : node.href;
      }
    }
    if (counted && (node.tagName === 'TD' || node.tagName === 'TH')) inner.cell = this.cells.push('') - 1;
    if (counted && node.tagName === 'LI') inner.item = this.items.push('') - 1;
    inner.struck = at.struck || style.textDecorationLine.includes('line-through');
    return inner;
  }

  readElement(node, at) {
    if (node.namespaceURI !== XHTML || this.dropped.has(node.tagName)) return;
    const style = getComputedStyle(node);
    if (style.display === 'none') return;
    const counted = this.active && node.checkVisibility();
    if (node.tagName === 'BR') {
      if (counted) this.separate('\n', at);
      return;
    }
    if (node.tagName === 'IMG') {
      if (counted && node.checkVisibility({ visibilityProperty: true }) && keptAddress(node.src)) {
        this.images.push(node.src);
        this.mark(at.link);
      }
      return;
    }
    const inner = this.inner(node, style, at, counted);
    // An OPTION outside a select (a select is not read) shows its label as
    // a line of its own, in its own look, and nothing of what it holds.
    if (node.tagName === 'OPTION') {
      if (counted) this.readLabel(node, style, inner);
      return;
    }
    const block = !style.display.startsWith('inline') && style.display !== 'contents';
    if (block) this.separate('\n', inner);
    // A closed details shows its summary only (its other content is laid
    // out, and so looks visible, but is not shown).
    if (node.tagName === 'DETAILS' && !node.open) {
      const summary = Array.from(node.children).find((c) => c.tagName === 'SUMMARY');
      if (summary) this.walk(summary, inner);
    } else {
      for (let c = node.firstChild; c; c = c.nextSibling) this.walk(c, inner);
    }
    if (block) this.separate('\n', inner);
    if (node === this.bounds.start) this.active = true;
  }

  // An option's label: its attribute, or the text of all it holds but what
  // is not read (the text of a style, a drawing's own), blanks run together.
  readLabel(option, style, at) {
    let label = option.getAttribute('label') || '';
    if (!label) {
      const collect = (node) => {
        for (let c = node.firstChild; c; c = c.nextSibling) {
          if (c.nodeType === Node.TEXT_NODE) label += c.data;
          else if (c.nodeType === Node.ELEMENT_NODE && c.namespaceURI === XHTML && !this.dropped.has(c.tagName)) collect(c);
        }
      };
      collect(option);
    }
    const { look, colour } = this.lookOf(style, at);
    this.separate('\n', at);
    for (const c of label.replace(UNSHOWN, '').replace(/\s+/g, ' ').split('')) {
      if (c === ' ') {
        this.separate(' ', at);
      } else {
        this.add(c, look, at, colour);
        this.mark(at.link);
      }
    }
    this.separate('\n', at);
  }

  walk(node, at) {
    if (node === this.bounds.end) this.active = false;
    else if (node.nodeType === Node.TEXT_NODE) this.readText(node, at);
    else if (node.nodeType === Node.ELEMENT_NODE) this.readElement(node, at);
  }
}

// `where` is 'alone' (the whole body) or 'page'; `withFallback` reads the
// FALLBACK elements as Chromium shows them.
function readShown(where, withFallback) {
  const bounds = where === 'page' ? textBounds() : { start: null, end: null, problem: '' };
  const r = new Reading(bounds, withFallback ? DROPPED : [...DROPPED, ...FALLBACK]);
  if (!r.problem) r.walk(document.body, { depth: 0, link: '', anchor: false, struck: false, cell: -1, item: -1 });
  if (!r.problem && where === 'page' && r.active) r.problem = 'the page\'s closing line was not reached';
  const words = (t) => t.split(/\s+/).filter((w) => w).join(' ');
  return {
    text: r.text, looks: r.looks, colours: r.colours, depths: r.depths, cells: r.cells.map(words),
    items: r.items.map(words), links: r.links, images: r.images, problem: r.problem,
  };
}

// The reading as a script for page.evaluate: these functions and the call.
function readingScript(where, withFallback) {
  return `(() => {
    const XHTML = ${JSON.stringify(XHTML)};
    const UNSHOWN = ${UNSHOWN};
    const DROPPED = ${JSON.stringify(DROPPED)};
    const FALLBACK = ${JSON.stringify(FALLBACK)};
    ${keptAddress}
    ${textBounds}
    ${Reading}
    ${readShown}
    return readShown(${JSON.stringify(where)}, ${withFallback});
  })()`;
}

module.exports = { readingScript };
