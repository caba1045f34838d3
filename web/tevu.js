// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// The tevu page's one script, loaded twice: by index.html, where it runs
// the page, and by the Web Worker that the page starts with it, where it
// runs tevu.wasm. The worker gives tevu the few WASI (preview 1) calls it
// makes, written out below, and posts back what tevu writes and how it
// ended; the page shows that, and stays free to answer while the battery
// runs.

'use strict';

// ---------------------------------------------------------------------------
// The worker.

// proc_exit unwinds the program with this, carrying its exit status.
class ProgramExit {
    constructor(status) {
        this.status = status;
    }
}

// WASI's error numbers that the calls below return.
const wasiSuccess = 0;
const wasiBadDescriptor = 8;
const wasiInvalid = 28;
const wasiNoSeek = 70;

// The calls tevu.wasm imports from wasi_snapshot_preview1, for a program
// whose only files are standard output and error: what it writes reaches the
// page as text, write by write (the C library writes the banner at once, as
// the battery starts, and the report at the end). `memory` gives the
// program's memory, which grows while it runs.
function wasiCalls(memory, post) {
    const view = () => new DataView(memory().buffer);
    const decoders = { 1: new TextDecoder(), 2: new TextDecoder() };
    return {
        fd_write(descriptor, vectors, count, writtenAt) {
            if (descriptor !== 1 && descriptor !== 2) {
                return wasiBadDescriptor;
            }
            const data = view();
            let text = '';
            let written = 0;
            for (let k = 0; k < count; ++k) {
                const start = data.getUint32(vectors + 8 * k, true);
                const length = data.getUint32(vectors + 8 * k + 4, true);
                text += decoders[descriptor].decode(new Uint8Array(memory().buffer, start, length),
                                                    { stream: true });
                written += length;
            }
            data.setUint32(writtenAt, written, true);
            post({ kind: 'output', stream: descriptor === 1 ? 'out' : 'err', text });
            return wasiSuccess;
        },
        // Standard output and error are character devices that cannot seek
        // (the C library asks whether they are terminals).
        fd_fdstat_get(descriptor, statAt) {
            if (descriptor > 2) {
                return wasiBadDescriptor;
            }
            const data = view();
            for (let k = 0; k < 24; ++k) {
                data.setUint8(statAt + k, 0);
            }
            data.setUint8(statAt, 2);  // the file type: a character device
            data.setBigUint64(statAt + 8, descriptor === 0 ? 2n : 64n, true);  // fd_read or fd_write
            return wasiSuccess;
        },
        fd_seek() {
            return wasiNoSeek;
        },
        fd_close(descriptor) {
            return descriptor <= 2 ? wasiSuccess : wasiBadDescriptor;
        },
        // tevu reads the monotonic clock (1) alone: the worker's
        // performance.now(), in nanoseconds. Any other clock is refused.
        clock_time_get(clock, precision, timeAt) {
            if (clock !== 1) {
                return wasiInvalid;
            }
            view().setBigUint64(timeAt, BigInt(Math.round(performance.now() * 1e6)), true);
            return wasiSuccess;
        },
        // getRandomValues fills at most 65536 bytes a call.
        random_get(bufferAt, length) {
            for (let done = 0; done < length; done += 65536) {
                crypto.getRandomValues(new Uint8Array(memory().buffer, bufferAt + done,
                                                      Math.min(65536, length - done)));
            }
            return wasiSuccess;
        },
        proc_exit(status) {
            throw new ProgramExit(status);
        },
    };
}

// A fresh instance of the compiled module for each run: a WASI command runs
// once per instance.
async function instantiateProgram(module, post) {
    let instance = null;
    const memory = () => instance.exports.memory;
    instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasiCalls(memory, post) });
    return instance;
}

// Runs the program to its end; its exit status.
function runProgram(instance) {
    try {
        instance.exports._start();
        return 0;
    } catch (error) {
        if (error instanceof ProgramExit) {
            return error.status;
        }
        throw error;
    }
}

async function compileProgram() {
    const response = await fetch('tevu.wasm');
    if (!response.ok) {
        throw new Error(`tevu.wasm could not be fetched: HTTP ${response.status} ${response.statusText}`);
    }
    return WebAssembly.compile(await response.arrayBuffer());
}

// The stages of a run, as a failure names them: fetching and compiling the
// module (once, for every run), making its instance (its memory among
// others), and running it.
function runWorker() {
    let compiled = null;
    self.onmessage = async (event) => {
        if (event.data !== 'run') {
            return;
        }
        const post = (message) => self.postMessage(message);
        let stage = 'load';
        try {
            compiled ??= compileProgram();
            const module = await compiled;
            stage = 'start';
            const instance = await instantiateProgram(module, post);
            stage = 'run';
            post({ kind: 'exit', status: runProgram(instance) });
        } catch (error) {
            if (stage === 'load') {
                compiled = null;
            }
            post({ kind: 'failure', stage, name: error.name, message: error.message });
        }
    };
}

// ---------------------------------------------------------------------------
// The page.

function runPage() {
    const element = (id) => document.getElementById(id);
    const version = document.querySelector('meta[name="tevu-version"]').content;
    const runButton = element('run');
    const runs = [];
    let worker = null;
    let current = null;  // the run in progress: { out, err, started, ticker }

    const setState = (text) => {
        element('state').textContent = text;
    };

    const showFailure = (text) => {
        element('cause').textContent = text;
        element('failure').hidden = false;
    };

    const finish = () => {
        if (current !== null) {
            clearInterval(current.ticker);
        }
        current = null;
        document.body.classList.remove('running');
        document.body.removeAttribute('aria-busy');
        runButton.disabled = false;
    };

    // A failure of the worker itself, or of the module in it, ends the run;
    // the next press starts a fresh worker.
    const fail = (text) => {
        finish();
        if (worker !== null) {
            worker.terminate();
            worker = null;
        }
        setState('Stopped.');
        showFailure(text);
    };

    const report = (out) => /^tevu estimating\.\.\.\ntime consumption: ([0-9]+)\n$/.exec(out);

    const showResult = (out, figure) => {
        const finished = new Date();
        const date = finished.toISOString().replace(/\.[0-9]+Z$/, 'Z');
        const cores = navigator.hardwareConcurrency ?? 'not told';
        runs.push({ figure, date });
        element('lines').textContent = out;
        element('figure').textContent = figure;
        element('agent').textContent = navigator.userAgent;
        element('cores').textContent = String(cores);
        element('date').textContent = date;
        element('line').value = `tevu ${version} (WebAssembly, in a browser): time consumption: ${figure}`
            + ` | ${navigator.userAgent} | ${cores} logical processors | ${date}`;
        element('copied').textContent = '';
        element('result').hidden = false;

        const row = document.createElement('tr');
        for (const [text, number] of [[String(runs.length), false], [figure, true], [date, false]]) {
            const cell = document.createElement('td');
            cell.textContent = text;
            if (number) {
                cell.className = 'number';
            }
            row.append(cell);
        }
        element('runs').append(row);
        element('history').hidden = false;
    };

    const received = ({ data }) => {
        if (current === null) {
            return;
        }
        if (data.kind === 'output') {
            current[data.stream] += data.text;
            if (data.stream === 'out') {
                element('lines').textContent = current.out;
            }
        } else if (data.kind === 'exit') {
            const { out, err } = current;
            const reported = report(out);
            finish();
            if (data.status === 0 && reported !== null && err === '') {
                setState(`Done: run ${runs.length + 1} took ${reported[1]} µs.`);
                showResult(out, reported[1]);
                return;
            }
            setState('Stopped.');
            if (data.status !== 0) {
                showFailure(`tevu ended with status ${data.status}, `
                    + (err !== '' ? `saying: ${err.trim()}` : 'with no message.'));
            } else {
                showFailure(`tevu ended with status 0 but wrote something else than its two lines: `
                    + JSON.stringify(out + err));
            }
        } else if (data.kind === 'failure') {
            const what = {
                load: 'tevu.wasm could not be loaded or compiled',
                start: 'tevu could not be started (the browser refused its memory or its imports)',
                run: 'tevu stopped in the middle of its run',
            }[data.stage];
            const said = current.err !== '' ? ` It wrote: ${current.err.trim()}` : '';
            fail(`${what}: ${data.name}: ${data.message}.${said}`);
        }
    };

    const startWorker = () => {
        worker = new Worker('tevu.js');
        worker.onmessage = received;
        worker.onmessageerror = () => fail('A message from the worker could not be read.');
        // A worker that cannot start (a page opened from a file rather than a
        // web server, a script the server does not send) says so here.
        worker.onerror = (event) => {
            event.preventDefault();
            fail('The Web Worker that runs tevu could not start or stopped'
                + (event.message ? `: ${event.message}` : '')
                + '. The page works when its three files are served by a web server'
                + ' (for a local look: python3 -m http.server in their folder).');
        };
    };

    runButton.addEventListener('click', () => {
        if (current !== null) {
            return;
        }
        element('failure').hidden = true;
        try {
            if (worker === null) {
                startWorker();
            }
        } catch (error) {
            fail(`The Web Worker that runs tevu could not be created: ${error.name}: ${error.message}.`);
            return;
        }
        const started = performance.now();
        current = {
            out: '',
            err: '',
            ticker: setInterval(() => {
                setState(`Running the battery: ${((performance.now() - started) / 1000).toFixed(1)} s`);
            }, 100),
        };
        runButton.disabled = true;
        document.body.classList.add('running');
        document.body.setAttribute('aria-busy', 'true');
        element('lines').textContent = '';
        setState('Running the battery: 0.0 s');
        worker.postMessage('run');
    });

    element('copy').addEventListener('click', async () => {
        const line = element('line');
        try {
            await navigator.clipboard.writeText(line.value);
            element('copied').textContent = 'Copied.';
        } catch {
            // No clipboard for this page (an address other than https or
            // localhost): the line is selected for the user to copy.
            line.focus();
            line.select();
            element('copied').textContent = 'Selected: copy it with Ctrl+C (⌘C on a Mac).';
        }
    });

    if (typeof WebAssembly !== 'object' || typeof Worker !== 'function') {
        runButton.disabled = true;
        setState('Not available.');
        showFailure('This browser runs no WebAssembly in a Web Worker, which the page needs.');
        return;
    }
    setState('Ready: one run takes a few seconds.');
}

if (typeof window === 'undefined') {
    runWorker();
} else {
    runPage();
}
