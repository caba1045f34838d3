# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
"""Synthetic fleets for tevu-fleet's tests, its band measurement and its
scale benchmark: tevu-rate reports of format 2 made from one recorded sweep's
largest step, each node's times drawn with a chosen noise, and single
differences planted on demand.

The noise is relative and normal at three levels, each of `noise`: one factor
for the whole node, one per kernel of the node, and one per kernel of each
copy. At 1% this is the spread of the three recorded sweeps' largest steps on
one machine (their medians lie within 1.2% of each other, their long kernels'
copies within about 1%).
"""

import copy
import json
import os
import types

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
RECORDED = os.path.join(os.path.dirname(HERE), "bench", "recorded", "sweep-1.json")
FLEET = os.path.join(HERE, "tevu-fleet")


def load_fleet_module():
    """tevu-fleet as a module; the file has no .py name, so it is compiled
    here, and its __main__ guard keeps it from running."""
    module = types.ModuleType("tevu_fleet")
    module.__file__ = FLEET
    with open(FLEET, encoding="utf-8") as file:
        exec(compile(file.read(), FLEET, "exec"), module.__dict__)
    return module


def recorded_report(path=RECORDED):
    with open(path, encoding="utf-8") as file:
        return json.load(file)


class Base:
    """The recorded report's largest step as a template: its context, its
    single copy and its copies' kernel times (copies x kernels), cycled to
    `copies` copies on CPUs 0 to copies - 1."""

    def __init__(self, report, copies=None):
        self.report = report
        runs = report["steps"][-1]["runs"]
        copies = copies or len(runs)
        self.times = numpy.array([runs[i % len(runs)]["kernel_us"] for i in range(copies)],
                                 dtype=float)
        self.start = runs[0]["start_us"]


def node_report(base, name, rng, noise=0.01, kernel_factors=None, cpu_factors=None,
                noisy_reasons=None, context=None, node_noise=None):
    """One node's report: `kernel_factors` (22 numbers) slow its kernels,
    `cpu_factors` ({copy index: factor}) slow one copy's, `noisy_reasons`
    marks the report noisy, `context` changes its context entries;
    `node_noise`, when given, is the whole node's factor's in place of
    `noise`."""
    copies, kernels = base.times.shape
    node_noise = noise if node_noise is None else node_noise
    factor = (1 + node_noise * rng.standard_normal()) * (1 + noise * rng.standard_normal(kernels)) \
        * (1 + noise * rng.standard_normal((copies, kernels)))
    times = base.times * factor
    if kernel_factors is not None:
        times = times * numpy.asarray(kernel_factors)
    for index, slower in (cpu_factors or {}).items():
        times[index] *= slower
    times = numpy.maximum(numpy.rint(times), 1).astype(int)
    figures = times.sum(axis=1)
    runs = []
    for index in range(copies):
        runs.append({"copy": index + 1, "cpu": index, "cpu_at_start": index, "cpu_at_end": index,
                     "start_us": base.start, "end_us": base.start + int(figures[index]),
                     "figure_us": int(figures[index]), "kernel_us": times[index].tolist(),
                     "clock_mhz_before": 3000.0, "clock_mhz_after": 3000.0})
    ordered = sorted(int(f) for f in figures)
    single = copy.deepcopy(base.report["single"])
    report = {
        "program": "tevu-rate", "format": 2,
        "context": dict(base.report["context"], host_name=name, affinity_mask=list(range(copies)),
                        sweep=False,
                        scheduler={"name": "slurm", "node_name": name, "job_id": "17",
                                   "step_id": "0"},
                        machine_state={"load_average_before": 0.1}),
        "kernels": base.report["kernels"],
        "single": single,
        "baseline": {"runs": [single], "median_us": single["figure_us"], "spread_percent": 0.0},
        "steps": [{"copies": copies, "slowest_us": ordered[-1],
                   "median_us": ordered[(copies - 1) // 2], "fastest_us": ordered[0],
                   "throughput": round(copies * single["figure_us"] / ordered[-1], 4),
                   "share_percent": round(100 * single["figure_us"] / ordered[-1], 2),
                   "spread_percent": 1.0, "runs": runs}],
        "noisy": noisy_reasons is not None,
        "noise_reasons": list(noisy_reasons or []),
    }
    report["context"].update(context or {})
    return report


def kernel_factors(slower, kernels=None):
    """Factors for the battery: `slower` on the kernels at `kernels` (indices),
    or on every kernel."""
    factors = numpy.ones(22)
    factors[list(range(22)) if kernels is None else kernels] = slower
    return factors


def fleet(base, count, seed, noise=0.01, planted=None, node_noise=None):
    """{name: report} of `count` nodes named node001...; `planted` is
    {name: keyword arguments of node_report} for the nodes that differ."""
    rng = numpy.random.default_rng(seed)
    reports = {}
    for number in range(1, count + 1):
        name = f"node{number:03d}"
        reports[name] = node_report(base, name, rng, noise, node_noise=node_noise,
                                    **(planted or {}).get(name, {}))
    return reports
