#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

"""The web page in a real browser: Chromium, headless, driven by Selenium
through chromedriver, as a user clicks it.

    page_test.py PAGE_FOLDER SCREENSHOT STANDIN FAILING_STANDIN

PAGE_FOLDER holds index.html, tevu.js and tevu.wasm as the build leaves them
(<build>/page). A local server sends them with the page's own
Content-Security-Policy as a header too, so that the worker is held to it as
well as the page. There the real tevu.wasm runs once: what the page shows,
that it answered a click while the battery ran, that the console has no
error and the policy blocked nothing, that the browser asked for the three
files and nothing else. SCREENSHOT is that page after its run.

The runs that test the page rather than the battery take STANDIN in place of
tevu.wasm (tevu's own main, clock and output with no kernel run,
standin_battery.cpp) on a controlled server: its worker's clock and random
source are the test's (controlled_worker.js) and so is the page's date, so
that each figure and date the page shows can be checked for its value. They
check that no earlier figure shows outside the list of runs while a run runs
and after a failure, that a keyboard user's focus stays on Run, how many
announcements a run makes, the median from three runs, the figure's form at
320 pixels, and the random bytes the module gets. FAILING_STANDIN prints
tevu's two lines and then fails. The page opened from a file, the policy's
strictness, the controls' contrast in light and dark mode, a missing
tevu.wasm, a refused memory and a worker that cannot start are checked too.

Chromium and chromedriver are found on PATH (chromium, chromedriver) or
named by TEVU_CHROMIUM and TEVU_CHROMEDRIVER. Where either or Selenium is
missing the test is skipped: it prints the reason and exits with 77.
"""

import base64
import datetime
import functools
import hashlib
import http.server
import os
import pathlib
import re
import shutil
import sys
import tempfile
import threading
import time

SKIPPED = 77
PAGE_FILES = {"/", "/index.html", "/tevu.js", "/tevu.wasm"}
HERE = os.path.dirname(os.path.abspath(__file__))
THIN_SPACE = "\u2009"


def skip(reason):
    print(f"SKIPPED: {reason}")
    sys.exit(SKIPPED)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    skip("Selenium for Python is not installed (Debian: python3-selenium)")


class Failures:
    def __init__(self):
        self.found = []

    def check(self, condition, what):
        if not condition:
            self.found.append(what)
            print(f"FAILED: {what}")
        return condition


def policy_of(index_html):
    """The page's Content-Security-Policy, from its meta element, after
    checking that the style hash it names is the style sheet's; and that
    hash."""
    policy = re.search(r'http-equiv="Content-Security-Policy" content="([^"]+)"', index_html)
    style = re.search(r"<style>(.*?)</style>", index_html, re.S)
    if policy is None or style is None:
        sys.exit("page_test.py: index.html has no Content-Security-Policy or no style sheet")
    digest = base64.b64encode(hashlib.sha256(style.group(1).encode()).digest()).decode()
    if f"'sha256-{digest}'" not in policy.group(1):
        sys.exit(f"page_test.py: the policy does not name the style sheet's hash 'sha256-{digest}'"
                 " (web/index.html: put it in style-src)")
    return policy.group(1), f"'sha256-{digest}'"


def check_policy_is_strict(policy, style_hash, failures):
    """Every directive allows no more than the page's three files need: its
    own scripts and worker, a fetch of its own tevu.wasm compiled as
    WebAssembly, its one style sheet by hash; nothing inline, no eval, no
    other origin or scheme, and everything else refused by default."""
    allowed = {
        "default-src": {"'none'"},
        "script-src": {"'self'", "'wasm-unsafe-eval'"},
        "worker-src": {"'self'"},
        "connect-src": {"'self'"},
        "style-src": {style_hash},
        "img-src": {"'none'"},
        "base-uri": {"'none'"},
        "form-action": {"'none'"},
    }
    directives = {}
    for directive in filter(None, (part.strip() for part in policy.split(";"))):
        name, *sources = directive.split()
        failures.check(name not in directives, f"the policy names {name} twice")
        directives[name] = set(sources)
    failures.check(directives.get("default-src") == {"'none'"},
                   f"the policy's default-src is {directives.get('default-src')}, not 'none'")
    for name, sources in directives.items():
        wider = sources - allowed.get(name, {"'none'"})
        failures.check(not wider, f"the policy's {name} allows {sorted(wider)}")


# What the page's policy refuses, each tried on the page (the directive the
# browser names, and the script that tries it).
POLICY_PROBES = [
    ("script-src-elem", "const s = document.createElement('script'); s.textContent = 'window.tevuRan = 1;';"
                        " document.head.append(s);"),
    ("style-src-elem", "const s = document.createElement('style'); s.textContent = 'p { color: red; }';"
                       " document.head.append(s);"),
    ("style-src-attr", "document.body.setAttribute('style', 'outline: 1px solid red');"),
    ("img-src", "const i = new Image(); i.src = 'data:image/gif;base64,R0lGODlhAQABAAAAACw=';"
                " document.body.append(i);"),
    ("connect-src", "fetch('http://127.0.0.1:9/elsewhere').catch(() => {});"),
]


def check_policy_refuses(driver, failures, what):
    """Tries each probe and checks that the policy refused it."""
    driver.execute_script("window.tevuViolations = [];")
    for _, probe in POLICY_PROBES:
        driver.execute_script(probe)
    expected = {directive for directive, _ in POLICY_PROBES}
    try:
        WebDriverWait(driver, 10).until(lambda d: expected <= set(
            entry.split()[0] for entry in d.execute_script("return window.tevuViolations")))
    except Exception:
        pass
    refused = {entry.split()[0] for entry in driver.execute_script("return window.tevuViolations")}
    failures.check(expected <= refused, f"{what}: the policy let through {sorted(expected - refused)}")
    failures.check(driver.execute_script("return window.tevuRan === undefined"),
                   f"{what}: an inline script ran")
    driver.get_log("browser")


class ControlledClock:
    """The worker's clock in a controlled run: each reading takes the next
    time the test gave (milliseconds, or None for a clock that fails) and
    waits for one while there is none."""

    def __init__(self):
        self.readings = []
        self.condition = threading.Condition()

    def give(self, *readings):
        with self.condition:
            self.readings.extend(readings)
            self.condition.notify_all()

    def take(self):
        with self.condition:
            if not self.condition.wait_for(lambda: self.readings, timeout=60):
                return None
            return self.readings.pop(0)


class PageServer:
    """Serves one folder on 127.0.0.1, with the policy as a header, and
    records every path asked for. With `refuse_worker`, a request for a
    worker's script (Sec-Fetch-Dest: worker) gets a 404, as from a server
    that does not send the script to the worker. With `module`, the server
    is a controlled one: it sends that file as tevu.wasm, controlled_worker.js
    as the worker's script, and the readings of its `clock` at /clock."""

    def __init__(self, folder, policy, refuse_worker=False, module=None):
        self.requested = []
        self.clock = ControlledClock()
        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                              ".wasm": "application/wasm", ".js": "text/javascript"}

            def end_headers(self):
                self.send_header("Content-Security-Policy", policy)
                self.send_header("Cache-Control", "no-store")
                super().end_headers()

            def send_file(self, path, kind):
                with open(path, "rb") as sent:
                    content = sent.read()
                self.send_response(200)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(content)))
                self.end_headers()
                self.wfile.write(content)

            def do_GET(self):
                server.requested.append(self.path)
                worker = self.headers.get("Sec-Fetch-Dest") == "worker"
                if refuse_worker and worker:
                    self.send_error(404)
                elif module is not None and self.path == "/clock":
                    reading = server.clock.take()
                    if reading is None:
                        self.send_error(500)
                        return
                    text = f"{reading:.6f}".encode()
                    self.send_response(200)
                    self.send_header("Content-Type", "text/plain")
                    self.send_header("Content-Length", str(len(text)))
                    self.end_headers()
                    self.wfile.write(text)
                elif module is not None and self.path == "/tevu.js" and worker:
                    self.send_file(os.path.join(HERE, "controlled_worker.js"), "text/javascript")
                elif module is not None and self.path == "/tevu.wasm":
                    self.send_file(module, "application/wasm")
                else:
                    super().do_GET()

            def log_message(self, *arguments):
                pass

        self.httpd = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Handler, directory=folder))
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.clock.give(*[None] * 4)
        self.httpd.shutdown()
        self.httpd.server_close()


def start_browser(profile):
    chromium = os.environ.get("TEVU_CHROMIUM") or shutil.which("chromium")
    chromedriver = os.environ.get("TEVU_CHROMEDRIVER") or shutil.which("chromedriver")
    if not chromium:
        skip("no Chromium: none on PATH and TEVU_CHROMIUM unset (Debian: chromium)")
    if not chromedriver:
        skip("no chromedriver: none on PATH and TEVU_CHROMEDRIVER unset (Debian: chromium-driver)")
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    # Headless, in a fresh profile, and with none of the browser's own
    # connections (updates, sync, safe browsing): the only traffic is the
    # page's. Chromium's sandbox refuses to start as root, and only there is
    # it turned off.
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 f"--user-data-dir={profile}", "--window-size=900,1400"):
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service(executable_path=chromedriver, log_path=os.devnull),
                            options=options)


# Before the page's first script: records every policy violation the page
# sees; records what a screen reader would announce, one entry for each live
# region whose text or visibility changed at once, while it shows text; and
# gives the page a controlled date whenever tevuDate is set.
WATCH_PAGE = """
window.tevuViolations = [];
document.addEventListener('securitypolicyviolation', (event) => {
    window.tevuViolations.push(event.effectiveDirective + ' ' + event.blockedURI);
});
window.tevuAnnounced = [];
const tevuLive = '[aria-live]:not([aria-live="off"]), [role="status"], [role="alert"], [role="log"],'
    + ' [role="marquee"], [role="timer"]';
new MutationObserver((records) => {
    const regions = new Set();
    for (const record of records) {
        const node = record.target.nodeType === Node.ELEMENT_NODE ? record.target : record.target.parentElement;
        const region = node === null ? null : node.closest(tevuLive);
        if (region !== null) {
            regions.add(region);
        }
    }
    for (const region of regions) {
        const text = region.textContent.trim().replace(/\\s+/g, ' ');
        if (text !== '' && region.closest('[hidden]') === null) {
            window.tevuAnnounced.push(region.id + ': ' + text);
        }
    }
}).observe(document, { subtree: true, childList: true, characterData: true, attributes: true,
                       attributeFilter: ['hidden'] });
window.tevuDate = null;
const TevuRealDate = Date;
window.Date = class extends TevuRealDate {
    constructor(...given) {
        if (given.length === 0 && window.tevuDate !== null) {
            super(window.tevuDate);
        } else {
            super(...given);
        }
    }
    static now() {
        return window.tevuDate ?? TevuRealDate.now();
    }
};
"""


def text_of(driver, element_id):
    return driver.find_element(By.ID, element_id).get_attribute("textContent")


def shown(driver, element_id):
    return driver.execute_script("return document.getElementById(arguments[0]).closest('[hidden]') === null",
                                 element_id)


def running(driver):
    return driver.find_element(By.ID, "run").get_attribute("aria-disabled") == "true"


def wait_for_ready(driver, url):
    driver.get(url)
    WebDriverWait(driver, 30).until(lambda d: text_of(d, "state").startswith("Ready"))


def wait_for_banner(driver):
    """Waits for tevu's banner on its own while the run runs: the C library
    writes it at once, before the battery."""
    try:
        WebDriverWait(driver, 30).until(lambda d: text_of(d, "lines") == "tevu estimating...\n")
        return running(driver)
    except Exception:
        return False


def grouped(figure):
    return re.sub(r"\B(?=([0-9]{3})+$)", THIN_SPACE, figure)


def seconds_of(figure):
    return f"{int(figure) / 1e6:.2f} s"


def run_once(driver, failures):
    """Presses the button and follows the real battery to its end; checks
    what shows while it runs and that the page answers meanwhile. Returns
    the times before the press and after the end."""
    button = driver.find_element(By.ID, "run")
    before = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
    button.click()
    failures.check(running(driver), "the button does not refuse a press while running")
    failures.check(text_of(driver, "state") == "Running the battery." and shown(driver, "clock"),
                   f"no running state: {text_of(driver, 'state')!r}")
    failures.check(wait_for_banner(driver), "the banner did not show on its own while running")
    # The page answers while the battery runs: its clock ticks on, and a
    # click opens the details at once, before the run is over.
    WebDriverWait(driver, 30).until(
        lambda d: re.fullmatch(r"(0\.[2-9]|[1-9][0-9]*\.[0-9]) s", text_of(d, "clock")))
    ticked = text_of(driver, "clock")
    driver.find_element(By.CSS_SELECTOR, "#about summary").click()
    opened = driver.execute_script("return document.getElementById('about').open")
    still_running = running(driver)
    time.sleep(0.5)
    failures.check(opened and still_running,
                   "the page did not answer a click while the battery ran"
                   f" (details open: {opened}, still running: {still_running})")
    if running(driver):
        failures.check(text_of(driver, "clock") != ticked,
                       f"the running clock stood still at {ticked!r}")
    WebDriverWait(driver, 300).until(lambda d: not running(d))
    after = datetime.datetime.now(datetime.timezone.utc)
    return before, after


def check_result(driver, failures, runs, what="the run"):
    """Checks the finished run's result against tevu's lines as the page
    shows them; returns the figure and the copy line."""
    lines = text_of(driver, "lines")
    report = re.fullmatch(r"tevu estimating\.\.\.\ntime consumption: ([0-9]+)\n", lines)
    failures.check(report is not None, f"{what}: the lines shown are not tevu's two: {lines!r}")
    failures.check(not shown(driver, "failure"), f"{what}: a failure is shown: {text_of(driver, 'cause')}")
    if report is None:
        return None, None
    figure = report.group(1)
    failures.check(text_of(driver, "figure") == grouped(figure),
                   f"{what}: the large figure reads {text_of(driver, 'figure')!r}, not {figure} grouped")
    failures.check(text_of(driver, "seconds") == seconds_of(figure),
                   f"{what}: the seconds beside the figure read {text_of(driver, 'seconds')!r}")
    agent = driver.execute_script("return navigator.userAgent")
    cores = driver.execute_script("return String(navigator.hardwareConcurrency)")
    failures.check(text_of(driver, "agent") == agent, f"{what}: the browser shown is not the user agent")
    failures.check(text_of(driver, "cores") == cores,
                   f"{what}: the logical processors shown are not the browser's")
    date = text_of(driver, "date")
    failures.check(re.fullmatch(r"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z", date) is not None,
                   f"{what}: the date {date!r} is not an ISO date")
    line = driver.find_element(By.ID, "line").get_attribute("value")
    expected = (rf"tevu [0-9.]+ \(WebAssembly, in a browser\): time consumption: {figure}"
                rf" \| {re.escape(agent)} \| {cores} logical processors \| {re.escape(date)}")
    failures.check(re.fullmatch(expected, line) is not None, f"{what}: the one-line result reads {line!r}")
    rows = driver.find_elements(By.CSS_SELECTOR, "#runs tr")
    failures.check(len(rows) == runs, f"{what}: {len(rows)} runs listed after {runs}")
    if rows:
        last = [cell.text for cell in rows[-1].find_elements(By.TAG_NAME, "td")]
        failures.check(last == [str(runs), figure, date], f"{what}: the last run listed is {last}")
    return figure, line


def check_copy(driver, failures, base, line):
    driver.execute_cdp_cmd("Browser.grantPermissions", {
        "origin": base.rstrip("/"), "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
    driver.find_element(By.ID, "copy").click()
    WebDriverWait(driver, 10).until(lambda d: text_of(d, "copied") != "")
    copied = driver.execute_async_script(
        "const done = arguments[0]; navigator.clipboard.readText().then(done, (e) => done('error: ' + e));")
    failures.check(copied == line, f"the copy button put {copied!r} on the clipboard")


def check_console(driver, failures, what):
    for entry in driver.get_log("browser"):
        failures.check(entry["level"] not in ("SEVERE", "WARNING"),
                       f"{what}: the console says {entry['level']}: {entry['message']}")
    violations = driver.execute_script("return window.tevuViolations || []")
    failures.check(violations == [], f"{what}: the policy blocked {violations}")


def relative_luminance(rgb):
    def linear(channel):
        channel /= 255
        return channel / 12.92 if channel <= 0.04045 else ((channel + 0.055) / 1.055) ** 2.4
    red, green, blue = (linear(channel) for channel in rgb)
    return 0.2126 * red + 0.7152 * green + 0.0722 * blue


def contrast(first, second):
    lighter, darker = sorted((relative_luminance(first), relative_luminance(second)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


# The colour of a control's part (a computed style property) against what
# lies behind it (its own background, or the first opaque one of its
# ancestors), as [[r, g, b], [r, g, b]].
COLOURS_OF = """
const [selector, property, againstOwn] = arguments;
const element = document.querySelector(selector);
const rgb = (text) => {
    const parts = text.match(/[0-9.]+/g).map(Number);
    return parts.length === 4 && parts[3] === 0 ? null : parts.slice(0, 3);
};
let behind = null;
for (let node = againstOwn ? element : element.parentElement; node !== null && behind === null;
     node = node.parentElement) {
    behind = rgb(getComputedStyle(node).backgroundColor);
}
return [rgb(getComputedStyle(element)[property]), behind];
"""

# Each control's parts that must stand out: a boundary or fill at 3:1, text
# at 4.5:1 (what, selector, property, against its own background, minimum).
CONTROL_PARTS = [
    ("the box of tevu's lines: its border", "#lines", "borderTopColor", False, 3),
    ("the Run button: its fill", "#run", "backgroundColor", False, 3),
    ("the Run button: its label", "#run", "color", True, 4.5),
    ("the copy button: its border", "#copy", "borderTopColor", False, 3),
    ("the copy button: its label", "#copy", "color", False, 4.5),
    ("the copy line: its border", "#line", "borderTopColor", False, 3),
    ("the copy line: its text", "#line", "color", False, 4.5),
    ("the failure: its bar", "#failure", "borderLeftColor", False, 3),
    ("the details: their summary", "#about summary", "color", False, 4.5),
]


def check_contrast(driver, failures):
    for scheme in ("light", "dark"):
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                               {"features": [{"name": "prefers-color-scheme", "value": scheme}]})
        for what, selector, part, against_own, minimum in CONTROL_PARTS:
            colour, behind = driver.execute_script(COLOURS_OF, selector, part, against_own)
            if not failures.check(colour is not None and behind is not None,
                                  f"{scheme} mode: {what} has no colour of its own ({colour} on {behind})"):
                continue
            ratio = contrast(colour, behind)
            failures.check(ratio >= minimum,
                           f"{scheme} mode: {what} is {ratio:.2f}:1 against what lies behind it,"
                           f" below {minimum}:1 ({colour} on {behind})")
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})


def failure_shown(driver, url, failures, what, expected):
    """Loads the page at `url`, runs it, and checks that the failure is
    shown in words that match `expected`."""
    wait_for_ready(driver, url)
    driver.find_element(By.ID, "run").click()
    try:
        WebDriverWait(driver, 60).until(lambda d: shown(d, "failure"))
    except Exception:
        failures.check(False, f"{what}: no failure shown (state: {text_of(driver, 'state')})")
        return
    cause = text_of(driver, "cause")
    failures.check(re.search(expected, cause) is not None, f"{what}: the page says {cause!r}")
    failures.check(not running(driver) and driver.find_element(By.ID, "run").is_enabled(),
                   f"{what}: the button stays disabled")
    driver.get_log("browser")  # the failed request's 404 is expected here


def with_memory_limit(module, pages):
    """The module with its memory's maximum set to `pages` (64 KiB each); see
    cmake/wasi-run.mjs for the memory section's layout."""
    def read_unsigned(at):
        value, shift = 0, 0
        while True:
            byte = module[at]
            at += 1
            value |= (byte & 0x7F) << shift
            shift += 7
            if not byte & 0x80:
                return value, at

    def unsigned(value):
        out = bytearray()
        while True:
            byte, value = value & 0x7F, value >> 7
            out.append(byte | (0x80 if value else 0))
            if not value:
                return bytes(out)

    at = 8
    while at < len(module):
        size, start = read_unsigned(at + 1)
        if module[at] == 5:
            _, flags_at = read_unsigned(start)
            initial, _ = read_unsigned(flags_at + 1)
            section = b"\x01\x01" + unsigned(initial) + unsigned(pages)
            return module[:at] + b"\x05" + unsigned(len(section)) + section + module[start + size:]
        at = start + size
    sys.exit("page_test.py: tevu.wasm has no memory section")


def check_opened_from_a_file(driver, failures, folder):
    """The page opened as a file says how to serve its folder, names the
    folder, and keeps Run disabled; its policy holds there too, where no
    server adds a header."""
    driver.get(pathlib.Path(folder, "index.html").resolve().as_uri())
    WebDriverWait(driver, 30).until(lambda d: text_of(d, "state") != "Loading the page\u2026")
    button = driver.find_element(By.ID, "run")
    failures.check(not button.is_enabled(), "from a file: Run is enabled")
    words = driver.find_element(By.ID, "serve").text
    for needed in ("python3 -m http.server 8000", "http://localhost:8000/",
                   str(pathlib.Path(folder).resolve()) + "/"):
        failures.check(shown(driver, "serve") and needed in words,
                       f"from a file: the page does not say {needed!r}: {words!r}")
    driver.execute_script("arguments[0].click()", button)
    failures.check(not running(driver) and not shown(driver, "failure") and text_of(driver, "lines") == "",
                   f"from a file: a press of Run started something: {text_of(driver, 'cause')!r}")
    check_policy_refuses(driver, failures, "from a file")


# The controlled runs' clock starts here (milliseconds); a run's figure is
# the time the test lets pass on it.
CLOCK_START = 1000000.0
# A date to be shown by no run: the page's date while a run starts.
START_DATE = "2030-01-01T00:00:00Z"


def epoch_ms(date):
    return int(datetime.datetime.strptime(date, "%Y-%m-%dT%H:%M:%SZ")
               .replace(tzinfo=datetime.timezone.utc).timestamp() * 1000)


def visible_figures(driver, figures):
    """Which of `figures` the page shows outside its list of runs, in tevu's
    digits or grouped: in any text on view, the copy line included."""
    shown_text = driver.execute_script("""
        const texts = [document.title];
        for (const child of document.querySelector('main').children) {
            if (child.id !== 'history' && !child.hidden) {
                texts.push(child.innerText);
            }
        }
        for (const input of document.querySelectorAll('input')) {
            if (input.closest('[hidden]') === null) {
                texts.push(input.value);
            }
        }
        return texts.join('\\n');""")
    return [figure for figure in figures if figure in shown_text or grouped(figure) in shown_text]


def controlled_run(driver, server, failures, what, press, ending, earlier, during=None):
    """One run on the controlled server: `press` starts it; while the
    worker's clock holds its end, no figure of `earlier` shows outside the
    list of runs and `during` checks what else it likes; then `ending`
    (a figure in microseconds and the finishing date, or None for a clock
    that fails) ends it. Returns what was announced during the run."""
    driver.execute_script("window.tevuAnnounced = []; window.tevuDate = arguments[0];", epoch_ms(START_DATE))
    server.clock.give(CLOCK_START)
    press()
    failures.check(wait_for_banner(driver), f"{what}: the banner did not show on its own while running")
    failures.check(driver.execute_script("return !document.body.hasAttribute('aria-busy')"),
                   f"{what}: the whole page is marked busy")
    stale = visible_figures(driver, earlier)
    failures.check(not stale, f"{what}: an earlier figure shows while the run runs: {stale}")
    if during is not None:
        during()
    if ending is None:
        server.clock.give(None)
    else:
        figure, date = ending
        driver.execute_script("window.tevuDate = arguments[0];", epoch_ms(date))
        server.clock.give(CLOCK_START + figure / 1000)
    try:
        WebDriverWait(driver, 60).until(lambda d: not running(d))
    except Exception:
        failures.check(False, f"{what}: the run did not end")
    return driver.execute_script("return window.tevuAnnounced")


def check_controlled_result(driver, failures, what, runs, figure, date, announced):
    found, _ = check_result(driver, failures, runs, what)
    failures.check(found == str(figure),
                   f"{what}: the figure is {found}, not the {figure} microseconds the clock let pass")
    failures.check(text_of(driver, "date") == date,
                   f"{what}: the date is {text_of(driver, 'date')!r}, not {date}")
    dates = [row.find_elements(By.TAG_NAME, "td")[2].text
             for row in driver.find_elements(By.CSS_SELECTOR, "#runs tr")]
    failures.check(dates[-1:] == [date], f"{what}: the runs listed finished at {dates}")
    expected = ["state: Running the battery.",
                f"state: Done: run {runs} took {figure} µs, {seconds_of(str(figure))}."]
    failures.check(announced == expected, f"{what}: announced {announced}, not the start and the end")


def check_median(driver, failures, what, median):
    if median is None:
        failures.check(not shown(driver, "summary"), f"{what}: a median shows before three runs")
        return
    runs = len(driver.find_elements(By.CSS_SELECTOR, "#runs tr"))
    failures.check(shown(driver, "summary") and text_of(driver, "median") == str(median)
                   and text_of(driver, "median-of") == f"Median of {runs}",
                   f"{what}: the median reads {text_of(driver, 'median-of')!r} {text_of(driver, 'median')!r},"
                   f" not {median} of {runs}")


def check_controlled_runs(driver, server, failures):
    """Runs the stand-in under the controlled clock and date: figures, dates,
    the median, focus and announcements, stale figures during a second run
    and after a failure, the figure at 320 pixels."""
    wait_for_ready(driver, server.url)
    button = driver.find_element(By.ID, "run")
    check_contrast(driver, failures)

    def press_twice():
        # A second press while the run runs is refused: the run goes on, its
        # banner and clock untouched.
        button.click()
        wait_for_banner(driver)
        button.click()

    runs = [(4567890, "2027-03-04T05:06:07Z"), (1234567, "2027-03-04T06:00:01Z"),
            (2345678, "2027-03-05T00:00:00Z")]
    announced = controlled_run(driver, server, failures, "controlled run 1", press_twice, runs[0], [])
    check_controlled_result(driver, failures, "controlled run 1", 1, *runs[0], announced)
    check_median(driver, failures, "after one run", None)

    def clock_outside_live_regions():
        WebDriverWait(driver, 30).until(lambda d: text_of(d, "clock") not in ("", "0.0 s"))
        failures.check(driver.execute_script(
            "return document.getElementById('clock').closest("
            "'[aria-live], [role=status], [role=alert], [role=log], [role=timer], [role=marquee]') === null"),
            "the running clock is inside a live region")
        announced = driver.execute_script("return window.tevuAnnounced")
        failures.check(announced == ["state: Running the battery."],
                       f"more than the start announced while the clock ran: {announced}")

    # By keyboard: Enter on Run, and once the run is over focus is still
    # there and Enter runs again.
    announced = controlled_run(driver, server, failures, "controlled run 2",
                               lambda: button.send_keys(Keys.ENTER), runs[1], ["4567890"],
                               clock_outside_live_regions)
    check_controlled_result(driver, failures, "controlled run 2", 2, *runs[1], announced)
    focused = driver.execute_script("return document.activeElement.id")
    failures.check(focused == "run", f"after a keyboard run the focus is on {focused!r}, not on Run")
    check_median(driver, failures, "after two runs", None)
    announced = controlled_run(driver, server, failures, "controlled run 3",
                               lambda: ActionChains(driver).send_keys(Keys.ENTER).perform(),
                               runs[2], ["4567890", "1234567"])
    check_controlled_result(driver, failures, "controlled run 3", 3, *runs[2], announced)
    check_median(driver, failures, "after three runs", 2345678)

    # A run whose clock fails: the failure alone, announced once, and no
    # earlier figure shown but in the list.
    figures = [str(figure) for figure, _ in runs]
    announced = controlled_run(driver, server, failures, "a failing run", button.click, None, figures)
    failures.check(shown(driver, "failure") and text_of(driver, "cause").startswith(
        "tevu stopped in the middle of its run: Error: the controlled clock failed: HTTP 500"),
        f"a failing run: the page says {text_of(driver, 'cause')!r}")
    stale = visible_figures(driver, figures)
    failures.check(not stale, f"after a failure an earlier figure shows: {stale}")
    failures.check(len(announced) == 2 and announced[0] == "state: Running the battery."
                   and announced[1].startswith("failure: tevu could not run"),
                   f"a failing run announced {announced}, not the start and the failure")
    failures.check(len(driver.find_elements(By.CSS_SELECTOR, "#runs tr")) == 3, "a failed run is listed")
    check_median(driver, failures, "after a failure", 2345678)
    driver.get_log("browser")  # the failed clock's 500 is expected here

    # At 320 pixels, eight digits and their unit on one line, nothing wider
    # than the screen; the median of an even number of runs.
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 320, "height": 900, "deviceScaleFactor": 1, "mobile": False})
    wide = (12345678, "2027-03-06T23:59:59Z")
    announced = controlled_run(driver, server, failures, "a run at 320 pixels", button.click, wide, figures)
    check_controlled_result(driver, failures, "a run at 320 pixels", 4, *wide, announced)
    lines, overflow = driver.execute_script(
        "return [document.querySelector('.figure .amount').getClientRects().length,"
        " document.documentElement.scrollWidth - document.documentElement.clientWidth]")
    failures.check(lines == 1 and overflow <= 0,
                   f"at 320 pixels the figure and its unit take {lines} lines, {overflow} pixels too wide")
    check_median(driver, failures, "after four runs", 3456784)
    driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    check_console(driver, failures, "the controlled page")


def check_failing_after_report(driver, server, failures):
    """A run that prints tevu's two lines and then fails shows the failure,
    and its figure nowhere."""
    wait_for_ready(driver, server.url)
    driver.execute_script("window.tevuAnnounced = [];")
    driver.find_element(By.ID, "run").click()
    WebDriverWait(driver, 60).until(lambda d: not running(d))
    cause = text_of(driver, "cause")
    failures.check(shown(driver, "failure") and cause == (
        "tevu ended with status 1 after printing its report, whose figure does not count, saying:"
        " tevu: cannot write the report to standard output: No space left on device"),
        f"a run that fails after its report: the page says {cause!r}")
    stale = visible_figures(driver, ["7654321"])
    failures.check(not stale and not shown(driver, "history"),
                   "a run that fails after its report: its figure shows")
    announced = driver.execute_script("return window.tevuAnnounced")
    failures.check(len(announced) == 2 and announced[1].startswith("failure: "),
                   f"a run that fails after its report announced {announced}")


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: page_test.py PAGE_FOLDER SCREENSHOT STANDIN FAILING_STANDIN")
    folder, screenshot, standin, failing_standin = sys.argv[1:]
    # A screenshot left from an earlier run must not pass for this one's.
    if os.path.exists(screenshot):
        os.remove(screenshot)
    with open(os.path.join(folder, "index.html"), encoding="utf-8") as page:
        policy, style_hash = policy_of(page.read())
    failures = Failures()
    check_policy_is_strict(policy, style_hash, failures)
    with tempfile.TemporaryDirectory() as scratch:
        # The page without tevu.wasm, and with one whose memory stops at
        # 1.5 MiB, where the first test array does not fit.
        missing = os.path.join(scratch, "missing")
        small = os.path.join(scratch, "small")
        for variant in (missing, small):
            os.mkdir(variant)
            for name in ("index.html", "tevu.js"):
                shutil.copy(os.path.join(folder, name), variant)
        with open(os.path.join(folder, "tevu.wasm"), "rb") as module:
            limited = with_memory_limit(module.read(), 24)
        with open(os.path.join(small, "tevu.wasm"), "wb") as module:
            module.write(limited)

        servers = [PageServer(f, policy) for f in (folder, missing, small)]
        servers.append(PageServer(folder, policy, refuse_worker=True))
        controlled = PageServer(folder, policy, module=standin)
        failing = PageServer(folder, policy, module=failing_standin)
        servers += [controlled, failing]
        driver = start_browser(os.path.join(scratch, "profile"))
        try:
            driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": WATCH_PAGE})
            page = servers[0]
            wait_for_ready(driver, page.url)
            failures.check(driver.title.startswith("tevu ") and driver.title.endswith(" in the browser"),
                           f"the title is {driver.title!r}")
            before, after = run_once(driver, failures)
            _, line = check_result(driver, failures, 1)
            date = text_of(driver, "date")
            iso = "%Y-%m-%dT%H:%M:%SZ"
            failures.check(before.strftime(iso) <= date <= after.strftime(iso),
                           f"the date {date} is not between the press {before} and the end {after}")
            if line is not None:
                check_copy(driver, failures, page.url, line)
            driver.execute_script("window.scrollTo(0, 0)")
            height = driver.execute_script("return document.documentElement.scrollHeight")
            driver.set_window_size(900, min(max(height + 120, 800), 2400))
            driver.save_screenshot(screenshot)
            check_console(driver, failures, "the page")
            asked = set(page.requested) - {"/favicon.ico"}
            failures.check(asked <= PAGE_FILES, f"the browser asked for {sorted(asked)}")
            failures.check({"/tevu.js", "/tevu.wasm"} <= asked, f"the browser asked only for {sorted(asked)}")

            check_controlled_runs(driver, controlled, failures)
            check_failing_after_report(driver, failing, failures)
            check_opened_from_a_file(driver, failures, folder)
            failure_shown(driver, servers[1].url, failures, "without tevu.wasm",
                          r"^tevu\.wasm could not be loaded or compiled: Error: tevu\.wasm could not be"
                          r" fetched: HTTP 404")
            failure_shown(driver, servers[2].url, failures, "with too little memory",
                          r"^tevu ended with status 1, saying: tevu: cannot allocate a test array of"
                          r" 500000 elements of 2 bytes \(1000000 bytes\)$")
            failure_shown(driver, servers[3].url, failures, "without the worker's script",
                          r"^The Web Worker that runs tevu could not start or stopped")
        finally:
            driver.quit()
            for server in servers:
                server.close()
    if failures.found:
        print(f"page_test.py: {len(failures.found)} failures; the screenshot is {screenshot}")
        return 1
    print(f"page_test.py: the page works in Chromium; the screenshot is {screenshot}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
