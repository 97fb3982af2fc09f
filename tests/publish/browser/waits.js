// How long the browser tests wait for what they need (the publisher's end,
// Chromium's start, a page, a frame, an address, the images of a page). A
// wait ends on the event it waits for, so the bound costs nothing and holds
// at any load of the machine: it is reached only when that hangs, and then
// fails the test. Below CTest's limit of a test.
'use strict';

const HANG_MS = 4 * 60 * 1000;

module.exports = { HANG_MS };
