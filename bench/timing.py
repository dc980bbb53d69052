"""Times commands for the benchmarks: wall and CPU seconds (user + system,
of the command and what it waited for), best of a number of rounds.  Several
commands take turns within each round, so that each meets the same load
from other work on the machine.

As a program: timing.py ROUNDS CMD... [-- CMD...]... prints, for each
command in the order given, its best wall and best CPU seconds on one line:
"wall cpu wall cpu ...".  A command that fails stops it with its status.
"""
import os
import subprocess
import sys
import time


class Run:
    """One run of a command: its output, wall and CPU seconds, peak MB."""

    def __init__(self, output, wall, cpu, peak_mb):
        self.output, self.wall, self.cpu, self.peak_mb = output, wall, cpu, peak_mb


def run_once(command, keep_output=False, quiet=True):
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.PIPE if keep_output else subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL if quiet else None)
    output = child.stdout.read() if keep_output else b""
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"{' '.join(command)} failed with status {code}")
    return Run(output.decode(errors="replace").strip(), wall, usage.ru_utime + usage.ru_stime,
               usage.ru_maxrss / 1024)


class Best:
    """The best wall and CPU seconds of a command's runs, and its peak MB."""

    def __init__(self):
        self.wall = self.cpu = float("inf")
        self.peak_mb = 0.0
        self.output = None

    def add(self, run):
        self.wall = min(self.wall, run.wall)
        self.cpu = min(self.cpu, run.cpu)
        self.peak_mb = max(self.peak_mb, run.peak_mb)
        if self.output is None:
            self.output = run.output


def race(commands, rounds, keep_output=False, quiet=True):
    """The commands in turn, `rounds` times: a Best for each."""
    best = [Best() for _ in commands]
    for _ in range(max(rounds, 1)):
        for command, b in zip(commands, best):
            b.add(run_once(command, keep_output, quiet))
    return best


def split_commands(words):
    commands, current = [], []
    for w in words:
        if w == "--":
            if current:
                commands.append(current)
            current = []
        else:
            current.append(w)
    if current:
        commands.append(current)
    return commands


if __name__ == "__main__":
    results = race(split_commands(sys.argv[2:]), int(sys.argv[1]))
    print(" ".join(f"{b.wall:.3f} {b.cpu:.3f}" for b in results))
