# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
"""Tests of tevu-fleet on synthetic fleets made from the recorded sweep
bench/recorded/sweep-1.json (synthetic_fleet.py), each with one planted
difference, and of its reference and its node_exporter metrics.

    /usr/bin/python3 tevu_fleet_test.py [TestClass ...]
"""

import contextlib
import io
import itertools
import json
import math
import os
import re
import statistics
import subprocess
import sys
import tempfile
import unittest

import synthetic_fleet

tevu_fleet = synthetic_fleet.load_fleet_module()
BASE = synthetic_fleet.Base(synthetic_fleet.recorded_report())
SLOW_NODE = "node007"
FLEET_SIZE = 20


def run_fleet(*arguments):
    """(status, stdout, stderr) of tevu-fleet's command line, run in this
    process as main() runs it."""
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        try:
            status = tevu_fleet.run([str(a) for a in arguments])
        except tevu_fleet.InputError as error:
            print(f"{tevu_fleet.PROGRAM}: {error}", file=sys.stderr)
            status = 2
    return status, out.getvalue(), err.getvalue()


def write_reports(folder, reports):
    os.makedirs(folder, exist_ok=True)
    for name, report in reports.items():
        with open(os.path.join(folder, f"{name}.json"), "w", encoding="utf-8") as file:
            json.dump(report, file)
    return folder


def flagged_lines(stdout):
    """The verdict lines: those before the summary, which begins with a
    count of nodes."""
    lines = stdout.splitlines()
    end = next(i for i, line in enumerate(lines) if re.match(r"\d+ nodes? in \d+ group", line))
    return lines[:end], lines[end:]


class TempDir(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.dir = self.scratch.name

    def tearDown(self):
        self.scratch.cleanup()


# Each planted difference: what it is, node_report's keyword arguments for the
# slow node, the words its line must hold, the words it must not, and the
# status.
PLANTED = [
    ("one kernel slower", {"kernel_factors": synthetic_fleet.kernel_factors(1.30, [14])},
     [r"^node007: ", r"slower in arith \(15_arith/ext80 1\.[23]\d\u00d7\)"],
     ["every kernel", "CPU "], 1),
    ("every kernel slower", {"kernel_factors": synthetic_fleet.kernel_factors(1.15)},
     [r"^node007: slower as a whole, 1\.1\d\u00d7 the group's median", r"every kernel 1\.1\d\u00d7"],
     ["slower in", "CPU "], 1),
    ("one CPU slower", {"cpu_factors": {4: 1.25}},
     [r"^node007: CPU 4 1\.2\d\u00d7 its siblings' median$"], ["slower", "kernel"], 1),
    ("a noisy node, slow as well",
     {"noisy_reasons": ["steal was 7.2% of the copies' CPU time"],
      "kernel_factors": synthetic_fleet.kernel_factors(1.30)},
     [r"^node007: not measured cleanly \(steal was 7\.2% of the copies' CPU time\)"],
     ["slower", "every kernel"], 1),
]


class PlantedDifferences(TempDir):
    """A fleet of like nodes with one node planted different is screened to
    name that node alone, with the verdict that fits the difference."""

    def test_each_planted_difference_is_named_alone(self):
        for what, planted, wanted, unwanted, status in PLANTED:
            with self.subTest(what):
                folder = write_reports(os.path.join(self.dir, what),
                                       synthetic_fleet.fleet(BASE, FLEET_SIZE, 11,
                                                             planted={SLOW_NODE: planted}))
                code, out, err = run_fleet("screen", folder)
                self.assertEqual((code, err), (status, ""), out)
                lines, summary = flagged_lines(out)
                self.assertEqual(len(lines), 1, out)
                for pattern in wanted:
                    self.assertRegex(lines[0], pattern)
                for word in unwanted:
                    self.assertNotIn(word, lines[0])
                self.assertRegex(summary[0], r"^20 nodes in 1 group ")

    def test_a_clean_fleet_exits_0_with_only_the_summary(self):
        folder = write_reports(self.dir, synthetic_fleet.fleet(BASE, FLEET_SIZE, 11))
        code, out, _ = run_fleet("screen", folder)
        self.assertEqual(code, 0, out)
        lines, summary = flagged_lines(out)
        self.assertEqual(lines, [])
        self.assertIn("0 out, 0 not measured cleanly, 20 within their bands", summary[0])
        self.assertIn("band from its 20 clean nodes", summary[1])

    def test_a_cpu_is_judged_against_the_copies_spread_not_the_nodes(self):
        # Nodes 4% apart, copies within 0.5% of their node's median: a CPU
        # 15% slower stands out among the copies, though not among the nodes.
        reports = synthetic_fleet.fleet(BASE, FLEET_SIZE, 12, noise=0.005, node_noise=0.04,
                                        planted={SLOW_NODE: {"cpu_factors": {9: 1.15}}})
        nodes = [tevu_fleet.read_node(n, r) for n, r in reports.items()]
        groups, verdicts = tevu_fleet.screen(nodes, tevu_fleet.DEFAULT_THRESHOLD)
        self.assertGreater(groups[0].bands.figure.limit(tevu_fleet.DEFAULT_THRESHOLD), 1.15)
        self.assertEqual([(v.node.name, [c for c, _ in v.cpus]) for v in verdicts if v.out],
                         [(SLOW_NODE, [9])])

    def test_other_work_on_most_copies_leaves_a_kernel_alone(self):
        # Eight of fifteen copies met other work in 05_store/int16 (half as slow
        # again): the node's own time is its undisturbed copies'.
        disturbed = {copy: synthetic_fleet.kernel_factors(1.5, [4]) for copy in range(8)}
        reports = synthetic_fleet.fleet(BASE, FLEET_SIZE, 13,
                                        planted={SLOW_NODE: {"cpu_factors": disturbed}})
        nodes = [tevu_fleet.read_node(n, r) for n, r in reports.items()]
        _, verdicts = tevu_fleet.screen(nodes, tevu_fleet.DEFAULT_THRESHOLD)
        self.assertEqual([v.line() for v in verdicts if v.out], [])

    def test_a_kernel_shorter_than_a_millisecond_is_not_judged_alone(self):
        # 01_shift/int16 takes about 0.1 ms: twice that on one node of a
        # large group, or of three, is jitter, not a verdict; the same
        # factor on a kernel of milliseconds (05_store/int16) is one.
        for size in (FLEET_SIZE, 3):
            for index, wanted in ((0, []), (4, ["05_store/int16"])):
                with self.subTest(size=size, kernel=index):
                    planted = {SLOW_NODE if size == FLEET_SIZE else "node002":
                               {"kernel_factors": synthetic_fleet.kernel_factors(2.0, [index])}}
                    reports = synthetic_fleet.fleet(BASE, size, 14, planted=planted)
                    nodes = [tevu_fleet.read_node(n, r) for n, r in reports.items()]
                    groups, verdicts = tevu_fleet.screen(nodes, tevu_fleet.DEFAULT_THRESHOLD)
                    self.assertEqual([k for v in verdicts for k, _ in v.kernels], wanted)
                    self.assertIn("kernels under 1 ms not judged alone",
                                  tevu_fleet.group_line(groups[0], tevu_fleet.DEFAULT_THRESHOLD))

    def test_less_than_5_percent_is_no_verdict_however_alike_the_fleet(self):
        # At 0.1% noise the bands alone would be 2.5% wide (the 0.5% floor).
        for slower, out in ((1.03, False), (1.07, True)):
            with self.subTest(slower=slower):
                reports = synthetic_fleet.fleet(
                    BASE, FLEET_SIZE, 14, noise=0.001,
                    planted={SLOW_NODE: {"kernel_factors": synthetic_fleet.kernel_factors(slower)}})
                nodes = [tevu_fleet.read_node(n, r) for n, r in reports.items()]
                _, verdicts = tevu_fleet.screen(nodes, tevu_fleet.DEFAULT_THRESHOLD)
                self.assertEqual([v.node.name for v in verdicts if v.out], [SLOW_NODE] if out else [])

    def test_a_folder_gives_its_json_files_only(self):
        # tevu-screen.sbatch's folder holds the job's output beside the reports.
        folder = write_reports(self.dir, synthetic_fleet.fleet(BASE, 6, 11))
        with open(os.path.join(folder, "slurm-17.out"), "w", encoding="utf-8") as file:
            file.write("node003: ...\n")
        code, out, err = run_fleet("screen", folder)
        self.assertEqual((code, err), (0, ""), out)
        self.assertIn("6 nodes in 1 group", out)

    def test_a_noisy_node_is_left_out_of_the_band(self):
        # Ten noisy nodes twice as slow would drag the median, and call every
        # clean node fast and none slow; left out, they move nothing.
        planted = {f"node{n:03d}": {"noisy_reasons": ["load"],
                                    "kernel_factors": synthetic_fleet.kernel_factors(2.0)}
                   for n in range(1, 11)}
        planted[SLOW_NODE] = dict(planted[SLOW_NODE])
        planted["node015"] = {"kernel_factors": synthetic_fleet.kernel_factors(1.15)}
        nodes = [tevu_fleet.read_node(n, r)
                 for n, r in synthetic_fleet.fleet(BASE, 30, 3, planted=planted).items()]
        groups, verdicts = tevu_fleet.screen(nodes, tevu_fleet.DEFAULT_THRESHOLD)
        self.assertEqual([v.node.name for v in verdicts if v.out], ["node015"])
        self.assertEqual(sum(1 for v in verdicts if v.state == "noisy"), 10)
        median = statistics.median(n.figure for n in nodes if not n.noisy)
        self.assertAlmostEqual(groups[0].bands.figure.centre, median, delta=median * 1e-5)


# Each other kind of report: what differs, the context entries that make it
# differ, and the words the second group's line holds.
OTHER_GROUPS = [
    ("another compiler", {"compiler": "clang++ 14.0.6"}, "clang++ 14.0.6"),
    ("other flags", {"build_flags": "-O2"}, ", -O2, "),
    ("another tevu version", {"tevu_version": "1.1.0"}, "tevu 1.1.0"),
    ("another ext80 backend", {"ext80": "software"}, "ext80 software"),
    ("another processor", {"cpu": "Intel Xeon"}, "Intel Xeon, 15 CPUs"),
]


class Grouping(TempDir):
    """Reports of another build or processor are never judged against the
    rest, however slow, and the summary says how they were grouped."""

    def test_another_build_or_processor_is_a_group_of_its_own(self):
        slower = synthetic_fleet.kernel_factors(1.5)
        for what, context, words in OTHER_GROUPS:
            with self.subTest(what):
                planted = {f"node{n:03d}": {"context": context, "kernel_factors": slower}
                           for n in (3, 7)}
                folder = write_reports(os.path.join(self.dir, what),
                                       synthetic_fleet.fleet(BASE, FLEET_SIZE, 5, planted=planted))
                code, out, _ = run_fleet("screen", folder)
                self.assertEqual(code, 0, out)
                lines, summary = flagged_lines(out)
                self.assertEqual(lines, [])
                self.assertRegex(summary[0], r"^20 nodes in 2 groups of one build and processor")
                self.assertRegex(summary[1], r"^  group 1, 18 nodes: AMD EPYC, 15 CPUs")
                self.assertRegex(summary[2], r"^  group 2, 2 nodes: ")
                self.assertIn(words, summary[2])

    def test_another_cpu_count_is_another_processor(self):
        reports = synthetic_fleet.fleet(BASE, 12, 5)
        reports["small"] = synthetic_fleet.node_report(
            synthetic_fleet.Base(BASE.report, copies=8), "small",
            synthetic_fleet.numpy.random.default_rng(1),
            kernel_factors=synthetic_fleet.kernel_factors(1.5))
        nodes = [tevu_fleet.read_node(n, r) for n, r in reports.items()]
        groups, verdicts = tevu_fleet.screen(nodes, tevu_fleet.DEFAULT_THRESHOLD)
        self.assertEqual([(g.processor, len(g.nodes)) for g in groups],
                         [(("AMD EPYC", 15), 12), (("AMD EPYC", 8), 1)])
        self.assertFalse(any(v.out for v in verdicts))
        self.assertIn("one clean node, with no sibling to judge it by: only its CPUs judged",
                      tevu_fleet.group_line(groups[1], tevu_fleet.DEFAULT_THRESHOLD))


# Small groups: how many nodes, how much slower the last is, and whether it
# is out.
SMALL_GROUPS = [
    ("two nodes, one 10% slower", 2, 1.10, True),
    ("two nodes, one 1% slower", 2, 1.01, False),
    ("three nodes, one 10% slower", 3, 1.10, True),
    ("three nodes, one 1% slower", 3, 1.01, False),
    ("four nodes, one 10% slower", 4, 1.10, True),
]


class SmallGroups(unittest.TestCase):
    """Two to four nodes cannot measure their own spread: the band is the
    smallest one, about the faster node of two or the median of more."""

    def test_small_groups(self):
        for what, count, slower, out in SMALL_GROUPS:
            with self.subTest(what):
                last = f"node{count:03d}"
                reports = synthetic_fleet.fleet(
                    BASE, count, 2, noise=0.002,
                    planted={last: {"kernel_factors": synthetic_fleet.kernel_factors(slower)}})
                nodes = [tevu_fleet.read_node(n, r) for n, r in reports.items()]
                groups, verdicts = tevu_fleet.screen(nodes, tevu_fleet.DEFAULT_THRESHOLD)
                self.assertEqual([v.node.name for v in verdicts if v.out], [last] if out else [])
                self.assertEqual(groups[0].source, "small group")
                line = tevu_fleet.group_line(groups[0], tevu_fleet.DEFAULT_THRESHOLD)
                self.assertIn("the faster node" if count == 2 else "the median", line)
                self.assertIn(f"too few clean nodes ({count})", line)


def qn_scale(values):
    """Rousseeuw and Croux's Qn, from its definition: the k-th smallest of
    the pairwise distances, k = h(h - 1)/2 with h = n//2 + 1, times 2.2219
    and the small-sample factor n/(n + 1.4) (odd n) or n/(n + 3.8) (even)."""
    count = len(values)
    distances = sorted(abs(a - b) for a, b in itertools.combinations(values, 2))
    half = count // 2 + 1
    factor = count / (count + 1.4) if count % 2 else count / (count + 3.8)
    return 2.2219 * factor * distances[half * (half - 1) // 2 - 1]


class BandScale(unittest.TestCase):
    """A group's band is the Qn scale of its nodes' logarithms; above 400
    nodes, of an even subsample, close to the whole group's."""

    def test_the_band_is_the_qn_scale(self):
        for count in (20, 21, 600):
            with self.subTest(nodes=count):
                nodes = [tevu_fleet.read_node(n, r)
                         for n, r in synthetic_fleet.fleet(BASE, count, 30).items()]
                groups, _ = tevu_fleet.screen(nodes, tevu_fleet.DEFAULT_THRESHOLD)
                expected = qn_scale([math.log(n.figure) for n in nodes])
                self.assertGreater(expected, tevu_fleet.SIGMA_FLOOR)
                # The subsample of 400 errs by 2.5% (one standard deviation).
                self.assertAlmostEqual(groups[0].bands.figure.sigma, expected,
                                       delta=expected * (1e-9 if count <= 400 else 0.08))


class Names(TempDir):
    """A node is named by its scheduler's name, else its host's, and two
    reports of one name are told apart by their files."""

    def test_the_scheduler_name_comes_first_then_the_host_name(self):
        report = synthetic_fleet.fleet(BASE, 1, 1)["node001"]
        report["context"]["host_name"] = "host-a"
        self.assertEqual(tevu_fleet.read_node("r.json", report).name, "node001")
        report["context"]["scheduler"] = None
        self.assertEqual(tevu_fleet.read_node("r.json", report).name, "host-a")
        recorded = tevu_fleet.read_node("sweep-1.json", synthetic_fleet.recorded_report())
        self.assertEqual(recorded.name, "vm")

    def test_two_reports_of_one_name_are_named_apart(self):
        reports = synthetic_fleet.fleet(
            BASE, FLEET_SIZE, 4,
            planted={SLOW_NODE: {"kernel_factors": synthetic_fleet.kernel_factors(1.2)}})
        twin = reports.pop(SLOW_NODE)
        twin["context"]["scheduler"]["node_name"] = "node001"
        first = write_reports(os.path.join(self.dir, "a"), reports)
        second = write_reports(os.path.join(self.dir, "b"), {"node001": twin})
        code, out, _ = run_fleet("screen", first, second)
        self.assertEqual(code, 1, out)
        lines, _ = flagged_lines(out)
        self.assertEqual(len(lines), 1, out)
        self.assertTrue(lines[0].startswith(f"node001 ({os.path.join(second, 'node001.json')}): "),
                        lines[0])

    def test_a_format_1_report_is_read(self):
        path = os.path.join(os.path.dirname(synthetic_fleet.HERE), "bench", "recorded")
        code, out, err = run_fleet("screen", *(os.path.join(path, f"sweep-{n}.json")
                                               for n in (1, 2, 3)))
        self.assertEqual((code, err), (0, ""), out)
        # Three sweeps of one machine: one group, judged at the largest step
        # of 15 copies, and none out; the three share a host and are named
        # apart by their files.
        self.assertIn("3 nodes in 1 group", out)
        self.assertIn("group 1, 3 nodes: AMD EPYC, 15 CPUs;", out)
        nodes = tevu_fleet.read_nodes([os.path.join(path, "sweep-1.json"),
                                       os.path.join(path, "sweep-2.json")])
        self.assertEqual([n.label for n in nodes],
                         [f"vm ({os.path.join(path, f'sweep-{n}.json')})" for n in (1, 2)])


class BadInput(TempDir):
    """A file that is no tevu-rate report is named on standard error, with
    status 2, and nothing is judged."""

    CASES = [
        ("not JSON", "{", "is not JSON"),
        ("a tevu-bench report", None, "is not a tevu-rate report"),
        ("another format", {"format": 3}, "of format 3"),
        ("a kernel missing", {"kernels": tevu_fleet.BATTERY[:-1]}, "does not name the battery"),
        ("a figure that is not its kernels' sum", "figure", "is not the sum of its kernels"),
        ("a noisy verdict of the wrong kind", {"noisy": "yes"}, "noisy verdict"),
        ("no context", {"context": None}, "its context lacks"),
    ]

    def test_a_broken_file_is_named(self):
        for what, change, words in self.CASES:
            with self.subTest(what):
                folder = os.path.join(self.dir, what)
                reports = synthetic_fleet.fleet(BASE, 4, 1)
                write_reports(folder, reports)
                broken = os.path.join(folder, "node003.json")
                if isinstance(change, str) and change != "figure":
                    text = change
                elif change is None:
                    with open(os.path.join(os.path.dirname(synthetic_fleet.RECORDED),
                                           "release.json"), encoding="utf-8") as file:
                        text = file.read()
                else:
                    report = reports["node003"]
                    if change == "figure":
                        report["steps"][-1]["runs"][2]["figure_us"] += 1
                    else:
                        report.update(change)
                    text = json.dumps(report)
                with open(broken, "w", encoding="utf-8") as file:
                    file.write(text)
                code, out, err = run_fleet("screen", folder)
                self.assertEqual((code, out), (2, ""))
                self.assertTrue(err.startswith(f"tevu-fleet: {broken}"), err)
                self.assertIn(words, err)

    def test_missing_paths_and_bad_command_lines_exit_2(self):
        empty = os.path.join(self.dir, "empty")
        os.mkdir(empty)
        for what, arguments, words in [
                ("no such file", ["screen", os.path.join(self.dir, "gone.json")], "cannot read"),
                ("an empty folder", ["screen", empty], "no .json report"),
                ("no command", [], "needs a command"),
                ("a threshold of 0", ["screen", "--threshold", "0", empty], "above 0"),
                ("a picture of another kind", ["screen", "--picture", "x.gif", empty], ".png or a .svg"),
                ("metrics of another kind", ["export", "--prometheus", os.path.join(self.dir, "m.txt"),
                                             synthetic_fleet.RECORDED], "textfile is a .prom"),
        ]:
            with self.subTest(what):
                code, out, err = run_fleet(*arguments)
                self.assertEqual((code, out), (2, ""))
                self.assertRegex(err, f"^tevu-fleet: .*{re.escape(words)}")

    def test_the_program_exits_with_the_status(self):
        # The real executable, once: main() turns the error into status 2.
        result = subprocess.run([synthetic_fleet.FLEET, "screen", os.path.join(self.dir, "gone")],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 2)
        self.assertRegex(result.stderr, r"^tevu-fleet: cannot read .*gone")


class DefaultBand(unittest.TestCase):
    """The default threshold over many seeds of synthetic fleets of 40 like
    nodes at 1% noise: no clean fleet flags a node, and a node 10% slower is
    always found. The seeds are fixed, so the outcome is too."""

    SEEDS = 150

    def test_clean_fleets_flag_no_node(self):
        for seed in range(self.SEEDS):
            nodes = [tevu_fleet.read_node(n, r)
                     for n, r in synthetic_fleet.fleet(BASE, 40, 1000 + seed).items()]
            _, verdicts = tevu_fleet.screen(nodes, tevu_fleet.DEFAULT_THRESHOLD)
            self.assertEqual([v.line() for v in verdicts if v.out], [], f"seed {1000 + seed}")

    def test_a_node_10_percent_slower_is_always_found(self):
        planted = {SLOW_NODE: {"kernel_factors": synthetic_fleet.kernel_factors(1.10)}}
        for seed in range(self.SEEDS):
            nodes = [tevu_fleet.read_node(n, r) for n, r in
                     synthetic_fleet.fleet(BASE, 40, 2000 + seed, planted=planted).items()]
            _, verdicts = tevu_fleet.screen(nodes, tevu_fleet.DEFAULT_THRESHOLD)
            # Found as slower as a whole, or in every kernel alike.
            self.assertEqual([(v.node.name, bool(v.slow or v.uniform)) for v in verdicts if v.out],
                             [(SLOW_NODE, True)], f"seed {2000 + seed}")


class Reference(TempDir):
    """A reference keeps each group's bands; screening against it judges as
    the group itself would, and tells a fleet that moved as a whole."""

    def setUp(self):
        super().setUp()
        self.fleet = synthetic_fleet.fleet(
            BASE, FLEET_SIZE, 8,
            planted={SLOW_NODE: {"kernel_factors": synthetic_fleet.kernel_factors(1.3, [21])}})
        self.folder = write_reports(os.path.join(self.dir, "fleet"), self.fleet)
        code, out, err = run_fleet("reference", self.folder)
        self.assertEqual((code, err), (0, ""))
        self.reference = os.path.join(self.dir, "ref.json")
        with open(self.reference, "w", encoding="utf-8") as file:
            file.write(out)

    def test_the_fleet_against_its_own_reference_is_judged_alike(self):
        alone = run_fleet("screen", self.folder)
        against = run_fleet("screen", "--reference", self.reference, self.folder)
        self.assertEqual(alone[0], 1)
        self.assertEqual(flagged_lines(alone[1])[0], flagged_lines(against[1])[0])
        self.assertIn("judged against the reference's 20 nodes", against[1])

    def test_the_reference_keeps_medians_and_bands(self):
        with open(self.reference, encoding="utf-8") as file:
            document = json.load(file)
        self.assertEqual(len(document["groups"]), 1)
        group = document["groups"][0]
        self.assertEqual(group["processor"], {"cpu": "AMD EPYC", "cpus": 15})
        self.assertEqual(group["build"]["compiler"], "g++ 12.2.0")
        nodes = [tevu_fleet.read_node(n, r) for n, r in self.fleet.items()]
        median = statistics.median(n.figure for n in nodes)
        self.assertAlmostEqual(group["bands"]["figure_us"]["median"], median, delta=median * 1e-5)
        # Each node's lower quartile of its copies' times; the group's median
        # (of an even count, the middle two's geometric mean: a few ppm off).
        ext80 = statistics.median(
            statistics.quantiles([r["kernel_us"][14] for r in report["steps"][-1]["runs"]], n=4,
                                 method="inclusive")[0]
            for report in self.fleet.values())
        band = group["bands"]["kernel_us"]["15_arith/ext80"]
        self.assertAlmostEqual(band["median"], ext80, delta=ext80 * 1e-5)
        # 1% noise at each level: a spread of about 1%, never below the floor.
        self.assertTrue(tevu_fleet.SIGMA_FLOOR <= band["sigma"] < 0.02, band)

    def test_a_fleet_slower_as_a_whole_is_out_against_the_reference_only(self):
        later = write_reports(os.path.join(self.dir, "later"), synthetic_fleet.fleet(
            BASE, 6, 9, planted={f"node{n:03d}": {"kernel_factors": synthetic_fleet.kernel_factors(1.12)}
                                 for n in range(1, 7)}))
        self.assertEqual(run_fleet("screen", later)[0], 0)
        code, out, _ = run_fleet("screen", "--reference", self.reference, later)
        self.assertEqual(code, 1)
        lines, _ = flagged_lines(out)
        self.assertEqual(len(lines), 6, out)
        self.assertTrue(all("every kernel 1.1" in line for line in lines), out)

    def test_a_group_without_a_reference_judges_itself(self):
        other = write_reports(os.path.join(self.dir, "other"), synthetic_fleet.fleet(
            BASE, 6, 9, planted={f"node{n:03d}": {"context": {"cpu": "Intel Xeon"}} for n in range(1, 7)}))
        code, out, _ = run_fleet("screen", "--reference", self.reference, other)
        self.assertEqual(code, 0, out)
        self.assertIn("band from its 6 clean nodes", out)

    def test_a_file_that_is_no_reference_is_named(self):
        code, _, err = run_fleet("screen", "--reference", synthetic_fleet.RECORDED, self.folder)
        self.assertEqual(code, 2)
        self.assertIn(f"{synthetic_fleet.RECORDED} is not a tevu-fleet reference", err)


class Outputs(TempDir):
    """The verdicts as JSON, and the picture."""

    def setUp(self):
        super().setUp()
        self.folder = write_reports(os.path.join(self.dir, "fleet"), synthetic_fleet.fleet(
            BASE, FLEET_SIZE, 6,
            planted={SLOW_NODE: {"cpu_factors": {2: 1.3}},
                     "node011": {"noisy_reasons": ["load 9.5"]}}))

    def test_the_verdicts_as_json(self):
        path = os.path.join(self.dir, "verdicts.json")
        code, _, _ = run_fleet("screen", "--json", path, self.folder)
        self.assertEqual(code, 1)
        with open(path, encoding="utf-8") as file:
            document = json.load(file)
        states = {n["name"]: n["verdict"] for n in document["nodes"]}
        self.assertEqual(states.pop(SLOW_NODE), "out")
        self.assertEqual(states.pop("node011"), "noisy")
        self.assertEqual(set(states.values()), {"within"})
        slow = next(n for n in document["nodes"] if n["name"] == SLOW_NODE)
        self.assertEqual([c["cpu"] for c in slow["cpus_out"]], [2])
        self.assertEqual(document["groups"][0]["bands_from"], "group")
        self.assertEqual(sorted(os.listdir(self.dir)), ["fleet", "verdicts.json"])

    def test_the_picture_labels_the_flagged_nodes(self):
        svg = os.path.join(self.dir, "fleet.svg")
        code, _, err = run_fleet("screen", "--picture", svg, self.folder)
        self.assertEqual((code, err), (1, ""))
        with open(svg, encoding="utf-8") as file:
            text = file.read()
        self.assertIn(f"{SLOW_NODE} (CPU 2)", text)
        self.assertIn("node011 (noisy)", text)
        self.assertNotIn("node012 (", text)
        for column in list(tevu_fleet.FAMILIES) + ["figure", "slowest CPU"]:
            self.assertIn(f">{column}<", text)
        png = os.path.join(self.dir, "fleet.png")
        self.assertEqual(run_fleet("screen", "--picture", png, self.folder)[0], 1)
        with open(png, "rb") as file:
            self.assertEqual(file.read(8), b"\x89PNG\r\n\x1a\n")


SAMPLE = re.compile(r'^([a-z_0-9]+)\{((?:[a-z_0-9]+="(?:[^"\\]|\\.)*",?)*)\} (\S+)$')
LABEL = re.compile(r'([a-z_0-9]+)="((?:[^"\\]|\\.)*)"')


def parse_metrics(text):
    """{name: (help, type, [(labels, value)])} from node_exporter's text
    format, refusing a sample before its HELP and TYPE lines."""
    metrics = {}
    for line in text.splitlines():
        if line.startswith("# HELP "):
            name, help_text = line[7:].split(" ", 1)
            metrics[name] = [help_text, None, []]
        elif line.startswith("# TYPE "):
            name, kind = line[7:].split(" ")
            metrics[name][1] = kind
        else:
            match = SAMPLE.match(line)
            if not match:
                raise ValueError(f"not a sample: {line!r}")
            name = match.group(1)
            if name not in metrics or metrics[name][1] is None:
                raise ValueError(f"{name} has no HELP and TYPE before its samples")
            pairs = {k: v.replace('\\"', '"').replace("\\\\", "\\")
                     for k, v in LABEL.findall(match.group(2))}
            metrics[name][2].append((pairs, float(match.group(3))))
    return metrics


class Export(TempDir):
    """node_exporter textfile metrics: in seconds, labelled by node, kernel
    and CPU, written whole under their name."""

    def setUp(self):
        super().setUp()
        self.report = synthetic_fleet.fleet(BASE, 1, 1)["node001"]
        self.report["context"]["scheduler"]["node_name"] = 'rack "7" node'
        self.path = os.path.join(self.dir, "report.json")
        with open(self.path, "w", encoding="utf-8") as file:
            json.dump(self.report, file)
        self.prom = os.path.join(self.dir, "tevu.prom")

    def metrics(self):
        code, _, err = run_fleet("export", "--prometheus", self.prom, self.path)
        self.assertEqual((code, err), (0, ""))
        with open(self.prom, encoding="utf-8") as file:
            return parse_metrics(file.read())

    def test_the_metrics_read_back(self):
        metrics = self.metrics()
        runs = self.report["steps"][-1]["runs"]
        figures = sorted(r["figure_us"] for r in runs)
        for name, (help_text, kind, samples) in metrics.items():
            self.assertTrue(name.startswith("tevu_"), name)
            self.assertEqual(kind, "gauge", name)
            self.assertTrue(help_text, name)
            self.assertTrue(all(s[0]["node"] == 'rack "7" node' for s in samples), name)
        battery = {s[0]["stat"]: s[1] for s in metrics["tevu_battery_seconds"][2]}
        self.assertEqual(battery, {"slowest": figures[-1] / 1e6, "fastest": figures[0] / 1e6,
                                   "median": statistics.median(figures) / 1e6})
        kernels = {s[0]["kernel"]: (s[0]["family"], s[1]) for s in metrics["tevu_kernel_seconds"][2]}
        self.assertEqual(list(kernels), tevu_fleet.BATTERY)
        self.assertEqual(kernels["15_arith/ext80"],
                         ("arith", statistics.median(r["kernel_us"][14] for r in runs) / 1e6))
        cpus = {s[0]["cpu"]: s[1] for s in metrics["tevu_cpu_battery_seconds"][2]}
        self.assertEqual(cpus, {str(r["cpu"]): r["figure_us"] / 1e6 for r in runs})
        single = self.report["single"]["figure_us"]
        self.assertEqual(metrics["tevu_single_battery_seconds"][2][0][1], single / 1e6)
        self.assertAlmostEqual(metrics["tevu_throughput_ratio"][2][0][1],
                               len(runs) * single / figures[-1])
        self.assertEqual(metrics["tevu_noisy"][2][0][1], 0)
        self.assertEqual(metrics["tevu_copies"][2][0][1], len(runs))

    def test_a_noisy_report_says_so(self):
        self.report["noisy"] = True
        with open(self.path, "w", encoding="utf-8") as file:
            json.dump(self.report, file)
        self.assertEqual(self.metrics()["tevu_noisy"][2][0][1], 1)

    def test_the_file_is_replaced_whole_and_kept_on_a_failure(self):
        with open(self.prom, "w", encoding="utf-8") as file:
            file.write("old\n")
        self.metrics()
        self.assertEqual(sorted(os.listdir(self.dir)), ["report.json", "tevu.prom"])
        with open(self.prom, encoding="utf-8") as file:
            kept = file.read()
        broken = os.path.join(self.dir, "broken.json")
        with open(broken, "w", encoding="utf-8") as file:
            file.write("{")
        code, _, err = run_fleet("export", "--prometheus", self.prom, broken)
        self.assertEqual(code, 2)
        self.assertIn(f"{broken} is not JSON", err)
        with open(self.prom, encoding="utf-8") as file:
            self.assertEqual(file.read(), kept)
        self.assertEqual(sorted(os.listdir(self.dir)), ["broken.json", "report.json", "tevu.prom"])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:], verbosity=1)
