# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
"""Tests of tevu-plot on the recorded reports in bench/recorded/.

The expected figures are worked out here from the JSON itself: medians with
the statistics module and checked against Google Benchmark's own median
aggregates, ratios and spreads by division, U tests with scipy called
directly. The pictures are checked by what they hold: the SVG's words and
their places, the PNG's header.

    /usr/bin/python3 tevu_plot_test.py [TestClass ...]
"""

import contextlib
import copy
import io
import json
import math
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import types
import unittest
import xml.etree.ElementTree as ElementTree

from matplotlib.patches import Rectangle
from matplotlib.text import Text

HERE = os.path.dirname(os.path.abspath(__file__))
PLOT = os.path.join(HERE, "tevu-plot")
RECORDED = os.path.join(HERE, "recorded")
BASELINE = os.path.join(RECORDED, "release.json")
CONTENDER = os.path.join(RECORDED, "clang.json")
CYCLES = os.path.join(RECORDED, "cycles.json")
with open(os.path.join(HERE, "expected_benchmarks.txt"), encoding="utf-8") as listed:
    BATTERY = listed.read().split()

try:
    import scipy.stats
except ImportError:
    scipy = None


def load_plot_module():
    """tevu-plot as a module, so that its figures can be read exactly; the
    file has no .py name, so it is compiled here. Its __main__ guard keeps
    it from running."""
    module = types.ModuleType("tevu_plot")
    module.__file__ = PLOT
    with open(PLOT, encoding="utf-8") as file:
        exec(compile(file.read(), PLOT, "exec"), module.__dict__)
    return module


tevu_plot = load_plot_module()


def read_json(path):
    with open(path, encoding="utf-8") as file:
        return json.load(file)


def repetitions_ms(report, kernel):
    """The real times of a kernel's repetitions, in milliseconds."""
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    return [b["real_time"] * scale[b["time_unit"]] for b in report["benchmarks"]
            if b["run_type"] == "iteration" and b["run_name"] == kernel]


def aggregate_ms(report, kernel, aggregate):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    found = [b["real_time"] * scale[b["time_unit"]] for b in report["benchmarks"]
             if b["run_type"] == "aggregate" and b["run_name"] == kernel
             and b["aggregate_name"] == aggregate]
    return found[0] if found else None


# Fixtures derived from a recorded report; each returns a changed copy.
def in_time_unit(report, unit):
    scale = {"ns": 1e6, "us": 1e3, "ms": 1.0, "s": 1e-3}[unit]
    changed = copy.deepcopy(report)
    for b in changed["benchmarks"]:
        assert b["time_unit"] == "ms"
        b["real_time"] *= scale
        b["cpu_time"] *= scale
        b["time_unit"] = unit
    return changed


def aggregates_only(report):
    changed = copy.deepcopy(report)
    changed["benchmarks"] = [b for b in changed["benchmarks"] if b["run_type"] == "aggregate"]
    return changed


def first_repetitions(report, count):
    """The first `count` repetitions of each kernel, without aggregates, as a
    report recorded with --benchmark_repetitions=count would hold them (one
    repetition: a plain run without repetitions)."""
    changed = copy.deepcopy(report)
    changed["benchmarks"] = [b for b in changed["benchmarks"]
                             if b["run_type"] == "iteration" and b["repetition_index"] < count]
    return changed


def only_kernels(report, kernels):
    changed = copy.deepcopy(report)
    changed["benchmarks"] = [b for b in changed["benchmarks"] if b["run_name"] in kernels]
    return changed


def without_context(report, key):
    changed = copy.deepcopy(report)
    del changed["context"][key]
    return changed


class Scratch:
    """A scratch folder of report files."""

    def __init__(self):
        self.folder = tempfile.TemporaryDirectory(prefix="tevu-plot-test-")
        self.path = self.folder.name

    def write(self, name, report):
        path = os.path.join(self.path, name)
        with open(path, "w", encoding="utf-8") as file:
            if isinstance(report, str):
                file.write(report)
            else:
                json.dump(report, file)
        return path

    def entries(self):
        return sorted(os.listdir(self.path))

    def cleanup(self):
        self.folder.cleanup()


def run_plot(arguments, hide_scipy=False, cwd=None):
    """Runs tevu-plot with the system's Python; with hide_scipy as if scipy
    were not installed."""
    if hide_scipy:
        command = [sys.executable, "-c",
                   "import runpy, sys\n"
                   "sys.modules['scipy'] = None\n"
                   "sys.modules['scipy.stats'] = None\n"
                   f"sys.argv = [{PLOT!r}] + sys.argv[1:]\n"
                   f"runpy.run_path({PLOT!r}, run_name='__main__')\n"] + arguments
    else:
        command = [sys.executable, PLOT] + arguments
    return subprocess.run(command, capture_output=True, text=True, cwd=cwd)


def svg_text_elements(path):
    return list(ElementTree.parse(path).getroot().iter("{http://www.w3.org/2000/svg}text"))


def svg_texts(path):
    """The SVG's text elements as (text, x, y), in document order."""
    return [("".join(e.itertext()), float(e.get("x", "nan")), float(e.get("y", "nan")))
            for e in svg_text_elements(path)]


def svg_fill(element):
    for part in element.get("style", "").split(";"):
        key, _, value = part.partition(":")
        if key.strip() == "fill":
            return value.strip()
    return None


def png_size(path):
    with open(path, "rb") as file:
        header = file.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        raise AssertionError(f"{path} is no PNG")
    return struct.unpack(">II", header[16:24])


def rendered(figure):
    """A renderer of the figure, drawn once, for the places of its texts."""
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    canvas = FigureCanvasAgg(figure)
    canvas.draw()
    return canvas.get_renderer()


def overlapping(extents):
    """The pairs of (name, extent) whose extents overlap."""
    return [(a, b) for i, (a, first) in enumerate(extents) for b, second in extents[i + 1:]
            if first.overlaps(second)]


class ComputedFigures(unittest.TestCase):
    """The ratios, spreads, verdicts and totals tevu-plot draws."""

    @classmethod
    def setUpClass(cls):
        cls.base_json = read_json(BASELINE)
        cls.other_json = read_json(CONTENDER)

    def compare(self, base_json, other_json, u_test="scipy"):
        scratch = Scratch()
        self.addCleanup(scratch.cleanup)
        reports = [tevu_plot.read_report(scratch.write("a.json", base_json)),
                   tevu_plot.read_report(scratch.write("b.json", other_json))]
        test = tevu_plot.load_u_test() if u_test == "scipy" else None
        return reports, tevu_plot.compare_reports(reports, test)[0]

    def test_recorded_reports_are_full_batteries_with_nine_repetitions(self):
        # The figures below are only worth as much as the fixture: every
        # kernel, 9 repetitions each, in both recorded builds.
        for report in (self.base_json, self.other_json):
            for kernel in BATTERY:
                self.assertEqual(len(repetitions_ms(report, kernel)), 9, kernel)

    def test_medians_ratios_and_spreads_follow_the_repetitions(self):
        reports, comparisons = self.compare(self.base_json, self.other_json)
        self.assertEqual(list(comparisons), BATTERY)
        for kernel in BATTERY:
            with self.subTest(kernel=kernel):
                base = repetitions_ms(self.base_json, kernel)
                other = repetitions_ms(self.other_json, kernel)
                # Google Benchmark's own median aggregate is a second,
                # independent source for the median.
                base_median = statistics.median(base)
                self.assertAlmostEqual(base_median, aggregate_ms(self.base_json, kernel, "median"), delta=base_median * 1e-9)
                other_median = statistics.median(other)
                self.assertAlmostEqual(reports[0].kernels[kernel].median, base_median * 1e6, delta=base_median * 1e-3)
                c = comparisons[kernel]
                self.assertAlmostEqual(c.ratio, other_median / base_median, delta=1e-12)
                self.assertAlmostEqual(c.spread[0], min(other) / base_median, delta=1e-12)
                self.assertAlmostEqual(c.spread[1], max(other) / base_median, delta=1e-12)
                self.assertLessEqual(c.spread[0], c.ratio)
                self.assertGreaterEqual(c.spread[1], c.ratio)

    @unittest.skipIf(scipy is None, "scipy is not installed (Debian: python3-scipy)")
    def test_u_test_verdicts_are_compare_pys(self):
        _, comparisons = self.compare(self.base_json, self.other_json)
        verdicts = set()
        for kernel in BATTERY:
            with self.subTest(kernel=kernel):
                expected = scipy.stats.mannwhitneyu(repetitions_ms(self.base_json, kernel),
                                                    repetitions_ms(self.other_json, kernel),
                                                    alternative="two-sided").pvalue
                c = comparisons[kernel]
                self.assertIsNone(c.no_test)
                self.assertAlmostEqual(c.pvalue, expected, delta=1e-12)
                self.assertEqual(c.stands_out, expected < 0.05)
                verdicts.add(c.stands_out)
        # A fixture whose kernels all get one verdict cannot tell a verdict
        # computed from one taken as a constant.
        self.assertEqual(verdicts, {True, False})

    @unittest.skipIf(scipy is None, "scipy is not installed (Debian: python3-scipy)")
    def test_reports_in_different_time_units_compare_as_in_one(self):
        _, reference = self.compare(self.base_json, self.other_json)
        for base_unit, other_unit in (("us", "ms"), ("ms", "ns"), ("s", "us")):
            with self.subTest(base=base_unit, other=other_unit):
                _, comparisons = self.compare(in_time_unit(self.base_json, base_unit),
                                              in_time_unit(self.other_json, other_unit))
                for kernel in BATTERY:
                    self.assertAlmostEqual(comparisons[kernel].ratio, reference[kernel].ratio, delta=1e-9)
                    self.assertAlmostEqual(comparisons[kernel].spread[1], reference[kernel].spread[1], delta=1e-9)
                    self.assertAlmostEqual(comparisons[kernel].pvalue, reference[kernel].pvalue, delta=1e-9)

    def test_no_u_test_without_nine_repetitions_each_or_without_scipy(self):
        cases = [
            ("the other has 8 repetitions", self.base_json, first_repetitions(self.other_json, 8),
             "scipy", "fewer than 9 repetitions", True),
            ("the baseline has 5 repetitions", first_repetitions(self.base_json, 5), self.other_json,
             "scipy", "fewer than 9 repetitions", True),
            ("plain runs without repetitions", first_repetitions(self.base_json, 1),
             first_repetitions(self.other_json, 1), "scipy", "fewer than 9 repetitions", False),
            ("the other holds aggregates only", self.base_json, aggregates_only(self.other_json),
             "scipy", "aggregates only", False),
            ("scipy is missing", self.base_json, self.other_json, None, "scipy is not installed", True),
        ]
        for what, base_json, other_json, u_test, reason, has_spread in cases:
            with self.subTest(what):
                _, comparisons = self.compare(base_json, other_json, u_test)
                for kernel in BATTERY:
                    c = comparisons[kernel]
                    self.assertIsNone(c.pvalue, kernel)
                    self.assertFalse(c.stands_out, kernel)
                    self.assertEqual(c.no_test, reason, kernel)
                    self.assertEqual(c.spread is not None, has_spread, kernel)

    def test_aggregates_only_reports_use_their_median_aggregate(self):
        _, comparisons = self.compare(aggregates_only(self.base_json), aggregates_only(self.other_json))
        for kernel in BATTERY:
            expected = aggregate_ms(self.other_json, kernel, "median") / aggregate_ms(self.base_json, kernel, "median")
            self.assertAlmostEqual(comparisons[kernel].ratio, expected, delta=1e-12, msg=kernel)

    def test_headline_is_the_ratio_of_the_sums_of_medians(self):
        reports, _ = self.compare(self.base_json, self.other_json)
        base_total = sum(statistics.median(repetitions_ms(self.base_json, k)) for k in BATTERY)
        other_total = sum(statistics.median(repetitions_ms(self.other_json, k)) for k in BATTERY)
        base_sum, other_sum, count = tevu_plot.battery_totals(*reports)
        self.assertEqual(count, 22)
        self.assertAlmostEqual(other_sum / base_sum, other_total / base_total, delta=1e-12)
        text = tevu_plot.headline(*reports)
        self.assertIn(f"{other_total / base_total:.3f}\u00d7 the time of a.json", text)
        self.assertIn(f"{other_total:,.1f} ms vs {base_total:,.1f} ms", text)

    def test_headline_of_partial_reports_sums_the_kernels_both_hold(self):
        kept = BATTERY[:3] + BATTERY[15:]
        reports, _ = self.compare(self.base_json, only_kernels(self.other_json, kept))
        base_total = sum(statistics.median(repetitions_ms(self.base_json, k)) for k in kept)
        other_total = sum(statistics.median(repetitions_ms(self.other_json, k)) for k in kept)
        base_sum, other_sum, count = tevu_plot.battery_totals(*reports)
        self.assertEqual(count, len(kept))
        self.assertAlmostEqual(other_sum / base_sum, other_total / base_total, delta=1e-12)
        self.assertIn(f"total of the {len(kept)} kernels both hold", tevu_plot.headline(*reports))

    def test_build_differences_name_each_differing_entry(self):
        reports, _ = self.compare(self.base_json, self.other_json)
        differences = tevu_plot.build_differences(*reports)
        self.assertEqual(len(differences), 1, differences)
        self.assertTrue(differences[0].startswith("compiler clang++"), differences)
        changed = copy.deepcopy(self.base_json)
        changed["context"]["ext80"] = "software"
        changed["context"]["build_flags"] += " -march=native"
        reports, _ = self.compare(self.base_json, changed)
        self.assertEqual([d.split()[0] for d in tevu_plot.build_differences(*reports)],
                         ["build_flags", "ext80"])
        reports, _ = self.compare(self.base_json, self.base_json)
        self.assertEqual(tevu_plot.build_differences(*reports), [])

    def test_legend_names_host_processor_and_build(self):
        reports, _ = self.compare(self.base_json, without_context(self.other_json, "cpu"))
        context = self.base_json["context"]
        text = tevu_plot.legend_text(reports[0])
        for part in (context["host_name"], context["cpu"], context["compiler"], context["build_flags"],
                     "ext80 " + context["ext80"]):
            self.assertIn(part, text)
        self.assertIn("processor not recorded", tevu_plot.legend_text(reports[1]))


class Pictures(unittest.TestCase):
    """The pictures tevu-plot writes, run as a user runs it. Each picture is
    drawn once and looked at by several tests."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = Scratch()
        cls.svg, cls.svg_stderr = cls.draw("comparison.svg", [BASELINE, CONTENDER])
        # Without -o: tevu-comparison.png in the working folder.
        result = run_plot([BASELINE, CONTENDER], cwd=cls.scratch.path)
        if result.returncode != 0:
            raise AssertionError(result.stderr)
        cls.png = os.path.join(cls.scratch.path, "tevu-comparison.png")

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    @classmethod
    def draw(cls, name, reports, hide_scipy=False):
        output = os.path.join(cls.scratch.path, name)
        result = run_plot(["-o", output] + reports, hide_scipy=hide_scipy)
        if result.returncode != 0:
            raise AssertionError(f"tevu-plot exited with {result.returncode}: {result.stderr}")
        return output, result.stderr

    def test_svg_holds_the_labels_in_battery_order(self):
        texts = svg_texts(self.svg)
        labels = sorted((y, t) for t, _, y in texts if t in BATTERY)
        # Top to bottom on the picture, each label once.
        self.assertEqual([t for _, t in labels], BATTERY)
        words = [t for t, _, _ in texts]
        for family in ("shift", "store", "arith", "alloc"):
            self.assertTrue(any(t.startswith(f" {family}: ") for t in words), family)

    def test_svg_colours_each_family_alike_and_the_families_apart(self):
        fills = {}
        for element in svg_text_elements(self.svg):
            label = "".join(element.itertext())
            if label in BATTERY:
                fills.setdefault(label.split("_")[1].split("/")[0], set()).add(svg_fill(element))
        self.assertEqual(sorted(fills), ["alloc", "arith", "shift", "store"])
        for family, colours in fills.items():
            self.assertEqual(len(colours), 1, family)
        self.assertEqual(len(set.union(*fills.values())), 4, fills)

    def test_svg_holds_the_headline_and_each_kernels_ratio(self):
        texts = svg_texts(self.svg)
        words = [t for t, _, _ in texts]
        base, other = read_json(BASELINE), read_json(CONTENDER)
        ratio = (sum(statistics.median(repetitions_ms(other, k)) for k in BATTERY)
                 / sum(statistics.median(repetitions_ms(base, k)) for k in BATTERY))
        headline = [t for t in words if t.startswith("clang.json takes ")]
        self.assertEqual(len(headline), 1, words)
        self.assertIn(f"{ratio:.3f}\u00d7 the time of release.json", headline[0])
        self.assertIn("battery total", headline[0])
        self.assertTrue(any("faster" in t for t in words) and any("slower" in t for t in words))
        for kernel in BATTERY:
            expected = (statistics.median(repetitions_ms(other, kernel))
                        / statistics.median(repetitions_ms(base, kernel)))
            y = next(y for t, _, y in texts if t == kernel)
            beside = [t for t, _, ty in texts if abs(ty - y) < 3 and t.startswith(f"{expected:.3f}\u00d7")]
            self.assertEqual(len(beside), 1, f"{kernel}: no {expected:.3f}\u00d7 beside it")
            if scipy is not None:
                stands_out = scipy.stats.mannwhitneyu(repetitions_ms(base, kernel), repetitions_ms(other, kernel),
                                                      alternative="two-sided").pvalue < 0.05
                self.assertEqual(beside[0].endswith("\u2605"), stands_out, kernel)

    def test_a_difference_in_build_is_said_in_the_picture_and_on_stderr(self):
        # The recorded builds differ in compiler.
        words = [t for t, _, _ in svg_texts(self.svg)]
        self.assertTrue(any("differ in build" in t and "compiler clang++" in t for t in words), words)
        self.assertIn("differ in build: compiler clang++", self.svg_stderr)

    def test_the_picture_has_the_modes_of_any_new_file(self):
        # The picture is written to a private scratch file first; it must not
        # keep that file's owner-only mode.
        mask = os.umask(0)
        os.umask(mask)
        self.assertEqual(os.stat(self.png).st_mode & 0o777, 0o666 & ~mask)

    def test_png_has_its_pixel_size(self):
        width, height = png_size(self.png)
        # 12 by 10.58 inches at 100 dots an inch: 22 kernel rows and 4 family
        # headings of 0.28 inch, 2.55 inches of text above them (title,
        # headline, one build note, two key lines) and 1.65 below (ticks, the
        # words on the axis, two legend lines).
        self.assertEqual((width, height), (1200, 1058))

    def test_without_scipy_it_draws_with_no_marks_and_says_so(self):
        output, stderr = self.draw("no-scipy.svg", [BASELINE, CONTENDER], hide_scipy=True)
        self.assertIn("scipy is not installed", stderr)
        words = [t for t, _, _ in svg_texts(output)]
        self.assertTrue(any("scipy is not installed" in t for t in words), words)
        self.assertFalse(any("p=" in t or "\u2605" in t for t in words), words)

    def test_three_reports_with_kernels_some_lack(self):
        base = read_json(BASELINE)
        partial = self.scratch.write("partial.json", only_kernels(read_json(CONTENDER), BATTERY[2:]))
        fewer = self.scratch.write("fewer.json", first_repetitions(base, 5))
        output, stderr = self.draw("three.svg", [BASELINE, partial, fewer])
        for kernel in BATTERY[:2]:
            self.assertIn(f"{kernel} is missing from partial.json", stderr)
        for kernel in BATTERY[2:]:
            self.assertNotIn(f"{kernel} is missing", stderr)
        words = [t for t, _, _ in svg_texts(output)]
        self.assertEqual(sorted(t for t in words if t in BATTERY), sorted(BATTERY))
        self.assertEqual(len([t for t in words if t.startswith(("partial.json takes", "fewer.json takes"))]), 2)
        self.assertTrue(any("fewer than 9 repetitions" in t for t in words), words)
        self.assertTrue(any("not in partial.json" in t for t in words), words)


class ComparisonTicks(unittest.TestCase):
    """The ratio axis of the comparison keeps its tick labels apart over a
    narrow range and over a wide one."""

    def test_ticks_keep_their_room_over_any_range(self):
        inches = 7.8
        for extent in (1.4, 2.0, 5.6, 11.2):
            with self.subTest(extent=extent):
                ticks = tevu_plot.ratio_ticks(extent, inches)
                self.assertIn(1, ticks)
                self.assertEqual(ticks, sorted(ticks))
                self.assertTrue(all(1 / extent <= t <= extent for t in ticks), ticks)
                places = [(math.log(t) / math.log(extent) + 1) / 2 * inches for t in ticks]
                gaps = [b - a for a, b in zip(places, places[1:])]
                self.assertGreaterEqual(min(gaps), tevu_plot.RATIO_TICK_ROOM - 1e-9, ticks)
                # Both sides carry ticks: the range is read, not only its middle.
                self.assertTrue(any(t < 1 for t in ticks) and any(t > 1 for t in ticks), ticks)

    def test_labels_from_a_fifth_to_five_times_do_not_run_into_each_other(self):
        base = read_json(BASELINE)
        wide = copy.deepcopy(base)
        for b in wide["benchmarks"]:
            if b["run_name"] == BATTERY[0]:
                b["real_time"] *= 5
            elif b["run_name"] == BATTERY[-1]:
                b["real_time"] *= 0.2
        scratch = Scratch()
        self.addCleanup(scratch.cleanup)
        reports = [tevu_plot.read_report(scratch.write("a.json", base)),
                   tevu_plot.read_report(scratch.write("b.json", wide))]
        figure = tevu_plot.comparison_figure(reports, tevu_plot.compare_reports(reports, None))
        renderer = rendered(figure)
        axes = figure.axes[0]
        low, high = axes.get_xlim()
        self.assertLess(low, 0.2)
        self.assertGreater(high, 5)
        labels = [(label.get_text(), label.get_window_extent(renderer)) for label in axes.get_xticklabels()
                  if label.get_visible() and label.get_text() and low <= label.get_position()[0] <= high]
        self.assertGreaterEqual(len(labels), 5, labels)
        self.assertEqual(overlapping(labels), [])


class BadInput(unittest.TestCase):
    """Every refusal: a message on standard error, status 1, no picture."""

    def test_each_bad_input_is_refused_without_a_picture(self):
        scratch = Scratch()
        self.addCleanup(scratch.cleanup)
        base = read_json(BASELINE)
        not_json = scratch.write("not.json", "{\"context\": ")
        text = scratch.write("notes.txt", "01_shift/int16 0.05 ms\n")
        a_list = scratch.write("list.json", [1, 2, 3])
        foreign = scratch.write("foreign.json", without_context(base, "ext80"))
        other_program = scratch.write("other.json", {"context": {"host_name": "x"}, "benchmarks": []})
        no_kernels = scratch.write("empty.json", only_kernels(base, []))
        shifts = scratch.write("shifts.json", only_kernels(base, BATTERY[:4]))
        churn = scratch.write("churn.json", only_kernels(read_json(CONTENDER), BATTERY[15:]))
        zero = copy.deepcopy(base)
        zero["benchmarks"][0]["real_time"] = 0
        zero_time = scratch.write("zero.json", zero)
        fortnights = copy.deepcopy(base)
        fortnights["benchmarks"][3]["time_unit"] = "fortnight"
        unknown_unit = scratch.write("unit.json", fortnights)
        output = os.path.join(scratch.path, "out.png")
        a_folder = os.path.join(scratch.path, "folder.svg")
        os.mkdir(a_folder)
        before = scratch.entries()
        cases = [
            ("no report", [], "needs two or more reports"),
            ("an unknown option", ["--colour", BASELINE, CONTENDER], "unrecognized arguments: --colour"),
            ("-o without its path", [BASELINE, CONTENDER, "-o"], "argument -o/--output: expected one argument"),
            ("one report", [BASELINE], "needs two or more reports"),
            ("a file that is not JSON", [BASELINE, not_json], "not.json is not JSON"),
            ("plain text", [text, BASELINE], "notes.txt is not JSON"),
            ("JSON that is no report", [BASELINE, a_list], "list.json is not a Google Benchmark JSON report"),
            ("a report without tevu-bench's context", [BASELINE, foreign],
             "foreign.json is not a tevu-bench report: its context has no ext80"),
            ("another program's report", [other_program, BASELINE], "other.json is not a tevu-bench report"),
            ("a report of no kernel", [BASELINE, no_kernels], "empty.json holds no tevu-bench kernel"),
            ("no kernel in common with the first", [shifts, BASELINE, churn],
             "churn.json has no kernel in common with"),
            ("a kernel timed at zero", [zero_time, BASELINE], "zero.json: 01_shift/int16 has a real_time of 0"),
            ("an unknown time unit", [BASELINE, unknown_unit],
             "unit.json: 01_shift/int16 has no real_time in a known time unit"),
            ("a report that does not exist", [BASELINE, os.path.join(scratch.path, "absent.json")],
             "cannot read"),
            ("an unknown extension", ["-o", os.path.join(scratch.path, "out.pdf"), BASELINE, CONTENDER],
             "the picture is a .png or a .svg file"),
            ("no extension", ["-o", os.path.join(scratch.path, "out"), BASELINE, CONTENDER],
             "the picture is a .png or a .svg file"),
            ("a folder that does not exist", ["-o", os.path.join(scratch.path, "absent", "out.png"),
                                              BASELINE, CONTENDER], "cannot write"),
            ("an output that is a folder", ["-o", a_folder, BASELINE, CONTENDER], "cannot write"),
        ]
        for what, arguments, message in cases:
            with self.subTest(what):
                if "-o" not in arguments:
                    arguments = ["-o", output] + arguments
                result = run_plot(arguments)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertTrue(result.stderr.startswith("tevu-plot: "), result.stderr)
                self.assertIn(message, result.stderr)
                self.assertNotIn("Traceback", result.stderr)
                self.assertEqual(scratch.entries(), before)

    def test_a_picture_that_fails_half_written_leaves_no_file(self):
        # A full disk: the picture's bytes start to go out, then the write
        # fails. Neither the output nor the half-written scratch file stays.
        import errno
        from unittest import mock
        import matplotlib.figure

        def half_written(figure, file, **options):
            file.write(b"\x89PNG")
            raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))

        scratch = Scratch()
        self.addCleanup(scratch.cleanup)
        output = os.path.join(scratch.path, "out.png")
        with mock.patch.object(matplotlib.figure.Figure, "savefig", half_written), \
                contextlib.redirect_stderr(io.StringIO()):
            with self.assertRaises(tevu_plot.InputError) as refused:
                tevu_plot.run(["-o", output, BASELINE, CONTENDER])
        self.assertIn("No space left on device", str(refused.exception))
        self.assertEqual(scratch.entries(), [])

    def test_a_write_that_fails_leaves_no_file(self):
        # /proc refuses new files even to root, so for root the write itself
        # fails after the reports were read and the picture drawn; any other
        # user is refused the folder before. Either way one line says so.
        result = run_plot(["-o", "/proc/tevu-comparison.png", BASELINE, CONTENDER])
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertRegex(result.stderr, r"(^|\n)tevu-plot: cannot write /proc/tevu-comparison\.png")
        self.assertFalse(os.path.exists("/proc/tevu-comparison.png"))


# --- tevu-rate sweeps ---------------------------------------------------------

SWEEP = os.path.join(RECORDED, "sweep-2.json")
NOISY = os.path.join(RECORDED, "noisy-format-2.json")


def sweep_throughputs(report):
    """(copies, throughput) of each step, worked out from the copies' stamps:
    copies x the single copy's figure over the step's slowest figure."""
    single = report["single"]["end_us"] - report["single"]["start_us"]
    return [(step["copies"], step["copies"] * single / max(r["end_us"] - r["start_us"] for r in step["runs"]))
            for step in report["steps"]]


def edited(report, change):
    changed = copy.deepcopy(report)
    change(changed)
    return changed


class CyclePictures(unittest.TestCase):
    """The cycles picture of one tevu-bench report with the cycle counters,
    drawn as a user draws it, and the recorded report it is drawn from."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = Scratch()
        cls.json = read_json(CYCLES)
        cls.runs = {b["name"]: b for b in cls.json["benchmarks"]}
        cls.svg = os.path.join(cls.scratch.path, "cycles.svg")
        result = run_plot(["-o", cls.svg, CYCLES])
        if result.returncode != 0:
            raise AssertionError(result.stderr)
        # Without -o: tevu-cycles.png in the working folder.
        result = run_plot([CYCLES], cwd=cls.scratch.path)
        if result.returncode != 0:
            raise AssertionError(result.stderr)
        cls.png = os.path.join(cls.scratch.path, "tevu-cycles.png")

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_the_recorded_counters_are_every_kernels_and_make_its_time(self):
        # cycles per step x steps / MHz is the run's time in microseconds.
        self.assertEqual(sorted(self.runs), sorted(BATTERY))
        clock = float(self.json["context"]["clock_mhz_before"])
        for kernel, run in self.runs.items():
            with self.subTest(kernel):
                self.assertEqual(run["time_unit"], "ms")
                microseconds = run["cycles_per_step"] * run["steps"] / clock
                self.assertAlmostEqual(microseconds / (run["real_time"] * 1000), 1, delta=0.02)
                self.assertEqual(run["floor_cycles_per_step"],
                                 max(run["chain_cycles_per_step"], run["unit_cycles_per_step"]))

    def test_the_kernels_are_in_battery_order_and_family_colours(self):
        texts = svg_texts(self.svg)
        labels = sorted((y, t) for t, _, y in texts if t in BATTERY)
        self.assertEqual([t for _, t in labels], BATTERY)
        fills = {}
        for element in svg_text_elements(self.svg):
            label = "".join(element.itertext())
            if label in BATTERY:
                fills.setdefault(label.split("_")[1].split("/")[0], set()).add(svg_fill(element))
        expected = {family: {colour} for family, (_, _, colour) in tevu_plot.FAMILIES.items()}
        self.assertEqual(fills, expected)

    def test_each_kernel_has_its_cycles_floor_and_ratio_and_the_headline_counts_those_near(self):
        words = [t for t, _, _ in svg_texts(self.svg)]
        near = 0
        for kernel in BATTERY:
            cycles = self.runs[kernel]["cycles_per_step"]
            floor = self.runs[kernel]["floor_cycles_per_step"]
            near += cycles / floor < 1.1
            self.assertIn(f"{cycles:.3g} / {floor:.3g}  {cycles / floor:.3f}\u00d7", words, kernel)
        headline = [t for t in words if "of their floor" in t and t.startswith(self.json["context"]["cpu"])]
        self.assertEqual(len(headline), 1, words)
        self.assertIn(f"{near} of 22 kernels within 10% of their floor", headline[0])
        self.assertIn(f"clock {self.json['context']['clock_mhz_before']} MHz before", headline[0])

    def test_png_is_written_under_the_cycles_default_name(self):
        width, _ = png_size(self.png)
        self.assertEqual(width, 1050)

    def test_repetitions_give_their_median_and_a_spread_is_no_count(self):
        # Three repetitions of each kernel, as --benchmark_repetitions=3
        # writes them, with their median and stddev aggregates: the figures
        # are the repetitions' medians, the stddev's zero floor is passed by.
        report = copy.deepcopy(self.json)
        entries = []
        for run in report["benchmarks"]:
            repetitions = []
            for index, factor in enumerate((1.0, 1.3, 0.9)):
                repetition = dict(run, run_type="iteration", repetition_index=index)
                repetition["cycles_per_step"] = run["cycles_per_step"] * factor
                repetitions.append(repetition)
            stddev = dict(run, name=run["name"] + "_stddev", run_type="aggregate",
                          aggregate_name="stddev", floor_cycles_per_step=0.0)
            entries.extend(repetitions + [stddev])
        report["benchmarks"] = entries
        path = self.scratch.write("repeated.json", report)
        output = os.path.join(self.scratch.path, "repeated.svg")
        result = run_plot(["-o", output, path])
        self.assertEqual(result.returncode, 0, result.stderr)
        words = [t for t, _, _ in svg_texts(output)]
        for kernel in BATTERY:
            cycles = self.runs[kernel]["cycles_per_step"]
            floor = self.runs[kernel]["floor_cycles_per_step"]
            self.assertIn(f"{cycles:.3g} / {floor:.3g}  {cycles / floor:.3f}\u00d7", words, kernel)

    def test_a_counter_that_is_no_positive_number_is_refused(self):
        for value in (0, -1.5, "12", None):
            with self.subTest(value=value):
                report = copy.deepcopy(self.json)
                report["benchmarks"][8]["floor_cycles_per_step"] = value
                path = self.scratch.write("bad.json", report)
                output = os.path.join(self.scratch.path, "bad.png")
                result = run_plot(["-o", output, path])
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
                self.assertIn("bad.json: 09_arith/int16 has a floor_cycles_per_step of", result.stderr)
                self.assertFalse(os.path.exists(output))


class SweepFigures(unittest.TestCase):
    """The throughput, the per-kernel scaling and the drift tevu-plot draws
    of a recorded tevu-rate sweep."""

    @classmethod
    def setUpClass(cls):
        cls.json = read_json(SWEEP)
        cls.report = tevu_plot.read_rate_report(SWEEP, cls.json)

    def test_recorded_sweep_doubles_to_its_largest_step(self):
        counts = [step["copies"] for step in self.json["steps"]]
        self.assertEqual(counts[0], 1)
        self.assertGreaterEqual(len(counts), 3, "a sweep of too few steps to show anything")
        for smaller, larger in zip(counts, counts[1:-1]):
            self.assertEqual(larger, 2 * smaller)

    def test_each_steps_throughput_is_its_copies_work_over_one_copys(self):
        expected = sweep_throughputs(self.json)
        points = tevu_plot.sweep_points(self.report)
        self.assertEqual([c for c, _ in points], [c for c, _ in expected])
        for (copies, throughput), (_, want) in zip(points, expected):
            self.assertAlmostEqual(throughput, want, delta=1e-12, msg=f"{copies} copies")
        # tevu-rate's own figure, to its four places.
        for point, step in zip(points, self.json["steps"]):
            self.assertAlmostEqual(point[1], step["throughput"], delta=0.00005)

    def test_a_report_of_one_step_starts_from_one_copy_alone(self):
        largest = edited(self.json, lambda r: r.update(steps=r["steps"][-1:]))
        points = tevu_plot.sweep_points(tevu_plot.read_rate_report("one.json", largest))
        self.assertEqual(points[0], (1, 1.0))
        self.assertEqual(points[1:], sweep_throughputs(largest))

    def test_each_kernels_scaling_is_its_time_alone_over_its_median_under_load(self):
        step = self.json["steps"][-1]
        scaling = tevu_plot.kernel_scaling(self.report)
        self.assertEqual(list(scaling), BATTERY)
        for index, kernel in enumerate(BATTERY):
            loaded = statistics.median(run["kernel_us"][index] for run in step["runs"])
            want = step["copies"] * self.json["single"]["kernel_us"][index] / loaded
            self.assertAlmostEqual(scaling[kernel], want, delta=1e-12, msg=kernel)

    def test_the_drift_is_the_spread_of_the_largest_steps_starts_and_ends(self):
        runs = self.json["steps"][-1]["runs"]
        starts = [r["start_us"] for r in runs]
        ends = [r["end_us"] for r in runs]
        self.assertEqual(tevu_plot.drift(self.report), (max(starts) - min(starts), max(ends) - min(ends)))
        first, second = tevu_plot.sweep_headline(self.report)
        self.assertIn(self.json["context"]["cpu"], first)
        self.assertIn(f"started within {(max(starts) - min(starts)) / 1000:.1f} ms", second)
        self.assertIn(f"ended within {(max(ends) - min(ends)) / 1000:.1f} ms", second)


class SweepVerdicts(unittest.TestCase):
    """The copies' spread, the kernels too short to judge, the names and the
    noisy verdict, from the recorded sweep and the hand-made report of
    format 2 (bench/recorded/noisy-format-2.json: two CPUs, the single copy
    and a second baseline run, a step of one copy and one of two, the
    second copy's heap kernels twice as slow, and two reasons for its
    noisy verdict)."""

    @classmethod
    def setUpClass(cls):
        cls.json = read_json(SWEEP)
        cls.report = tevu_plot.read_rate_report(SWEEP, cls.json)
        cls.noisy_json = read_json(NOISY)
        cls.noisy = tevu_plot.read_rate_report(NOISY, cls.noisy_json)

    def test_each_kernels_spread_runs_from_its_slowest_copy_to_its_fastest(self):
        for what, data, report in (("recorded", self.json, self.report), ("format 2", self.noisy_json, self.noisy)):
            spread = tevu_plot.kernel_spread(report)
            self.assertEqual(list(spread), BATTERY, what)
            for index, kernel in enumerate(BATTERY):
                times = [run["kernel_us"][index] for run in data["steps"][-1]["runs"]]
                alone = data["single"]["kernel_us"][index]
                low, high = spread[kernel]
                self.assertAlmostEqual(low, alone / max(times), delta=1e-12, msg=f"{what} {kernel}")
                self.assertAlmostEqual(high, alone / min(times), delta=1e-12, msg=f"{what} {kernel}")
        # The second copy's heap kernels took twice as long: half the ideal.
        self.assertAlmostEqual(tevu_plot.kernel_spread(self.noisy)[BATTERY[-1]][0], 0.5, delta=1e-12)

    def test_kernels_under_a_millisecond_alone_are_too_short_to_judge(self):
        for what, data, report in (("recorded", self.json, self.report), ("format 2", self.noisy_json, self.noisy)):
            expected = {k for k, us in zip(BATTERY, data["single"]["kernel_us"]) if us < 1000}
            # A fixture of only short or only long kernels cannot tell the
            # bound from a constant.
            self.assertTrue(0 < len(expected) < len(BATTERY), what)
            self.assertEqual(tevu_plot.too_short(report), expected, what)
        # The bound itself: 999 us is too short, 1000 us is not (the sum
        # kept by the ninth kernel, whose time is long either way).
        def at_the_bound(r):
            times = r["single"]["kernel_us"]
            total = sum(times)
            times[0], times[4] = 999, 1000
            times[8] += total - sum(times)
        edge = tevu_plot.read_rate_report("edge.json", edited(self.json, at_the_bound))
        self.assertIn(BATTERY[0], tevu_plot.too_short(edge))
        self.assertNotIn(BATTERY[4], tevu_plot.too_short(edge))

    def test_a_report_is_named_by_its_host_and_date(self):
        cases = [
            ("recorded", "2026-12-26T04:21:23+00:00", "vm, 2026-12-26 04:21:23 UTC (x.json)"),
            ("another zone, told in UTC", "2026-12-26T05:21:23+01:00", "vm, 2026-12-26 04:21:23 UTC (x.json)"),
            ("no zone: as given", "2026-12-26T04:21:23", "vm, 2026-12-26T04:21:23 (x.json)"),
            ("not a date: as given", "yesterday", "vm, yesterday (x.json)"),
            ("no date", None, "vm, date not recorded (x.json)"),
        ]
        for what, date, title in cases:
            with self.subTest(what):
                def change(r):
                    if date is None:
                        del r["context"]["date"]
                    else:
                        r["context"]["date"] = date
                report = tevu_plot.read_rate_report("some/x.json", edited(self.json, change))
                self.assertEqual(report.title, title)

    def test_a_report_of_format_2_gives_its_verdict_and_format_1_none(self):
        self.assertIs(self.noisy.noisy, True)
        self.assertEqual(self.noisy.noise_reasons, self.noisy_json["noise_reasons"])
        self.assertIsNone(self.report.noisy)
        clean = edited(self.noisy_json, lambda r: r.update(noisy=False, noise_reasons=[]))
        self.assertIs(tevu_plot.read_rate_report("clean.json", clean).noisy, False)
        lines = tevu_plot.noise_lines(self.noisy)
        self.assertTrue(lines[0].lstrip().startswith("Noisy"), lines)
        joined = " ".join(line.strip() for line in lines)
        for reason in self.noisy_json["noise_reasons"]:
            self.assertIn(reason, joined)
        self.assertEqual(tevu_plot.noise_lines(self.report), [])
        self.assertEqual(tevu_plot.noise_lines(tevu_plot.read_rate_report("clean.json", clean)), [])


class SweepPictureContents(unittest.TestCase):
    """What the sweep picture holds, read from its artists: three recorded
    sweeps of one host, told apart by their dates, and the noisy report."""

    @classmethod
    def setUpClass(cls):
        cls.paths = [os.path.join(RECORDED, f"sweep-{n}.json") for n in (1, 2, 3)]
        cls.data = [read_json(path) for path in cls.paths]
        cls.reports = [tevu_plot.read_rate_report(p, d) for p, d in zip(cls.paths, cls.data)]
        cls.figure = tevu_plot.sweep_figure(cls.reports)
        cls.renderer = rendered(cls.figure)
        cls.curve, cls.bars = cls.figure.axes

    def artist(self, kind, gid):
        found = [a for a in self.bars.get_children() if isinstance(a, kind) and a.get_gid() == gid]
        self.assertEqual(len(found), 1, gid)
        return found[0]

    def test_each_bar_carries_its_copies_spread(self):
        from matplotlib.lines import Line2D
        for index, data in enumerate(self.data):
            for position, kernel in enumerate(BATTERY):
                times = [run["kernel_us"][position] for run in data["steps"][-1]["runs"]]
                alone = data["single"]["kernel_us"][position]
                line = self.artist(Line2D, f"spread {kernel} {index}")
                low, high = line.get_xdata()
                self.assertAlmostEqual(low, alone / max(times), delta=1e-12, msg=kernel)
                self.assertAlmostEqual(high, alone / min(times), delta=1e-12, msg=kernel)
                # The whisker is drawn through its bar's middle.
                bar = self.artist(Rectangle, f"bar {kernel} {index}")
                self.assertAlmostEqual(line.get_ydata()[0], bar.get_y() + bar.get_height() / 2, delta=1e-9)

    def test_kernels_too_short_to_judge_are_pale_and_say_so(self):
        for index, data in enumerate(self.data):
            for position, kernel in enumerate(BATTERY):
                short = data["single"]["kernel_us"][position] < 1000
                value = self.artist(Text, f"value {kernel} {index}").get_text()
                self.assertEqual("too short to judge" in value, short, f"{kernel}: {value}")
                self.assertEqual(self.artist(Rectangle, f"bar {kernel} {index}").get_alpha() < 1, short, kernel)

    def test_a_legend_names_each_report_by_its_host_and_date(self):
        self.assertEqual(len(self.figure.legends), 1)
        entries = [t.get_text() for t in self.figure.legends[0].get_texts()]
        self.assertEqual(entries, [f"vm, {d['context']['date'][:10]} {d['context']['date'][11:19]} UTC "
                                   f"({os.path.basename(p)})" for p, d in zip(self.paths, self.data)])
        self.assertEqual(len(set(entries)), 3)
        # No footnote in a typewriter face: the only monospace texts are the
        # kernels' names beside the bars.
        texts = self.figure.findobj(Text)
        monospace = {t.get_text() for t in texts if "monospace" in t.get_fontfamily() and t.get_text()}
        self.assertEqual(monospace, set(BATTERY))

    def test_value_labels_stay_clear_of_the_ideal_line(self):
        from matplotlib.lines import Line2D
        ideal = self.artist(Line2D, "ideal")
        ideal_x = self.bars.transData.transform((ideal.get_xdata()[0], 0))[0]
        shares = [self.artist(Rectangle, f"bar {k} {i}").get_width() for k in BATTERY for i in range(3)]
        # Bars end close to and past the ideal, where a label beside its
        # bar's end would cross the line.
        self.assertTrue(any(abs(share - 1) < 0.05 for share in shares))
        values = [self.artist(Text, f"value {k} {i}") for k in BATTERY for i in range(3)]
        for value in values:
            extent = value.get_window_extent(self.renderer)
            self.assertGreater(extent.x0, ideal_x, value.get_text())
            for share in shares:
                self.assertGreater(extent.x0, self.bars.transData.transform((share, 0))[0], value.get_text())
        self.assertEqual(overlapping([(v.get_text() + v.get_gid(), v.get_window_extent(self.renderer))
                                      for v in values]), [])

    def test_axis_labels_are_plain_words(self):
        for axes in (self.curve, self.bars):
            for label in (axes.get_xlabel(), axes.get_ylabel()):
                if label:
                    self.assertRegex(label, r"^[A-Za-z][A-Za-z ,']*$")
        self.assertTrue(self.curve.get_ylabel() and self.bars.get_xlabel())

    def test_the_headline_says_when_a_report_is_noisy(self):
        noisy_json = read_json(NOISY)
        clean_json = edited(noisy_json, lambda r: r.update(noisy=False, noise_reasons=[]))
        cases = [
            ("noisy, beside a report of format 1", [(NOISY, noisy_json), (SWEEP, read_json(SWEEP))],
             noisy_json["noise_reasons"]),
            ("clean, of format 2", [("clean.json", clean_json)], []),
            ("of format 1", [(SWEEP, read_json(SWEEP))], []),
        ]
        for what, given, reasons in cases:
            with self.subTest(what):
                figure = tevu_plot.sweep_figure([tevu_plot.read_rate_report(p, d) for p, d in given])
                red = [t.get_text() for t in figure.texts if t.get_color() == tevu_plot.SWEEP_NOISY_COLOUR]
                self.assertEqual(bool(red), bool(reasons), red)
                said = " ".join(line.strip() for line in red)
                for reason in reasons:
                    self.assertIn(reason, said)
                if red:
                    # Right under its own report's headline.
                    texts = [t.get_text() for t in figure.texts]
                    first = texts.index(red[0])
                    self.assertIn("(noisy-format-2.json)", texts[first - 2])


class SweepPictures(unittest.TestCase):
    """The picture of a sweep, drawn as a user draws it."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = Scratch()
        cls.json = read_json(SWEEP)
        other = edited(cls.json, lambda r: r["context"].update(host_name="machine-b"))
        cls.other = cls.scratch.write("machine-b.json", other)
        cls.svg = os.path.join(cls.scratch.path, "sweep.svg")
        result = run_plot(["-o", cls.svg, SWEEP])
        if result.returncode != 0:
            raise AssertionError(result.stderr)
        cls.two = os.path.join(cls.scratch.path, "two.svg")
        result = run_plot(["-o", cls.two, SWEEP, cls.other])
        if result.returncode != 0:
            raise AssertionError(result.stderr)
        # Without -o: tevu-sweep.png in the working folder.
        result = run_plot([SWEEP], cwd=cls.scratch.path)
        if result.returncode != 0:
            raise AssertionError(result.stderr)
        cls.png = os.path.join(cls.scratch.path, "tevu-sweep.png")

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_the_curve_has_every_step_and_the_ideal_line(self):
        words = [t for t, _, _ in svg_texts(self.svg)]
        self.assertIn("ideal ", words)
        # The ideal is the one dashed grey line: from one copy at 1x to past
        # the largest step, rising to the right (SVG's y grows downwards).
        ideal = [e for e in ElementTree.parse(self.svg).getroot().iter("{http://www.w3.org/2000/svg}path")
                 if "stroke-dasharray" in e.get("style", "") and "#888888" in e.get("style", "")]
        self.assertEqual(len(ideal), 1, "no dashed grey ideal line")
        points = [float(v) for v in ideal[0].get("d").replace("M", " ").replace("L", " ").split()]
        self.assertEqual(len(points), 4, ideal[0].get("d"))
        x0, y0, x1, y1 = points
        self.assertLess(x0, x1)
        self.assertGreater(y0, y1)
        counts = [str(c) for c, _ in sweep_throughputs(self.json)]
        for copies, throughput in sweep_throughputs(self.json):
            self.assertIn(f"{throughput:.2f}\u00d7", words, f"{copies} copies")
            self.assertIn(str(copies), words, f"no tick for {copies} copies")
        self.assertEqual(len(counts), len(set(counts)))

    def test_the_kernels_are_in_battery_order_and_family_colours(self):
        texts = svg_texts(self.svg)
        labels = sorted((y, t) for t, _, y in texts if t in BATTERY)
        self.assertEqual([t for _, t in labels], BATTERY)
        fills = {}
        for element in svg_text_elements(self.svg):
            label = "".join(element.itertext())
            if label in BATTERY:
                fills.setdefault(label.split("_")[1].split("/")[0], set()).add(svg_fill(element))
        expected = {family: {colour} for family, (_, _, colour) in tevu_plot.FAMILIES.items()}
        self.assertEqual(fills, expected)
        copies = self.json["steps"][-1]["copies"]
        scaling = tevu_plot.kernel_scaling(tevu_plot.read_rate_report(SWEEP, self.json))
        words = [t for t, _, _ in texts]
        for kernel in BATTERY:
            self.assertTrue(any(t.startswith(f"{scaling[kernel]:.1f}\u00d7 of {copies}") for t in words), kernel)

    def test_the_headline_names_the_machine_and_its_throughput(self):
        words = [t for t, _, _ in svg_texts(self.svg)]
        copies, throughput = sweep_throughputs(self.json)[-1]
        headline = [t for t in words if "(sweep-2.json): " in t and "copies at once" in t]
        self.assertEqual(len(headline), 1, words)
        self.assertIn(self.json["context"]["cpu"], headline[0])
        self.assertIn(f"{copies} copies at once do {throughput:.2f}\u00d7 one copy's work", headline[0])

    def test_two_reports_are_two_curves_with_their_own_headlines(self):
        words = [t for t, _, _ in svg_texts(self.two)]
        headlines = [t for t in words if ("(sweep-2.json): " in t or "(machine-b.json): " in t) and "copies at once" in t]
        self.assertEqual(len(headlines), 2, words)
        self.assertTrue(any("machine-b" in t for t in words))
        self.assertEqual(sorted(t for t in words if t in BATTERY), sorted(BATTERY))

    def test_png_is_written_under_the_sweeps_default_name(self):
        width, _ = png_size(self.png)
        self.assertEqual(width, 1300)


class SweepBadInput(unittest.TestCase):
    """Every refusal of a sweep: one line on standard error, status 1, no
    picture."""

    def test_each_bad_sweep_is_refused_without_a_picture(self):
        scratch = Scratch()
        self.addCleanup(scratch.cleanup)
        sweep = read_json(SWEEP)

        def write(name, change):
            return scratch.write(name, edited(sweep, change))

        def drop(path, key):
            return lambda r: path(r).pop(key)

        cases = [
            ("a tevu-bench report after a sweep", [SWEEP, BASELINE],
             "release.json is not a tevu-rate report"),
            ("a sweep after a tevu-bench report", [BASELINE, SWEEP], "sweep-2.json is a tevu-rate report"),
            ("another format", [write("format.json", lambda r: r.update(format=3))],
             "format.json is a tevu-rate report of format 3"),
            ("format 2 without its verdict", [scratch.write("verdict.json", edited(read_json(NOISY), drop(lambda r: r, "noisy")))],
             "verdict.json: a report of format 2 has noisy, true or false, and noise_reasons"),
            ("format 2 with its verdict as text", [scratch.write("text.json", edited(read_json(NOISY), lambda r: r.update(noisy="true")))],
             "text.json: a report of format 2 has noisy"),
            ("format 2 with a reason that is no text", [scratch.write("reason.json", edited(read_json(NOISY), lambda r: r["noise_reasons"].append(7)))],
             "reason.json: a report of format 2 has noisy"),
            ("a context without its build", [write("context.json", drop(lambda r: r["context"], "ext80"))],
             "context.json: its context lacks one of"),
            ("other kernels", [write("kernels.json", lambda r: r["kernels"].reverse())],
             "kernels.json does not name the battery's 22 kernels in order"),
            ("no single copy", [write("single.json", drop(lambda r: r, "single"))],
             "single.json: the single copy is not a copy's record"),
            ("no step", [write("steps.json", lambda r: r.update(steps=[]))], "steps.json holds no step"),
            ("a step short of a run", [write("runs.json", lambda r: r["steps"][-1]["runs"].pop())],
             "runs.json: step"),
            ("steps out of order", [write("order.json", lambda r: r["steps"].reverse())],
             "has no more copies than the one before"),
            ("a kernel's time missing", [write("times.json", lambda r: r["single"]["kernel_us"].pop())],
             "times.json: the single copy has no time for each of the 22 kernels"),
            ("kernel times that do not add up", [write("sum.json", lambda r: r["single"]["kernel_us"].__setitem__(0, r["single"]["kernel_us"][0] + 1))],
             "sum.json: the single copy's figure is not its end less its start"),
            ("a figure of zero", [write("zero.json", lambda r: r["single"].update(end_us=r["single"]["start_us"], figure_us=0, kernel_us=[0] * 22))],
             "zero.json: the single copy's figure is not"),
            ("a copy's CPU as text", [write("cpu.json", lambda r: r["steps"][-1]["runs"][0].update(cpu="0"))],
             "cpu.json: copy 1 of step"),
        ]
        output = os.path.join(scratch.path, "out.png")
        before = scratch.entries()
        for what, reports, message in cases:
            with self.subTest(what):
                result = run_plot(["-o", output] + reports)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertTrue(result.stderr.startswith("tevu-plot: "), result.stderr)
                self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertEqual(scratch.entries(), before)


if __name__ == "__main__":
    unittest.main()
