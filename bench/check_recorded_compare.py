# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
"""Runs Google Benchmark's compare.py on two recorded tevu-bench reports and
fails unless it compares every recorded kernel, with its U test over all the
repetitions. Skips, saying why, where compare.py or scipy is missing.

    /usr/bin/python3 check_recorded_compare.py COMPARE BASELINE CONTENDER EXPECTED DUMP
"""

import importlib
import json
import os
import subprocess
import sys


def fail(message):
    print(f"check_recorded_compare: {message}", file=sys.stderr)
    sys.exit(1)


def recorded_kernels(path, battery):
    """The kernels a report ran, each once, in its order, with their
    repetitions; every one of them a tevu-bench kernel, in battery order."""
    with open(path, encoding="utf-8") as file:
        report = json.load(file)
    for field in ("compiler", "build_type", "build_flags", "ext80"):
        if field not in report.get("context", {}):
            fail(f"{path} is no tevu-bench report: its context has no {field}")
    kernels = {}
    for run in report["benchmarks"]:
        if run["run_type"] == "iteration":
            kernels.setdefault(run["run_name"], run["repetitions"])
    at = -1
    for name in kernels:
        position = battery.index(name) if name in battery else -1
        if position <= at:
            fail(f"{path}: {name} is no tevu-bench kernel, or out of battery order")
        at = position
    if not kernels:
        fail(f"{path} records no kernel")
    return kernels


def main(compare, baseline, contender, expected, dump):
    if not os.path.exists(compare):
        print(f"tevu: skipped: no {compare} (Debian: libbenchmark-tools)")
        return
    try:
        importlib.import_module("scipy.stats")
    except ImportError:
        print(f"tevu: skipped: {sys.executable} has no scipy (Debian: python3-scipy)")
        return
    with open(expected, encoding="utf-8") as file:
        battery = file.read().split()

    kernels = recorded_kernels(baseline, battery)
    other_kernels = recorded_kernels(contender, battery)
    if list(kernels) != list(other_kernels):
        fail(f"the reports record different kernels: {list(kernels)} and {list(other_kernels)}")

    if os.path.exists(dump):
        os.remove(dump)
    result = subprocess.run([sys.executable, compare, "--no-color", "-a", "-d", dump,
                             "benchmarks", baseline, contender],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    table = result.stdout
    if result.returncode != 0 or not os.path.exists(dump):
        fail(f"compare.py exited with {result.returncode}:\n{table}")

    with open(dump, encoding="utf-8") as file:
        comparison = json.load(file)
    for name, reps in kernels.items():
        other_reps = other_kernels[name]
        entries = [entry for entry in comparison if entry["name"] == name]
        if not entries:
            fail(f"compare.py did not compare {name}:\n{table}")
        for entry in entries:
            utest = entry.get("utest", {})
            if "time_pvalue" not in utest:
                fail(f"compare.py ran no U test on {name}:\n{table}")
            n, n_other = utest["nr_of_repetitions"], utest["nr_of_repetitions_other"]
            if n != reps or n_other != other_reps:
                fail(f"compare.py's U test on {name} used {n} and {n_other} of the {reps} and {other_reps} repetitions")
    print(table)


if __name__ == "__main__":
    if len(sys.argv) != 6:
        fail("usage: check_recorded_compare.py COMPARE BASELINE CONTENDER EXPECTED DUMP")
    main(*sys.argv[1:])
