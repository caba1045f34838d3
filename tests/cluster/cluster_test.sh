#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# cluster_test.sh [--skippable] TEVU-RATE TEVU-FLEET SBATCH-SCRIPT
#
# Screens a real Slurm cluster as a user does: three slurmd and a slurmctld
# on this host (cluster.sh), tevu-rate and tevu-fleet on PATH as the packages
# install them, and tevu-screen.sbatch submitted with sbatch. One node is
# made slow by a busy loop, on one of its CPUs and then on all of them: the
# job names that node and no other, and its status says that a node is out.
# Then a report's metrics, written by tevu-fleet export, are scraped from
# node_exporter and read back with their values.
#
# Needs root and Debian's slurm-wlm, munge, prometheus-node-exporter and
# curl. Where any is missing it fails, naming it; with --skippable it exits
# 77 instead, as ctest's SKIP_RETURN_CODE takes it. The slow node needs CPUs
# of its own, apart from its siblings': with six CPUs in the affinity mask
# both cases run, with three to five the case of every CPU; with fewer the
# nodes share the mask, the job is only checked to judge three reports that
# name their nodes, and the test says that the slow node was not screened.
# Every process it starts is stopped however it ends.

set -euo pipefail
program=cluster_test.sh
# srun passes its standard input on to a task: none of the caller's.
exec </dev/null
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/cluster/cluster.sh
source "$here/cluster.sh"

unrunnable=1
if [ "${1:-}" = --skippable ]; then
    unrunnable=77
    shift
fi
if [ $# -ne 3 ]; then
    echo "usage: $program [--skippable] TEVU-RATE TEVU-FLEET SBATCH-SCRIPT" >&2
    exit 2
fi
tevu_rate=$(realpath -e "$1") tevu_fleet=$(realpath -e "$2") sbatch_script=$(realpath -e "$3")

cannot_run() {
    echo "$program: cannot run here: $*" >&2
    exit "$unrunnable"
}
if [ "$(id -u)" -ne 0 ]; then
    cannot_run "slurmd and munged run as root, and this runs as $(id -un)"
fi
for needed in munged:munge mungekey:munge slurmctld:slurmctld slurmd:slurmd \
    sbatch:slurm-client scontrol:slurm-client sinfo:slurm-client srun:slurm-client \
    prometheus-node-exporter:prometheus-node-exporter curl:curl python3:python3 \
    taskset:util-linux; do
    if ! command -v "${needed%%:*}" >/dev/null 2>&1; then
        cannot_run "${needed%%:*} not found: install the Debian package ${needed#*:}"
    fi
done
# Each node has CPUs of its own: two where the mask has six, so that one of
# a node's CPUs can be slower than its sibling, else one.
if cluster_lay_out_cpus 2; then
    per_node=2
elif cluster_lay_out_cpus 1; then
    per_node=1
else
    per_node=0
    cluster_share_cpus
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tevu-cluster.XXXXXX")
busy_loops=() # the busy loops that make node 3 slow, while they run
stop_busy_loops() {
    if [ ${#busy_loops[@]} -gt 0 ]; then
        kill "${busy_loops[@]}" 2>/dev/null || true
        wait "${busy_loops[@]}" 2>/dev/null || true
    fi
    busy_loops=()
}
finish() {
    local status=$?
    trap - EXIT INT TERM
    stop_busy_loops
    cluster_stop "$scratch"
    if [ "$status" -ne 0 ]; then
        echo "$program: the cluster's logs are in $scratch/log" >&2
    else
        rm -rf "$scratch"
    fi
    exit "$status"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The programs on PATH as the packages install them, and nothing else of the
# tree's.
mkdir -p "$scratch/bin" "$scratch/jobs"
ln -s "$tevu_rate" "$scratch/bin/tevu-rate"
ln -s "$tevu_fleet" "$scratch/bin/tevu-fleet"
export PATH=$scratch/bin:/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin

cluster_say "three nodes on CPUs ${cluster_node_cpus[*]}"
cluster_start "$scratch"
cd "$scratch/jobs"

# A plain step on the three nodes: each task runs on its node's CPUs alone,
# under the node's name.
# shellcheck disable=SC2016 # expanded by each task's own shell
srun --nodes=3 --ntasks-per-node=1 --whole \
    bash -c 'echo "$SLURMD_NODENAME $(taskset -cp $$ | sed "s/.*: //")"' | sort >plain.out
expected=$(for k in 1 2 3; do echo "node$k ${cluster_node_cpus[k - 1]}"; done)
# taskset prints a range for two adjacent CPUs, where the layout lists them.
if [ "$(sed 's/\([0-9]*\)-\([0-9]*\)$/\1,\2/' plain.out)" != "$expected" ]; then
    cluster_fail "a step's tasks ran elsewhere than their nodes' CPUs: $(cat plain.out) (expected $expected)"
fi
cluster_say "a plain step ran on node1, node2 and node3, each on its node's CPUs"

# Submits the screen of the three nodes into the report folder NAME and
# waits for it; its output goes to NAME.out, its id to job_id, and its
# status is returned. scontrol is asked every tenth of a second: sbatch
# --wait asks every few seconds, which would be most of this test's time.
job_id=""
screen_job() { # NAME [SBATCH-OPTION...] [-- SCREEN-OPTION...]
    local name=$1 options=() job
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        options+=("$1")
        shift
    done
    shift || true
    job_id=$(sbatch --parsable --nodes=3 --output="$name.out" "${options[@]}" \
        "$sbatch_script" "$scratch/jobs/$name" "$@")
    job_id=${job_id%%;*}
    cluster_wait_for 300 "job $job_id did not end" job_ended "$job_id"
    job=$(scontrol -o show job "$job_id")
    [[ $job =~ \ ExitCode=([0-9]+): ]] || cluster_fail "job $job_id has no exit code: $job"
    return "${BASH_REMATCH[1]}"
}
job_ended() { # JOB-ID
    [[ $(scontrol -o show job "$1") =~ \ JobState=(COMPLETED|FAILED|CANCELLED|TIMEOUT|NODE_FAIL)\  ]]
}

# Jobs that cannot judge every node end 2 and say why: each COMPLAINT is in
# the job's output.
refused_job() { # NAME PATH COMPLAINT...
    local name=$1 path=$2 complaint status=0
    shift 2
    screen_job "$name" --export="ALL,PATH=$path" || status=$?
    for complaint in "$@"; do
        if [ "$status" -ne 2 ] || ! grep -qF -- "$complaint" "$name.out"; then
            cluster_fail "$name: the job ended $status; expected 2, and \"$complaint\" in its output: $(cat "$name.out")"
        fi
    done
    cluster_say "$name: the job ends 2, saying: $(tr '\n' ' ' <"$name.out")"
}
# A program missing: named before any node measures. On a PATH without
# either, and with tevu-rate alone.
mkdir -p "$scratch/rate-only" "$scratch/node2-fails"
ln -s "$tevu_rate" "$scratch/rate-only/tevu-rate"
refused_job no-programs /usr/bin:/bin "tevu-rate not found on PATH (/usr/bin:/bin)"
refused_job no-fleet "$scratch/rate-only:/usr/bin:/bin" "tevu-fleet not found on PATH"
left=$(find no-programs no-fleet -name '*.json' 2>/dev/null || true)
if [ -n "$left" ]; then
    cluster_fail "a job without its programs left reports: $left"
fi
# tevu-rate failing on node2: its message comes out under the node's name,
# and the node is named as not screened.
cat >"$scratch/node2-fails/tevu-rate" <<EOF
#!/bin/sh
if [ "\$SLURMD_NODENAME" = node2 ]; then
    echo "tevu-rate: a failure planted on node2" >&2
    exit 1
fi
exec "$tevu_rate" "\$@"
EOF
chmod 755 "$scratch/node2-fails/tevu-rate"
refused_job node2-fails "$scratch/node2-fails:$PATH" "node2: tevu-rate: a failure planted on node2" \
    "no report from node2: not screened"
# A folder that holds a report already, which the screen would judge with
# the job's own.
mkdir used
cp node2-fails/node1.json used/
refused_job used "$PATH" "already holds reports (node1.json...)"

# The job's reports name each node as Slurm does, with the job's id.
check_reports() { # DIR JOB-ID
    python3 - "$@" <<'PY' || exit 1
import json, sys
folder, job = sys.argv[1:]
for k in (1, 2, 3):
    node = f"node{k}"
    with open(f"{folder}/{node}.json") as f:
        scheduler = json.load(f)["context"].get("scheduler")
    want = {"name": "slurm", "node_name": node, "job_id": job}
    if not scheduler or any(scheduler.get(key) != value for key, value in want.items()):
        sys.exit(f"cluster_test.sh: {node}.json records the scheduler as {scheduler}, not {want}")
PY
}

# Runs the screen with a busy loop on each of node 3's CPUs in CPUS (a
# taskset list) and checks that its output names node 3 alone and its status
# is 1. WHAT says which case it is; the options after it go to the screen.
slow_node_job() { # NAME CPUS WHAT [SCREEN-OPTION...]
    local name=$1 loop_cpus=$2 what=$3 cpu status=0 named
    shift 3
    for cpu in ${loop_cpus//,/ }; do
        taskset -c "$cpu" bash -c 'while :; do :; done' &
        busy_loops+=("$!")
    done
    screen_job "$name" -- "$@" || status=$?
    stop_busy_loops
    named=$(grep -o '^node[0-9]*' "$name.out" | sort -u | tr '\n' ' ' || true)
    # Another node may say that its own run was noisy (on a busy host its
    # clock can move), and the screen then lists it as not measured cleanly,
    # which is no verdict on it: only node3 may be named for anything else.
    others=$(grep -E '^node[0-9]+: ' "$name.out" | grep -v '^node3: ' |
        grep -vE '^node[0-9]+: (tevu-rate: noisy run, |not measured cleanly )' |
        grep -o '^node[0-9]*' | sort -u | tr '\n' ' ' || true)
    if [ "$status" -ne 1 ] || [[ " $named" != *" node3 "* ]] || [ -n "$others" ]; then
        cluster_fail "with $what the job ended $status, naming ${named:-no node}; its output: $(cat "$name.out")"
    fi
    cluster_say "with $what the job names node3, and no other node but for its own noisy run, and ends 1:"
    sed 's/^/    /' "$name.out"
    check_reports "$name" "$job_id"
}
node3=${cluster_node_cpus[2]}
if [ "$per_node" -eq 0 ]; then
    cluster_say "NOT SCREENED: a slow node: the nodes share the mask's CPUs ($node3), and a slow node needs CPUs of its own; three are needed"
    status=0
    screen_job every-cpu || status=$?
    if [ "$status" -gt 1 ]; then
        cluster_fail "the job on three nodes sharing their CPUs ended $status: $(cat every-cpu.out)"
    fi
    check_reports every-cpu "$job_id"
    cluster_say "the job on three nodes sharing their CPUs judged their three reports, ending $status"
else
    if [ "$per_node" -eq 2 ]; then
        slow_node_job one-cpu "${node3%%,*}" "a busy loop on one of node3's CPUs (${node3%%,*})"
    else
        cluster_say "NOT SCREENED: one slow CPU of a node's two: each node has one CPU, and six are needed"
    fi
    slow_node_job every-cpu "$node3" "a busy loop on each of node3's CPUs ($node3)" \
        --json "$scratch/jobs/every-cpu.verdicts.json"
    # The options after the folder reach the screen.
    if ! python3 -c 'import json, sys; json.load(open(sys.argv[1]))' every-cpu.verdicts.json ||
        ! grep -q '"node3"' every-cpu.verdicts.json; then
        cluster_fail "the screen's --json, given to the job, wrote no verdicts naming node3"
    fi
fi

# node_exporter serves a report's metrics as tevu-fleet export wrote them:
# every tevu sample of the file, with its labels and value, and no other,
# each under the node's Slurm name; and its textfile collector read the file
# without an error.
tevu-fleet export --prometheus "$cluster_textfiles/tevu.prom" "$scratch/jobs/every-cpu/node3.json"
curl -sf "http://127.0.0.1:$cluster_exporter_port/metrics" >scraped.txt
python3 - "$cluster_textfiles/tevu.prom" scraped.txt node3 <<'PY'
import re, sys
sample = re.compile(r"^([a-zA-Z_:][a-zA-Z0-9_:]*)(\{.*\})?\s+(\S+)(\s+-?\d+)?$")
def samples(path):
    found = {}
    with open(path) as f:
        for line in f:
            m = sample.match(line.strip())
            if m:
                labels = tuple(sorted(re.findall(r'(\w+)="((?:[^"\\]|\\.)*)"', m.group(2) or "")))
                found[(m.group(1), labels)] = float(m.group(3))
    return found
def fail(why):
    sys.exit(f"cluster_test.sh: {why}")
written, scraped = samples(sys.argv[1]), samples(sys.argv[2])
if not written or any(not name.startswith("tevu_") for name, _ in written):
    fail(f"tevu-fleet export wrote no samples, or others than tevu_ ones: {sorted(written)[:3]}")
unnamed = [name for name, labels in written if ("node", sys.argv[3]) not in labels]
if unnamed:
    fail(f"these samples do not name the node {sys.argv[3]}: {unnamed[:5]}")
errors = [value for (name, _), value in scraped.items() if name == "node_textfile_scrape_error"]
if errors != [0.0]:
    fail(f"node_exporter's textfile collector reports node_textfile_scrape_error {errors}")
served = {key: value for key, value in scraped.items() if key[0].startswith("tevu_")}
if served != written:
    wrong = [f"{name}{dict(labels)}: written {written.get((name, labels))}, served "
             f"{served.get((name, labels))}" for name, labels in sorted(set(written) | set(served))
             if written.get((name, labels)) != served.get((name, labels))]
    fail("node_exporter does not serve the samples as written: " + "; ".join(wrong[:5]))
print(f"cluster_test.sh: node_exporter serves the {len(written)} tevu samples as written")
PY
