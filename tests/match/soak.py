#!/usr/bin/env python3
"""The long run: many games of brenvo under UCI and under xboard against Debian engines, and the
protocol fuzzers under the sanitizer build for a fixed number of lines. Games run several at a
time, each through match.py; the openings come from tests/data/openings.txt, each played with
both colours, at fast clocks (3 s + 0.05 s and 10 s for 40 moves), half of them with pondering,
the Fischer random openings against the engines that play it. Prints a summary table (games,
results per opponent, faults by kind, time use; fuzz lines with crashes, hangs and sanitizer
reports) and writes it with the PGN, the game records and the logs of faulty games into --out.

  tests/match/soak.py --brenvo build/brenvo --games 200 --jobs 6 --out soak-out
  tests/match/soak.py --fuzz-brenvo build-san/brenvo --uci-fuzz build-san/protocols_uci_fuzz_test \\
      --fuzz-lines 1000000 --fuzz-jobs 3 --games 0 --out soak-out

Exit code 1 when any game or fuzz run found a fault of brenvo."""

import argparse
import collections
import json
import os
import re
import subprocess
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
FAULT_KINDS = ["illegal", "time", "crash", "hang", "protocol"]

sys.path.insert(0, HERE)
from match import OPPONENTS  # noqa: E402

CLOCKS = [(0, 3.0, 0.05), (40, 10.0, 0.0)]  # moves per period, base seconds, increment


def read_openings(path):
    openings = []
    for line in open(path):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        variant, fen, name = line.split("|")
        openings.append((variant == "fischerandom", fen, name))
    return openings


def schedule(protocol, count, openings, opponents, frc_only=False, clocks=CLOCKS):
    """count games spread over the opponents, openings, colours, clocks and pondering."""
    mine = [o for o in opponents if o[1] == protocol and (o[4] or not frc_only)]
    games = []
    per = collections.Counter()
    rounds = 0
    while len(games) < count and mine:
        for o in mine:
            usable = [op for op in openings if (o[4] or not op[0]) and (op[0] or not frc_only)]
            if o[0] == "brenvo":
                usable = [op for op in openings if op[0]]  # itself: Fischer random only
            k = per[o[0]]
            opening = usable[(k // 2) % len(usable)]
            white = k % 2 == 0  # each opening with both colours, one after the other
            clock = clocks[(k // 2 + k // (2 * len(usable))) % len(clocks)]
            ponder = (k // 4) % 2 == 1
            games.append({"protocol": protocol, "opponent": o, "opening": opening, "white": white,
                          "clock": clock, "ponder": ponder, "index": len(games)})
            per[o[0]] += 1
            if len(games) >= count:
                break
        rounds += 1
    return games


def run_game(args, game, lock, records):
    name, protocol, path, opts, _ = game["opponent"]
    frc, fen, opening = game["opening"]
    mps, base, inc = game["clock"]
    tag = "%s-%s-%04d" % (protocol, name, game["index"])
    log = os.path.join(args.out, "logs", tag + ".log")
    pgn = os.path.join(args.out, "pgn", tag + ".pgn")
    command = [sys.executable, os.path.join(HERE, "match.py"), "--protocol", protocol,
               "--brenvo", args.brenvo, "--opponent", path, "--opponent-name", name,
               "--opponent-options", json.dumps(opts), "--mps", str(mps), "--base", str(base),
               "--inc", str(inc), "--fen", fen.replace(" ", "_"), "--pgn", pgn, "--log", log]
    if frc:
        command.append("--frc")
    if game["white"]:
        command.append("--brenvo-white")
    if game["ponder"]:
        command.append("--ponder")
    started = time.monotonic()
    try:
        out = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             timeout=600).stdout.decode("latin-1")
        record = json.loads(out.strip().splitlines()[-1])
    except (subprocess.TimeoutExpired, ValueError, IndexError) as e:
        record = {"protocol": protocol, "opponent": name, "result": "*", "fault": None,
                  "comment": "harness broke down: %s" % e, "plies": 0}
    record.update(opening=opening, seconds=round(time.monotonic() - started, 1), tag=tag)
    if not record.get("fault") and not args.keep_logs:
        try:
            os.remove(log)
        except OSError:
            pass
    with lock:
        records.append(record)
        with open(os.path.join(args.out, "games.jsonl"), "a") as f:
            f.write(json.dumps(record) + "\n")
        if os.path.exists(pgn):
            with open(os.path.join(args.out, "games.pgn"), "a") as f:
                f.write(open(pgn).read())
            os.remove(pgn)
        done = len(records)
        mark = ("FAULT %s: %s" % (record["fault"], record.get("fault_text"))) if record.get("fault") else ""
        print("[%d] %s %s %s %s {%s} %s" % (done, tag, opening, "white" if game["white"] else "black",
                                           record["result"], record.get("comment"), mark), flush=True)
    return record


def game_table(records):
    lines = []
    by = collections.OrderedDict()
    for r in sorted(records, key=lambda r: (r["protocol"], r["opponent"])):
        by.setdefault((r["protocol"], r["opponent"]), []).append(r)
    head = "%-7s %-10s %5s %4s %4s %4s %6s %5s | %s | %s" % (
        "proto", "opponent", "games", "win", "draw", "loss", "score", "abort",
        " ".join("%8s" % k for k in FAULT_KINDS), "ponder frc")
    lines.append(head)
    lines.append("-" * len(head))
    totals = collections.Counter()

    def row(label, proto, rs):
        played = [r for r in rs if r.get("score") is not None]
        w = sum(1 for r in played if r["score"] == 1.0)
        d = sum(1 for r in played if r["score"] == 0.5)
        l = sum(1 for r in played if r["score"] == 0.0)
        aborted = sum(1 for r in rs if r.get("score") is None and not r.get("fault"))
        faults = collections.Counter(r["fault"] for r in rs if r.get("fault"))
        score = "%.1f" % sum(r["score"] for r in played)
        return "%-7s %-10s %5d %4d %4d %4d %6s %5d | %s | %6d %3d" % (
            proto, label, len(rs), w, d, l, score, aborted,
            " ".join("%8d" % faults[k] for k in FAULT_KINDS),
            sum(1 for r in rs if r.get("ponder")), sum(1 for r in rs if r.get("frc")))

    for (proto, opp), rs in by.items():
        lines.append(row(opp, proto, rs))
    for proto in ("uci", "xboard"):
        rs = [r for r in records if r["protocol"] == proto]
        if rs:
            lines.append(row("all", proto, rs))
    lines.append(row("all", "both", records))
    steps = [r["budget_overstep_cs"] for r in records if r.get("budget_overstep_cs") is not None]
    ends = [r["brenvo_left_end_cs"] for r in records if r.get("brenvo_left_end_cs") is not None]
    mins = [r["brenvo_left_min_cs"] for r in records if r.get("brenvo_left_min_cs") is not None]
    if steps:
        lines.append("time use: largest overstep of the announced budget %.1f cs; fewest cs left at "
                     "a game's end %.1f; fewest cs left after any move %.1f" %
                     (max(steps), min(ends) if ends else float("nan"), min(mins) if mins else float("nan")))
    worst = max(records, key=lambda r: (r.get("worst_share") or [0])[0])
    if (worst.get("worst_share") or [0])[0] > 0:
        share, ply, left, used, budget = worst["worst_share"]
        lines.append("largest share of its clock one move took: %.0f%% (%s, ply %d: %.1f cs used of %.1f cs"
                     " left, budget %s)" % (share * 100, worst.get("tag"), ply, used, left, budget))
    for r in records:
        if r.get("fault"):
            lines.append("fault %s in %s: %s" % (r["fault"], r.get("tag"), r.get("fault_text")))
    return lines


def run_uci_fuzz(args, lines, seed):
    env = dict(os.environ, BRENVO_FUZZ_MS=str(10 ** 9), BRENVO_FUZZ_LINES=str(lines),
               BRENVO_SEED=str(seed), ASAN_OPTIONS="detect_leaks=0:abort_on_error=1",
               UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")
    started = time.monotonic()
    try:
        p = subprocess.run([args.uci_fuzz], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           env=env, timeout=max(600, lines / 20))
        out, code = p.stdout.decode("latin-1"), p.returncode
    except subprocess.TimeoutExpired as e:
        out, code = (e.stdout or b"").decode("latin-1"), "timeout"
    m = re.search(r"UCI fuzz: (\d+) lines", out)
    done = int(m.group(1)) if m else 0
    fault = None
    if code != 0:
        fault = "hang" if code == "timeout" or "no readyok" in out or "no bestmove" in out else (
            "sanitizer" if "Sanitizer" in out or "runtime error" in out else "crash")
    return {"fuzzer": "uci", "seed": seed, "lines": done, "seconds": round(time.monotonic() - started, 1),
            "fault": fault, "output": out[-3000:] if fault else ""}


def run_wb_fuzz(args, seconds, seed, index):
    log = os.path.join(args.out, "logs", "wb-fuzz-%d.log" % seed)  # kept when it found a fault
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0:abort_on_error=1",
               UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")
    started = time.monotonic()
    p = subprocess.run([sys.executable, os.path.join(HERE, "wb_fuzz.py"), "--brenvo", args.fuzz_brenvo,
                        "--seconds", str(seconds), "--seed", str(seed), "--log", log],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
    out = p.stdout.decode("latin-1")
    done = 0
    with open(log, "rb") as f:
        for raw in f:
            if raw.startswith(b"> "):
                done += 1
    fails = [l for l in out.splitlines() if l.startswith("FAIL")]
    fault = None
    if fails:
        text = " ".join(fails)
        fault = "sanitizer" if "sanitizer" in text else ("hang" if "hang" in text or "did not exit" in text else "crash")
    if not fault:
        os.remove(log)
    return {"fuzzer": "xboard", "seed": seed, "lines": done, "seconds": round(time.monotonic() - started, 1),
            "fault": fault, "output": out[-3000:] if fault else ""}


def fuzz(args, lock, results):
    """Both fuzzers until the line target is met: the UCI fuzz takes the larger share."""
    target_uci = int(args.fuzz_lines * args.uci_share)
    target_wb = args.fuzz_lines - target_uci
    chunk = args.fuzz_chunk
    seed = args.seed
    wb_state = {"lines": 0, "planned": 0}

    def wb_loop(index):
        # The xboard fuzz runs by time: chunks follow one another until the lines are reached.
        chunk_number = 0
        while True:
            with lock:
                if wb_state["lines"] + wb_state["planned"] >= target_wb:
                    return
                wb_state["planned"] += args.wb_chunk_lines
            chunk_number += 1
            r = run_wb_fuzz(args, args.wb_chunk_seconds, seed + 1000 * (index + 1) + chunk_number, index)
            with lock:
                wb_state["planned"] -= args.wb_chunk_lines
                wb_state["lines"] += r["lines"]
                results.append(r)
                print("fuzz xboard: %d lines in %.0f s%s" % (r["lines"], r["seconds"],
                      (" FAULT " + r["fault"]) if r["fault"] else ""), flush=True)
            if r["lines"] == 0:
                return  # the fuzz could not run at all: its output says why

    threads = []
    if args.fuzz_brenvo and target_wb > 0:
        threads = [threading.Thread(target=wb_loop, args=(i,)) for i in range(args.wb_jobs)]
        for t in threads:
            t.start()
    with ThreadPoolExecutor(max_workers=args.fuzz_jobs) as pool:
        futures = []
        planned_uci = 0
        n = 0
        while planned_uci < target_uci and args.uci_fuzz:
            size = min(chunk, target_uci - planned_uci)
            futures.append(pool.submit(run_uci_fuzz, args, size, seed + n))
            planned_uci += size
            n += 1
        for f in futures:
            r = f.result()
            with lock:
                results.append(r)
                print("fuzz uci: %d lines in %.0f s%s" % (r["lines"], r["seconds"],
                      (" FAULT " + r["fault"]) if r["fault"] else ""), flush=True)
    for t in threads:
        t.join()


def fuzz_table(results, seconds):
    lines = ["%-7s %9s %5s %7s %6s %9s %9s" % ("fuzzer", "lines", "runs", "crashes", "hangs", "sanitizer", "cpu-s")]
    for name in ("uci", "xboard"):
        rs = [r for r in results if r["fuzzer"] == name]
        if not rs:
            continue
        c = collections.Counter(r["fault"] for r in rs)
        lines.append("%-7s %9d %5d %7d %6d %9d %9.0f" % (name, sum(r["lines"] for r in rs), len(rs), c["crash"],
                                                         c["hang"], c["sanitizer"], sum(r["seconds"] for r in rs)))
    lines.append("fuzz wall time: %.0f s" % seconds)
    for r in results:
        if r["fault"]:
            lines.append("fuzz fault %s (%s seed %d): %s" % (r["fault"], r["fuzzer"], r["seed"], r["output"][-400:]))
    return lines


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--brenvo", help="the engine for the games (Release build)")
    ap.add_argument("--games", type=int, default=200, help="games per protocol")
    ap.add_argument("--protocols", default="uci,xboard")
    ap.add_argument("--opponents", help="names to play, separated by commas (default all)")
    ap.add_argument("--clocks", help="clocks to cycle through, e.g. 0/3+0.05,40/10+0 (the default)")
    ap.add_argument("--frc-only", action="store_true", help="only the Fischer random openings")
    ap.add_argument("--jobs", type=int, default=6, help="games at once")
    ap.add_argument("--openings", default=os.path.join(ROOT, "tests", "data", "openings.txt"))
    ap.add_argument("--fuzz-brenvo", help="the engine for the xboard fuzz (sanitizer build)")
    ap.add_argument("--uci-fuzz", help="the UCI fuzz test program (sanitizer build)")
    ap.add_argument("--fuzz-lines", type=int, default=0)
    ap.add_argument("--uci-share", type=float, default=0.6)
    ap.add_argument("--fuzz-jobs", type=int, default=3)
    ap.add_argument("--wb-jobs", type=int, default=1)
    ap.add_argument("--fuzz-chunk", type=int, default=50000, help="UCI lines per fuzz run")
    ap.add_argument("--wb-chunk-seconds", type=float, default=300)
    ap.add_argument("--wb-chunk-lines", type=int, default=20000, help="lines one xboard chunk is expected to send")
    ap.add_argument("--seed", type=int, default=int(time.time()) % 100000)
    ap.add_argument("--keep-logs", action="store_true")
    ap.add_argument("--out", default="soak-out")
    ap.add_argument("--summarize", nargs="+", metavar="JSONL",
                    help="print the game table of earlier runs from their games.jsonl and stop")
    args = ap.parse_args()
    if args.summarize:
        records = [json.loads(l) for f in args.summarize for l in open(f) if l.strip()]
        print("\n".join(game_table(records)))
        return 1 if any(r.get("fault") for r in records) else 0
    # The engines run in folders of their own: every path is made absolute first.
    for name in ("brenvo", "fuzz_brenvo", "uci_fuzz"):
        if getattr(args, name):
            setattr(args, name, os.path.abspath(getattr(args, name)))
    os.makedirs(os.path.join(args.out, "logs"), exist_ok=True)
    os.makedirs(os.path.join(args.out, "pgn"), exist_ok=True)
    lock = threading.Lock()
    records, fuzz_results = [], []
    # brenvo plays itself only when named.
    if args.opponents:
        opponents = [o for o in OPPONENTS if o[0] in args.opponents.split(",")]
    else:
        opponents = [o for o in OPPONENTS if o[0] != "brenvo"]
    openings = read_openings(args.openings)
    games = []
    if args.brenvo and args.games > 0:
        clocks = CLOCKS
        if args.clocks:
            # MPS/BASE+INC, separated by commas: 0/3+0.05,40/10+0
            clocks = []
            for c in args.clocks.split(","):
                mps, rest = c.split("/")
                base, inc = rest.split("+")
                clocks.append((int(mps), float(base), float(inc)))
        per_protocol = [schedule(p, args.games, openings, opponents, args.frc_only, clocks)
                        for p in args.protocols.split(",")]
        # Interleave the protocols so that a run cut short holds some of each.
        for i in range(max(len(g) for g in per_protocol)):
            for g in per_protocol:
                if i < len(g):
                    games.append(g[i])
    started = time.monotonic()
    fuzz_seconds = [0.0]

    def fuzz_all():
        t = time.monotonic()
        fuzz(args, lock, fuzz_results)
        fuzz_seconds[0] = time.monotonic() - t

    fuzzer = None
    if args.fuzz_lines > 0:
        fuzzer = threading.Thread(target=fuzz_all)
        fuzzer.start()
    if games:
        with ThreadPoolExecutor(max_workers=args.jobs) as pool:
            list(pool.map(lambda g: run_game(args, g, lock, records), games))
    game_seconds = time.monotonic() - started
    if fuzzer:
        fuzzer.join()
    table = []
    if records:
        table += game_table(records)
        table.append("games wall time: %.0f s, %d games" % (game_seconds, len(records)))
    if fuzz_results:
        table += [""] + fuzz_table(fuzz_results, fuzz_seconds[0])
    text = "\n".join(table)
    print(text)
    with open(os.path.join(args.out, "summary.txt"), "w") as f:
        f.write(text + "\n")
    faults = [r for r in records if r.get("fault")] + [r for r in fuzz_results if r["fault"]]
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
