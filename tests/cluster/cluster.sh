# shellcheck shell=bash
# SPDX-FileCopyrightText: 2026 The tevu developers
# SPDX-License-Identifier: MIT
#
# Sourced by cluster_test.sh: a Slurm cluster of three nodes on this one host,
# as Debian's slurm-wlm and munge run one, and Debian's node_exporter, all in
# one scratch folder and on the loopback address alone. cluster_start brings
# them up; cluster_stop, which the caller traps on EXIT, INT and TERM, stops
# every process it started by its pid and waits until each is gone.
#
# Each slurmd runs under taskset on CPUs of its own, which its jobs inherit
# (TaskPlugin=task/none binds nothing else); ProctrackType=proctrack/linuxproc
# and task/none need no cgroups.

cluster_pids=()       # every daemon started, stopped in reverse order
cluster_node_cpus=()  # node K's CPUs, a taskset list, at index K-1
cluster_slurm_conf="" # the cluster's slurm.conf; SLURM_CONF names it to the clients
cluster_exporter_port=""
cluster_textfiles=""  # node_exporter's textfile folder

# shellcheck disable=SC2154 # program is the caller's name for itself
cluster_say() { printf '%s: %s\n' "$program" "$*"; }
cluster_fail() {
    printf '%s: %s\n' "$program" "$*" >&2
    exit 1
}

# Ports free on 127.0.0.1, COUNT of them, each held until all are chosen so
# that no two are the same.
cluster_free_ports() { # COUNT
    python3 - "$1" <<'PY'
import socket, sys
held = []
for _ in range(int(sys.argv[1])):
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    held.append(s)
print(" ".join(str(s.getsockname()[1]) for s in held))
PY
}

# The CPUs of this process's affinity mask, one a line.
cluster_mask_cpus() {
    python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)), sep="\n")'
}

# Gives the three nodes PER CPUs each from the mask, none shared: node 1 the
# first PER, node 2 the next.
cluster_lay_out_cpus() { # PER
    local per=$1 cpus k
    mapfile -t cpus < <(cluster_mask_cpus)
    if [ ${#cpus[@]} -lt $((3 * per)) ]; then
        return 1
    fi
    cluster_node_cpus=()
    for k in 0 1 2; do
        local list=("${cpus[@]:$((k * per)):per}")
        cluster_node_cpus+=("$(
            IFS=,
            echo "${list[*]}"
        )")
    done
}

# Gives each node every CPU of the mask, for a mask too small to give them
# CPUs of their own.
cluster_share_cpus() {
    local all
    all=$(cluster_mask_cpus | paste -sd,)
    cluster_node_cpus=("$all" "$all" "$all")
}

# Waits until COMMAND succeeds, a tenth of a second between tries, for at
# most SECONDS; says WHAT did not happen otherwise.
cluster_wait_for() { # SECONDS WHAT COMMAND...
    local seconds=$1 what=$2 tries
    shift 2
    for ((tries = seconds * 10; tries > 0; tries--)); do
        if "$@" >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.1
    done
    cluster_fail "$what within ${seconds}s"
}

# Starts a daemon that stays in the foreground, records its pid, and sends
# its output to LOG.
cluster_spawn() { # LOG COMMAND...
    local log=$1
    shift
    "$@" >"$log" 2>&1 &
    cluster_pids+=("$!")
}

# Each node has as many CPUs as cluster_node_cpus gives it.
cluster_write_slurm_conf() { # SCRATCH CTLD-PORT PORT1 PORT2 PORT3
    local scratch=$1 ctld=$2 host per
    host=$(hostname -s)
    per=$(tr ',' '\n' <<<"${cluster_node_cpus[0]}" | wc -l)
    cat >"$scratch/slurm.conf" <<EOF
ClusterName=tevu-screen
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$scratch/munge/socket
CommunicationParameters=NoInAddrAny
StateSaveLocation=$scratch/slurmctld
SlurmdSpoolDir=$scratch/slurmd/%n
SlurmctldPidFile=$scratch/slurmctld.pid
SlurmdPidFile=$scratch/slurmd/%n.pid
SlurmctldLogFile=$scratch/log/slurmctld.log
SlurmdLogFile=$scratch/log/slurmd-%n.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
MpiDefault=none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SlurmdParameters=config_overrides
ReturnToService=2
SchedulerParameters=batch_sched_delay=0,sched_min_interval=0
SlurmdTimeout=30
InactiveLimit=0
KillWait=5
NodeName=node[1-3] NodeHostname=$host NodeAddr=127.0.0.1 CPUs=$per Port=$3,$4,$5 State=UNKNOWN
PartitionName=screen Nodes=node[1-3] Default=YES MaxTime=INFINITE State=UP
EOF
    cluster_slurm_conf=$scratch/slurm.conf
}

# The three nodes answer sinfo as idle.
cluster_nodes_idle() {
    [ "$(sinfo -h -N -o '%N %t' | sort -u | tr '\n' ' ')" = "node1 idle node2 idle node3 idle " ]
}

# Starts the cluster, its nodes on cluster_node_cpus.
cluster_start() { # SCRATCH
    local scratch=$1 ports k
    mkdir -p "$scratch/munge" "$scratch/slurmctld" "$scratch/slurmd" "$scratch/log" \
        "$scratch/textfiles"
    chmod 700 "$scratch/munge"

    # munged first, with a key of its own: slurmctld and slurmd ask it for
    # every credential.
    mungekey --create --keyfile="$scratch/munge/key" >/dev/null
    cluster_spawn "$scratch/log/munged.out" munged --foreground --force \
        --key-file="$scratch/munge/key" --socket="$scratch/munge/socket" \
        --pid-file="$scratch/munge/pid" --seed-file="$scratch/munge/seed" \
        --log-file="$scratch/log/munged.log"
    cluster_wait_for 10 "munged did not answer on $scratch/munge/socket" \
        bash -c "munge -n -S '$scratch/munge/socket' | unmunge -S '$scratch/munge/socket'"

    read -r -a ports < <(cluster_free_ports 5)
    cluster_write_slurm_conf "$scratch" "${ports[@]:0:4}"
    export SLURM_CONF=$cluster_slurm_conf
    cluster_spawn "$scratch/log/slurmctld.out" slurmctld -D -f "$SLURM_CONF"
    cluster_wait_for 20 "slurmctld did not answer" scontrol ping
    for k in 1 2 3; do
        cluster_spawn "$scratch/log/slurmd-node$k.out" \
            taskset -c "${cluster_node_cpus[k - 1]}" slurmd -D -N "node$k" -f "$SLURM_CONF"
    done
    cluster_wait_for 30 "the three nodes were not idle" cluster_nodes_idle

    # node_exporter, its textfile collector on a folder of the cluster's own.
    cluster_exporter_port=${ports[4]}
    cluster_textfiles=$scratch/textfiles
    cluster_spawn "$scratch/log/node_exporter.out" prometheus-node-exporter \
        --web.listen-address="127.0.0.1:$cluster_exporter_port" \
        --collector.disable-defaults --collector.textfile \
        --collector.textfile.directory="$cluster_textfiles"
    cluster_wait_for 10 "node_exporter did not answer on 127.0.0.1:$cluster_exporter_port" \
        curl -sf "http://127.0.0.1:$cluster_exporter_port/metrics"
}

# Stops PID: TERM, then KILL if it is still there after five seconds
# (slurmd may linger after its "shutdown completing"). Waits for it where it
# is this shell's child.
cluster_stop_pid() { # PID
    local pid=$1 tries
    kill -TERM "$pid" 2>/dev/null || return 0
    for ((tries = 50; tries > 0; tries--)); do
        if ! kill -0 "$pid" 2>/dev/null || [ "$(ps -o stat= -p "$pid")" = Z ]; then
            break
        fi
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# The processes, not this shell's, that hold a file or their working folder
# in SCRATCH: what a job or a slurmstepd of the cluster leaves when its
# slurmd stops first (slurmd does not wait for them, and they are not its
# children).
cluster_processes_in() { # SCRATCH
    python3 - "$1" "$$" <<'PY'
import os, sys
scratch, me = os.path.realpath(sys.argv[1]) + "/", sys.argv[2]
for pid in filter(str.isdigit, os.listdir("/proc")):
    if pid == me or int(pid) == os.getpid():
        continue
    try:
        links = [os.readlink(f"/proc/{pid}/cwd")]
        links += [os.readlink(f"/proc/{pid}/fd/{fd}") for fd in os.listdir(f"/proc/{pid}/fd")]
    except OSError:
        continue
    if any((link + "/").startswith(scratch) for link in links):
        print(pid)
PY
}

# Stops what the cluster runs, the last started first: its jobs, then every
# daemon by its pid, then any process left in SCRATCH by its pid.
cluster_stop() { # SCRATCH
    local i pid
    if [ -n "$cluster_slurm_conf" ] && scontrol ping >/dev/null 2>&1; then
        scancel --quiet --partition=screen 2>/dev/null || true
    fi
    for ((i = ${#cluster_pids[@]} - 1; i >= 0; i--)); do
        cluster_stop_pid "${cluster_pids[i]}"
    done
    cluster_pids=()
    for pid in $(cluster_processes_in "$1"); do
        cluster_stop_pid "$pid"
    done
}
