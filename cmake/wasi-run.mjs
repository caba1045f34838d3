// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// Runs a WebAssembly program for WASI (preview 1) under node's own WASI, as
// qemu-user runs the programs of the other cross targets:
//   node --no-warnings wasi-run.mjs [--memory-limit=BYTES] PROGRAM.wasm [ARGUMENT...]
// The program gets the arguments, node's environment and the whole file
// system (preopened as /), writes straight to node's standard output and
// error, and its exit status becomes node's. A trap (abort() is one) ends it
// with 134, the status of a process that aborted. --memory-limit caps the
// program's linear memory (in whole 64 KiB pages, rounded down), so that an
// allocation beyond it fails as on a machine with that little memory.
// --no-warnings keeps node's notice that its WASI is experimental off
// standard error. node 18 (Debian 12's) and node 20 both run it.

import { readFile } from 'node:fs/promises';
import { basename } from 'node:path';
import { WASI } from 'node:wasi';

const pageBytes = 65536;

function fail(message, status) {
    process.stderr.write(`wasi-run: ${message}\n`);
    process.exit(status);
}

// An unsigned LEB128 number at `offset`: its value and the offset after it.
function readUnsigned(bytes, offset) {
    let value = 0;
    let scale = 1;
    let byte = 0;
    do {
        if (offset >= bytes.length) {
            throw new Error('the module ends inside a number');
        }
        byte = bytes[offset++];
        value += (byte & 0x7f) * scale;
        scale *= 128;
    } while (byte & 0x80);
    return [value, offset];
}

function unsigned(value) {
    const out = [];
    do {
        let byte = value % 128;
        value = Math.floor(value / 128);
        if (value > 0) {
            byte |= 0x80;
        }
        out.push(byte);
    } while (value > 0);
    return out;
}

// The module with its one memory given a maximum of `pages`: the memory
// section (id 5) holds a count, then for each memory a flags byte (bit 0: a
// maximum follows), the initial size and the maximum, in pages.
function withMemoryLimit(bytes, pages) {
    let offset = 8;  // the magic number and the version
    while (offset < bytes.length) {
        const id = bytes[offset];
        const [size, start] = readUnsigned(bytes, offset + 1);
        const end = start + size;
        if (id === 5) {
            const [count, flagsAt] = readUnsigned(bytes, start);
            const flags = bytes[flagsAt];
            if (count !== 1 || flags > 1) {
                throw new Error('the module has no single 32-bit memory to limit');
            }
            const [initial, maximumAt] = readUnsigned(bytes, flagsAt + 1);
            const maximum = flags === 1 ? Math.min(readUnsigned(bytes, maximumAt)[0], pages) : pages;
            if (maximum < initial) {
                throw new Error(`the memory limit (${pages} pages) is below the module's initial memory (${initial} pages)`);
            }
            const section = [1, 1, ...unsigned(initial), ...unsigned(maximum)];
            return Buffer.concat([bytes.subarray(0, offset), Buffer.from([5, ...unsigned(section.length), ...section]),
                                  bytes.subarray(end)]);
        }
        offset = end;
    }
    throw new Error('the module defines no memory of its own');
}

const words = process.argv.slice(2);
let memoryLimit = null;
while (words.length > 0 && words[0].startsWith('--')) {
    const word = words.shift();
    const limit = /^--memory-limit=([0-9]+)$/.exec(word);
    if (!limit) {
        fail(`unknown option ${word}`, 2);
    }
    memoryLimit = Math.floor(Number(limit[1]) / pageBytes);
}
if (words.length === 0) {
    fail('usage: node --no-warnings wasi-run.mjs [--memory-limit=BYTES] PROGRAM.wasm [ARGUMENT...]', 2);
}
const [program, ...programArguments] = words;

let instance;
let wasi;
try {
    let bytes = await readFile(program);
    if (memoryLimit !== null) {
        bytes = withMemoryLimit(bytes, memoryLimit);
    }
    const module = await WebAssembly.compile(bytes);
    wasi = new WASI({
        version: 'preview1',
        args: [basename(program), ...programArguments],
        env: process.env,
        preopens: { '/': '/' },
        returnOnExit: true,
    });
    instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi.wasiImport });
} catch (error) {
    fail(`${program}: ${error.message}`, 126);
}

try {
    process.exitCode = wasi.start(instance) ?? 0;
} catch (error) {
    if (!(error instanceof WebAssembly.RuntimeError)) {
        throw error;
    }
    fail(`${program}: ${error.message}`, 134);
}
