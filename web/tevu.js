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

// A figure in microseconds with its digits in groups of three, thin spaces
// between them: 4567890 reads 4 567 890.
function groupedDigits(figure) {
    return figure.replace(/\B(?=([0-9]{3})+$)/g, '\u2009');
}

// The figure in seconds, two decimals: 4567890 reads 4.57 s.
function inSeconds(figure) {
    return `${(Number(figure) / 1e6).toFixed(2)} s`;
}

// The median of figures (decimal strings), as tevu-rate takes it: the middle
// one, or of an even number halfway between the middle two, rounded down.
function medianOf(figures) {
    const sorted = figures.map(BigInt).sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
    const lower = sorted[Math.floor((sorted.length - 1) / 2)];
    const upper = sorted[Math.floor(sorted.length / 2)];
    return String(lower + (upper - lower) / 2n);
}

// The folder of a page opened as a file, as the system names it.
function folderOf(location) {
    const path = decodeURIComponent(location.pathname.replace(/[^/]*$/, ''));
    return /^\/[A-Za-z]:\//.test(path) ? path.slice(1).replaceAll('/', '\\') : path;
}

function runPage() {
    const element = (id) => document.getElementById(id);
    const version = document.querySelector('meta[name="tevu-version"]').content;
    const runButton = element('run');
    const runs = [];
    let worker = null;
    let current = null;  // the run in progress: { out, err, ticker }

    // The status is a live region: what it says is announced, so it says
    // three things only, the start, the end and the page's readiness. A
    // failure is announced by the failure's own alert, and the running clock
    // stands outside both.
    const setState = (text) => {
        element('state').textContent = text;
    };

    const showFailure = (text) => {
        element('cause').textContent = text;
        element('failure').hidden = false;
    };

    // While a run runs, and after a failure, nothing but the list of runs
    // shows an earlier figure: the result is hidden and its copy line
    // emptied, so that no old result can be copied as a new one.
    const hideResult = () => {
        element('result').hidden = true;
        element('line').value = '';
        element('copied').textContent = '';
    };

    // The button stays focusable while a run runs (aria-disabled, not
    // disabled): a keyboard user's focus stays on it, and Enter runs again.
    const finish = () => {
        if (current !== null) {
            clearInterval(current.ticker);
        }
        current = null;
        element('clock').hidden = true;
        runButton.removeAttribute('aria-disabled');
    };

    // A run that ends otherwise than with tevu's two lines and status 0
    // shows the failure alone, whatever it printed (the result is hidden
    // from the run's start).
    const stop = (text) => {
        finish();
        element('lines').hidden = true;
        setState('');
        showFailure(text);
    };

    // A failure of the worker itself, or of the module in it, ends the run;
    // the next press starts a fresh worker.
    const fail = (text) => {
        if (worker !== null) {
            worker.terminate();
            worker = null;
        }
        stop(text);
    };

    const report = (out) => /^tevu estimating\.\.\.\ntime consumption: ([0-9]+)\n$/.exec(out);

    const listRun = (figure, date) => {
        runs.push(figure);
        // The date may break after its T on a narrow screen.
        const cells = [[String(runs.length)], [figure],
                       [date.slice(0, 11), document.createElement('wbr'), date.slice(11)]];
        const row = document.createElement('tr');
        for (const content of cells) {
            const cell = document.createElement('td');
            cell.append(...content);
            row.append(cell);
        }
        row.children[1].className = 'number';
        element('runs').append(row);
        element('history').hidden = false;
        if (runs.length >= 3) {
            element('median-of').textContent = `Median of ${runs.length}`;
            element('median').textContent = medianOf(runs);
            element('summary').hidden = false;
        }
    };

    const showResult = (figure) => {
        const date = new Date().toISOString().replace(/\.[0-9]+Z$/, 'Z');
        const cores = navigator.hardwareConcurrency ?? 'not told';
        element('figure').textContent = groupedDigits(figure);
        element('seconds').textContent = inSeconds(figure);
        element('agent').textContent = navigator.userAgent;
        element('cores').textContent = String(cores);
        element('date').textContent = date;
        element('line').value = `tevu ${version} (WebAssembly, in a browser): time consumption: ${figure}`
            + ` | ${navigator.userAgent} | ${cores} logical processors | ${date}`;
        element('result').hidden = false;
        listRun(figure, date);
    };

    const ended = (status) => {
        const { out, err } = current;
        const reported = report(out);
        if (status === 0 && reported !== null && err === '') {
            finish();
            setState(`Done: run ${runs.length + 1} took ${reported[1]} µs, ${inSeconds(reported[1])}.`);
            showResult(reported[1]);
            return;
        }
        if (status !== 0) {
            const after = reported !== null ? ' after printing its report, whose figure does not count' : '';
            stop(`tevu ended with status ${status}${after}, `
                + (err !== '' ? `saying: ${err.trim()}` : 'with no message.'));
        } else {
            stop('tevu ended with status 0 but wrote something else than its two lines: '
                + JSON.stringify(out + err));
        }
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
            ended(data.status);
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
        // A worker that cannot start (a script the server does not send)
        // says so here.
        worker.onerror = (event) => {
            event.preventDefault();
            fail('The Web Worker that runs tevu could not start or stopped'
                + (event.message ? `: ${event.message}` : '')
                + '. The page works when its three files are served by a web server'
                + ' (for a local look: python3 -m http.server in their folder).');
        };
    };

    runButton.addEventListener('click', () => {
        if (current !== null || runButton.disabled) {
            return;
        }
        element('failure').hidden = true;
        hideResult();
        try {
            if (worker === null) {
                startWorker();
            }
        } catch (error) {
            fail(`The Web Worker that runs tevu could not be created: ${error.name}: ${error.message}.`);
            return;
        }
        const started = performance.now();
        const clock = element('clock');
        current = {
            out: '',
            err: '',
            ticker: setInterval(() => {
                clock.textContent = `${((performance.now() - started) / 1000).toFixed(1)} s`;
            }, 100),
        };
        runButton.setAttribute('aria-disabled', 'true');
        element('lines').textContent = '';
        element('lines').hidden = false;
        clock.textContent = '0.0 s';
        clock.hidden = false;
        setState('Running the battery.');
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

    // A page opened as a file (from a file manager, after unpacking) can
    // start no worker: the browser gives it no origin. It says how to serve
    // its folder, and its button stays disabled.
    if (location.protocol === 'file:') {
        runButton.disabled = true;
        setState('Not served: tevu runs only from a web server.');
        element('folder').textContent = folderOf(location);
        element('serve').hidden = false;
        return;
    }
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
