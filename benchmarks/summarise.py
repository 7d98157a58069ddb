#!/usr/bin/env python3
"""Turns a BraskoBenchmarks JSON file (run with repetitions) into Markdown tables of medians.

Audio: ns per sample (one channel's sample) of the processor next to the floor, the peer, the bare
exp and the limit over the same buffers, the ratios between them and the share of a 48 kHz
real-time budget.
Editor: ms per call and the share of a 60 Hz frame (16.7 ms). Ends with the targets, met or missed.
"""

import json
import sys

SAMPLE_RATE = 48000.0
FRAME_MS = 1000.0 / 60.0
UNIT_TO_NS = {"ns": 1.0, "us": 1.0e3, "ms": 1.0e6, "s": 1.0e9}

# Of the references only the limit runs the ramped case (over the ramped input); the others' figures
# for it are those of the same sine without a ramp.
REFERENCE_SIGNAL = {"ramped": "mixSine"}

# (signal, what the processor is compared with, bound): the ratios the processor must stay within.
AUDIO_TARGETS = [
    (signal, reference, bound)
    for signal in ("above", "mixSine", "mixNoise", "ramped")
    for reference, bound in (("limit", 1.15), ("peer", 0.6))
] + [("below", "floor", 10.0)]

# Blocks this short are shown without targets: there the fixed cost of a block outweighs the samples.
TARGET_BLOCKS = (512, 4096)

# (benchmark name prefix, bound in ms)
EDITOR_TARGETS = [
    ("editor/paint/screen", 1.0),
    ("editor/paint/editor", 8.0),
    ("editor/timer", 0.1),
]


def medians(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)

    result, errors = {}, {}
    for run in data["benchmarks"]:
        if run.get("error_occurred"):
            errors[run["run_name"]] = run.get("error_message", "")
            continue
        aggregate = run.get("aggregate_name")
        if aggregate not in (None, "median"):
            continue
        if aggregate is None and run["run_name"] in result:
            continue  # a run without repetitions: keep its single figure
        result[run["run_name"]] = run["cpu_time"] * UNIT_TO_NS[run["time_unit"]]
    return data["context"], result, errors


def audio_rows(times):
    cases = {}
    for name, ns in times.items():
        parts = name.split("/")
        if parts[0] != "audio":
            continue
        _, kernel, signal, channels, block = parts
        channels, block = int(channels[:-2]), int(block)
        cases.setdefault((signal, channels, block), {})[kernel] = ns / (channels * block)

    rows = []
    for (signal, channels, block), kernels in sorted(cases.items(), key=lambda c: (c[0][0], c[0][1], c[0][2])):
        if "processor" not in kernels:
            continue
        refs = {**cases.get((REFERENCE_SIGNAL.get(signal, signal), channels, block), {}), **kernels}
        proc = kernels["processor"]
        row = {
            "signal": signal, "channels": channels, "block": block, "processor": proc,
            "floor": refs.get("floor"), "peer": refs.get("peer"), "exp": refs.get("exp"),
            "limit": refs.get("limit"), "copy": refs.get("copy"),
            "budget": proc * channels * SAMPLE_RATE / 1.0e9,
        }
        rows.append(row)
    return rows


def ratio(a, b):
    return a / b if a is not None and b else None


def fmt(value, digits=2):
    return "-" if value is None else f"{value:.{digits}f}"


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: summarise.py BENCHMARK_JSON")

    context, times, errors = medians(sys.argv[1])
    print(f"{context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} MHz; medians over the repetitions.\n")

    rows = audio_rows(times)
    if rows:
        print("| signal | ch | block | processor ns/sample | floor | peer (tanh) | bare exp | limit | copy | "
              "x floor | x peer | x exp | x limit | 48 kHz budget |")
        print("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
        for r in rows:
            print(f"| {r['signal']} | {r['channels']} | {r['block']} | {fmt(r['processor'], 3)} | {fmt(r['floor'], 3)} | "
                  f"{fmt(r['peer'], 3)} | {fmt(r['exp'], 3)} | {fmt(r['limit'], 3)} | {fmt(r['copy'], 3)} | "
                  f"{fmt(ratio(r['processor'], r['floor']))} | {fmt(ratio(r['processor'], r['peer']))} | "
                  f"{fmt(ratio(r['processor'], r['exp']))} | {fmt(ratio(r['processor'], r['limit']))} | "
                  f"{100.0 * r['budget']:.3f} % |")
        print()

    editor = {name: ns / 1.0e6 for name, ns in times.items() if name.startswith("editor/")}
    if editor:
        print("| editor case | ms per call | share of a 16.7 ms frame |")
        print("|---|---|---|")
        for name in sorted(editor):
            print(f"| {name} | {editor[name]:.4f} | {100.0 * editor[name] / FRAME_MS:.2f} % |")
        print()

    print("Targets:")
    missed = len(errors)
    for name, message in sorted(errors.items()):
        print(f"  FAIL {name}: {message}")
    for signal, reference, bound in AUDIO_TARGETS:
        for r in rows:
            if r["signal"] != signal or r["block"] not in TARGET_BLOCKS:
                continue
            value = ratio(r["processor"], r[reference])
            if value is None:
                continue
            ok = value <= bound
            missed += not ok
            print(f"  {'ok  ' if ok else 'MISS'} {signal} {r['channels']}ch/{r['block']}: "
                  f"{value:.2f} x {reference} (at most {bound})")
    for prefix, bound in EDITOR_TARGETS:
        for name, ms in sorted(editor.items()):
            if name.startswith(prefix):
                ok = ms < bound
                missed += not ok
                print(f"  {'ok  ' if ok else 'MISS'} {name}: {ms:.4f} ms (under {bound} ms)")
    print(f"{missed} target(s) missed")


if __name__ == "__main__":
    main()
