// What Chromium shows of a rich text: run in the page (page.evaluate) over the
// text read on its own, or over the text's part of the published document
// page. What the cleaner drops by design is left out of both readings, so
// that the two compare whole: scripts, styles and head matter (not shown),
// embedded content and the drawing of SVG and MathML, controls, and what
// the browser itself does not show (hidden, display:none, a closed details).
'use strict';

// `where` is 'alone' (the whole body) or 'page' (the document page's text:
// after its heading "Document", up to the page's own line that follows it).
// `withFallback` reads the text of an OBJECT or APPLET (shown where there is
// nothing to embed) and a BUTTON as Chromium shows it: the cleaner may drop
// them, or keep their words where the parser it reads with ends them sooner.
function readShown([where, withFallback]) {
  const DROPPED = new Set(['SCRIPT', 'STYLE', 'TEMPLATE', 'HEAD', 'TITLE', 'NOSCRIPT', 'NOEMBED', 'NOFRAMES',
    'IFRAME', 'FRAME', 'FRAMESET', 'EMBED', 'VIDEO', 'AUDIO', 'CANVAS', 'INPUT', 'SELECT',
    'TEXTAREA', 'KEYGEN', 'METER', 'PROGRESS']);
  if (!withFallback) ['OBJECT', 'APPLET', 'BUTTON'].forEach((name) => DROPPED.add(name));
  const XHTML = 'http://www.w3.org/1999/xhtml';
  // A control character other than blanks shows nothing.
  const UNSHOWN = /[\u0000-\u0008\u000e-\u001f\u007f-\u009f]/g;

  // An address the page keeps: not one that runs code, holds a document or
  // reaches another machine through the page's own scheme.
  const kept = (resolved) => {
    try {
      const u = new URL(resolved);
      return ['http:', 'https:', 'mailto:'].includes(u.protocol) || (u.protocol === 'file:' && u.host === '');
    } catch (e) {
      return false;
    }
  };

  const out = {
    text: '',   // shown characters; ' ' a blank, '\n' a line's end, '\r' a line end in the source
    looks: [],  // per character of text: 'b', 'i', 's' flags
    colours: [], // per character of text: its colour where set (not the body's, not a link's), else ''
    depths: [], // per character of text: its element's depth below the body
    cells: [], items: [], links: [], images: [], problem: '',
  };
  let active = where === 'alone';
  let start = null;
  let end = null;
  if (where === 'page') {
    start = Array.from(document.body.getElementsByTagName('h2')).find((h) => h.textContent.trim() === 'Document');
    const w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let n = w.nextNode(); n; n = w.nextNode())
      if (n.data.includes('There are currently no related items with this document.')) end = n;
    if (!start || !end || !(start.compareDocumentPosition(end) & Node.DOCUMENT_POSITION_FOLLOWING)) {
      out.problem = 'the page does not hold its heading and its closing line in order: the text broke the page';
      return out;
    }
  }
  let lastLink = '';
  const mark = (link) => {
    if (link && link !== lastLink) out.links.push(link);
    lastLink = link;
  };
  // Each character and separator also goes to the cell and the list item it
  // stands in, the innermost: a cell or item is listed by its own words.
  const bodyColour = getComputedStyle(document.body).color;
  const add = (c, look, at, colour = '') => {
    out.text += c;
    out.looks.push(look);
    out.colours.push(colour);
    out.depths.push(at.depth);
    if (at.cell >= 0) out.cells[at.cell] += c;
    if (at.item >= 0) out.items[at.item] += c;
  };
  const separate = (c, at) => {
    if (active) add(c, '', at);
  };

  // `at`: the depth, the link's address, whether struck through, and the
  // cell and list item the node stands in.
  function walk(node, at) {
    if (node === end) {
      active = false;
      return;
    }
    if (node.nodeType === Node.TEXT_NODE) {
      if (!active || !node.parentElement) return;
      if (!node.parentElement.checkVisibility({ visibilityProperty: true })) return;
      const style = getComputedStyle(node.parentElement);
      const pre = /^(pre|pre-wrap|pre-line|break-spaces)$/.test(style.whiteSpace);
      const look = (parseInt(style.fontWeight, 10) >= 600 ? 'b' : '') + (style.fontStyle !== 'normal' ? 'i' : '')
        + (at.struck ? 's' : '');
      const colour = at.anchor || style.color === bodyColour ? '' : style.color;
      for (const c of node.data.replace(UNSHOWN, '')) {
        if (c === '\n') separate(pre ? '\n' : '\r', at);
        else if (/\s/.test(c)) separate(' ', at);
        else {
          add(c, look, at, colour);
          mark(at.link);
        }
      }
      return;
    }
    if (node.nodeType !== Node.ELEMENT_NODE) return;
    if (node.namespaceURI !== XHTML || DROPPED.has(node.tagName)) return;
    const style = getComputedStyle(node);
    if (style.display === 'none') return;
    const block = !style.display.startsWith('inline') && style.display !== 'contents';
    const counted = active && node.checkVisibility();
    if (node.tagName === 'BR') {
      if (counted) separate('\n', at);
      return;
    }
    if (node.tagName === 'IMG') {
      if (counted && node.checkVisibility({ visibilityProperty: true }) && kept(node.src)) {
        out.images.push(node.src);
        mark(at.link);
      }
      return;
    }
    const inner = { ...at, depth: at.depth + 1 };
    // A link's colour is the page's or the browser's.
    if (node.tagName === 'A' && node.hasAttribute('href')) inner.anchor = true;
    if (node.tagName === 'A' && node.hasAttribute('href') && kept(node.href)) {
      // A place in the page itself is named by its fragment: the two
      // readings are of two files.
      const here = location.href.split('#')[0];
      inner.link = node.href.startsWith(here + '#') ? node.href.slice(here.length) : node.href;
    }
    if (counted && (node.tagName === 'TD' || node.tagName === 'TH')) inner.cell = out.cells.push('') - 1;
    if (counted && node.tagName === 'LI') inner.item = out.items.push('') - 1;
    inner.struck = at.struck || style.textDecorationLine.includes('line-through');
    if (block) separate('\n', inner);
    // A closed details shows its summary only (its other content is laid
    // out, and so looks visible, but is not shown).
    const summary = node.tagName === 'DETAILS' && !node.open
      ? Array.from(node.children).find((c) => c.tagName === 'SUMMARY') || null : undefined;
    if (summary !== undefined) {
      if (summary) walk(summary, inner);
    } else {
      for (let c = node.firstChild; c; c = c.nextSibling) walk(c, inner);
    }
    if (block) separate('\n', inner);
    if (node === start) active = true;
  }
  walk(document.body, { depth: 0, link: '', anchor: false, struck: false, cell: -1, item: -1 });
  const words = (t) => t.split(/\s+/).filter((w) => w).join(' ');
  out.cells = out.cells.map(words);
  out.items = out.items.map(words);
  if (where === 'page' && active) out.problem = 'the page\'s closing line was not reached';
  return out;
}

module.exports = { readShown };
