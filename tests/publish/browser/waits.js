// How long the browser tests wait for what they need (the publisher's end,
// Chromium's start, a page, a frame, an address). A wait ends as soon as what
// it waits for comes, so the bound costs nothing and holds at any load of the
// machine: it is reached only when that hangs. Below CTest's limit of a test.
'use strict';

const HANG_MS = 4 * 60 * 1000;

// Polls `holds` (which may be async) until it is true; fails naming `what`
// when that takes as long as a hang.
async function until(page, holds, what) {
  const end = Date.now() + HANG_MS;
  while (!(await holds())) {
    if (Date.now() > end) throw new Error(`waited in vain for ${what}`);
    await page.waitForTimeout(50);
  }
}

module.exports = { HANG_MS, until };
