// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The page test's worker script, which its controlled server sends when the
// page starts its worker with tevu.js: it puts a controlled clock and a
// controlled random source in the worker's performance.now and
// crypto.getRandomValues, then runs the page's own tevu.js in the worker.
//
// The clock is the test's: every reading asks the server (GET /clock), which
// answers with the next time the test gave it, in milliseconds, and holds
// the answer until the test gives one; an answer other than 200 is a clock
// that fails. The random source gives a fixed stream, counted from the start
// of each run, which page_standin checks (standin_battery.cpp computes the
// same bytes); it refuses what the browser's own refuses.

'use strict';

performance.now = () => {
    const request = new XMLHttpRequest();
    request.open('GET', '/clock', false);
    request.send();
    if (request.status !== 200) {
        throw new Error(`the controlled clock failed: HTTP ${request.status}`);
    }
    return Number(request.responseText);
};

let streamPosition = 0;
self.addEventListener('message', () => {
    streamPosition = 0;
});

const integerArrays = [Int8Array, Uint8Array, Uint8ClampedArray, Int16Array, Uint16Array, Int32Array,
                       Uint32Array, BigInt64Array, BigUint64Array];
crypto.getRandomValues = (array) => {
    if (!integerArrays.some((type) => array instanceof type)) {
        throw new TypeError('getRandomValues takes an integer typed array');
    }
    if (array.byteLength > 65536) {
        throw new DOMException(`${array.byteLength} bytes is more than 65536`, 'QuotaExceededError');
    }
    const bytes = new Uint8Array(array.buffer, array.byteOffset, array.byteLength);
    for (let index = 0; index < bytes.length; ++index, ++streamPosition) {
        bytes[index] = Math.imul(streamPosition, 2654435761) >>> 24;
    }
    return array;
};

importScripts('tevu.js?in-the-worker');
