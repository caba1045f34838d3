#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT

"""The web page in a real browser: Chromium, headless, driven by Selenium
through chromedriver, as a user clicks it.

    page_test.py PAGE_FOLDER SCREENSHOT

PAGE_FOLDER holds index.html, tevu.js and tevu.wasm as the build leaves them
(<build>/page). A local server sends them with the page's own
Content-Security-Policy as a header too, so that the worker is held to it as
well as the page. The test runs the battery twice and checks what the page
shows, that it answered a click while the battery ran, that the console has
no error and the policy blocked nothing, that the browser asked for the
three files and nothing else, and that a missing tevu.wasm and a refused
memory and a worker that cannot start are shown in words. SCREENSHOT is the
finished page after two runs.

Chromium and chromedriver are found on PATH (chromium, chromedriver) or
named by TEVU_CHROMIUM and TEVU_CHROMEDRIVER. Where either or Selenium is
missing the test is skipped: it prints the reason and exits with 77.
"""

import base64
import functools
import hashlib
import http.server
import os
import re
import shutil
import sys
import tempfile
import threading
import time

SKIPPED = 77
PAGE_FILES = {"/", "/index.html", "/tevu.js", "/tevu.wasm"}


def skip(reason):
    print(f"SKIPPED: {reason}")
    sys.exit(SKIPPED)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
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
    checking that the style hash it names is the style sheet's."""
    policy = re.search(r'http-equiv="Content-Security-Policy" content="([^"]+)"', index_html)
    style = re.search(r"<style>(.*?)</style>", index_html, re.S)
    if policy is None or style is None:
        sys.exit("page_test.py: index.html has no Content-Security-Policy or no style sheet")
    digest = base64.b64encode(hashlib.sha256(style.group(1).encode()).digest()).decode()
    if f"'sha256-{digest}'" not in policy.group(1):
        sys.exit(f"page_test.py: the policy does not name the style sheet's hash 'sha256-{digest}'"
                 " (web/index.html: put it in style-src)")
    return policy.group(1)


class PageServer:
    """Serves one folder on 127.0.0.1, with the policy as a header, and
    records every path asked for. With `refuse_worker`, a request for a
    worker's script (Sec-Fetch-Dest: worker) gets a 404, as from a server
    that does not send the script to the worker."""

    def __init__(self, folder, policy, refuse_worker=False):
        self.requested = []
        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                              ".wasm": "application/wasm", ".js": "text/javascript"}

            def end_headers(self):
                self.send_header("Content-Security-Policy", policy)
                self.send_header("Cache-Control", "no-store")
                super().end_headers()

            def do_GET(self):
                server.requested.append(self.path)
                if refuse_worker and self.headers.get("Sec-Fetch-Dest") == "worker":
                    self.send_error(404)
                    return
                super().do_GET()

            def log_message(self, *arguments):
                pass

        self.httpd = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Handler, directory=folder))
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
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


# Records every policy violation the page sees, from before its first script.
WATCH_POLICY = """
window.tevuViolations = [];
document.addEventListener('securitypolicyviolation', (event) => {
    window.tevuViolations.push(event.violatedDirective + ' ' + event.blockedURI);
});
"""


def text_of(driver, element_id):
    return driver.find_element(By.ID, element_id).get_attribute("textContent")


def wait_for_ready(driver, url):
    driver.get(url)
    WebDriverWait(driver, 30).until(lambda d: text_of(d, "state").startswith("Ready"))


def run_once(driver, failures, run_number):
    """Presses the button and follows the run to its end; checks what shows
    while it runs and that the page answers meanwhile."""
    button = driver.find_element(By.ID, "run")
    button.click()
    failures.check(not button.is_enabled(), f"run {run_number}: the button is still enabled while running")
    failures.check("running" in driver.find_element(By.TAG_NAME, "body").get_attribute("class"),
                   f"run {run_number}: no running state")
    # The banner is out before the battery ends: the C library writes it at once.
    try:
        WebDriverWait(driver, 30).until(lambda d: text_of(d, "lines") == "tevu estimating...\n")
        banner_first = not button.is_enabled()
    except Exception:
        banner_first = False
    failures.check(banner_first, f"run {run_number}: the banner did not show on its own while running")
    if run_number == 1:
        # The page answers while the battery runs: its clock ticks on, and a
        # click opens the details at once, before the run is over.
        WebDriverWait(driver, 30).until(
            lambda d: re.search(r": (0\.[2-9]|[1-9][0-9]*\.[0-9]) s$", text_of(d, "state")))
        before = text_of(driver, "state")
        driver.find_element(By.CSS_SELECTOR, "#about summary").click()
        opened = driver.execute_script("return document.getElementById('about').open")
        still_running = not button.is_enabled()
        time.sleep(0.5)
        after = text_of(driver, "state")
        failures.check(opened and still_running,
                       "the page did not answer a click while the battery ran"
                       f" (details open: {opened}, still running: {still_running})")
        if not button.is_enabled():
            failures.check(after != before, f"the running state stood still: '{before}', then '{after}'")
    WebDriverWait(driver, 300).until(lambda d: d.find_element(By.ID, "run").is_enabled())


def check_result(driver, failures, runs):
    lines = text_of(driver, "lines")
    report = re.fullmatch(r"tevu estimating\.\.\.\ntime consumption: ([0-9]+)\n", lines)
    failures.check(report is not None, f"the lines shown are not tevu's two: {lines!r}")
    failures.check(driver.find_element(By.ID, "failure").get_attribute("hidden") is not None,
                   f"a failure is shown: {text_of(driver, 'cause')}")
    if report is None:
        return None
    figure = report.group(1)
    failures.check(text_of(driver, "figure") == figure, "the large figure is not the report's")
    agent = driver.execute_script("return navigator.userAgent")
    cores = driver.execute_script("return String(navigator.hardwareConcurrency)")
    failures.check(text_of(driver, "agent") == agent, "the browser shown is not the user agent")
    failures.check(text_of(driver, "cores") == cores, "the logical processors shown are not the browser's")
    failures.check(re.fullmatch(r"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z",
                                text_of(driver, "date")) is not None, "the date is not an ISO date")
    line = driver.find_element(By.ID, "line").get_attribute("value")
    expected = (rf"tevu [0-9.]+ \(WebAssembly, in a browser\): time consumption: {figure}"
                rf" \| {re.escape(agent)} \| {cores} logical processors \| [0-9T:Z-]+")
    failures.check(re.fullmatch(expected, line) is not None, f"the one-line result reads {line!r}")
    rows = driver.find_elements(By.CSS_SELECTOR, "#runs tr")
    failures.check(len(rows) == runs, f"{len(rows)} runs listed after {runs}")
    if rows:
        last = rows[-1].find_elements(By.TAG_NAME, "td")
        failures.check([cell.text for cell in last[:2]] == [str(runs), figure],
                       f"the last run listed is {[cell.text for cell in last]}")
    return line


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


def failure_shown(driver, url, failures, what, expected):
    """Loads the page at `url`, runs it, and checks that the failure is
    shown in words that match `expected`."""
    wait_for_ready(driver, url)
    driver.find_element(By.ID, "run").click()
    try:
        WebDriverWait(driver, 60).until(
            lambda d: d.find_element(By.ID, "failure").get_attribute("hidden") is None)
    except Exception:
        failures.check(False, f"{what}: no failure shown (state: {text_of(driver, 'state')})")
        return
    cause = text_of(driver, "cause")
    failures.check(re.search(expected, cause) is not None, f"{what}: the page says {cause!r}")
    failures.check(driver.find_element(By.ID, "run").is_enabled(), f"{what}: the button stays disabled")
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


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: page_test.py PAGE_FOLDER SCREENSHOT")
    folder, screenshot = sys.argv[1], sys.argv[2]
    # A screenshot left from an earlier run must not pass for this one's.
    if os.path.exists(screenshot):
        os.remove(screenshot)
    with open(os.path.join(folder, "index.html"), encoding="utf-8") as page:
        policy = policy_of(page.read())
    failures = Failures()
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
        driver = start_browser(os.path.join(scratch, "profile"))
        try:
            driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": WATCH_POLICY})
            page = servers[0]
            wait_for_ready(driver, page.url)
            failures.check(driver.title.startswith("tevu ") and driver.title.endswith(" in the browser"),
                           f"the title is {driver.title!r}")
            run_once(driver, failures, 1)
            line = check_result(driver, failures, 1)
            if line is not None:
                check_copy(driver, failures, page.url, line)
            run_once(driver, failures, 2)
            check_result(driver, failures, 2)
            driver.execute_script("window.scrollTo(0, 0)")
            height = driver.execute_script("return document.documentElement.scrollHeight")
            driver.set_window_size(900, min(max(height + 120, 800), 2400))
            driver.save_screenshot(screenshot)
            check_console(driver, failures, "the page")
            asked = set(page.requested) - {"/favicon.ico"}
            failures.check(asked <= PAGE_FILES, f"the browser asked for {sorted(asked)}")
            failures.check({"/tevu.js", "/tevu.wasm"} <= asked, f"the browser asked only for {sorted(asked)}")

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
