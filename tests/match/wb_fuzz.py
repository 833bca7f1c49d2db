#!/usr/bin/env python3
"""Random xboard lines sent to brenvo in each mode (idle, thinking, pondering, analysing) for a
fixed time: command words with numbers (negative, huge, fractional, missing), FEN fragments,
move texts and very long words. Every run must end without a crash or a sanitizer report, and
still answer a final "ping"."""

import argparse
import os
import queue
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time

WORDS = ["protover", "accepted", "rejected", "new", "variant", "force", "go", "white", "black",
         "level", "st", "sd", "time", "otim", "usermove", "?", "ping", "draw", "result",
         "setboard", "hint", "bk", "undo", "remove", "hard", "easy", "post", "nopost",
         "analyze", "exit", ".", "name", "rating", "ics", "computer", "random", "eval",
         "board", "clearh", "tbrep", "xboard", "perft"]
NUMBERS = ["0", "1", "-1", "-5", "2", "40", "99999999999", "-2147483648", "2147483647", "0.5",
           "1.25", "0:30", "0:05", "25+5", "5:", ":", "abc", "", "+3", "1e9", "0x10", "300"]
VARIANTS = ["normal", "fischerandom", "nocastle", "crazyhouse", ""]
FENS = ["rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R w HAha - 0 1",
        "7k/8/6K1/8/8/8/8/5R2 w - - 100 80", "8/8/8/8/8/8/8/8 w - - 0 1",
        "kk6/8/8/8/8/8/8/K7 b - - 0 1", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
        "4k3/8/8/8/8/8/4P3/4K3 w - e3 0 39", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 60"]
MOVES = ["e2e4", "e7e5", "d2d4", "g1f3", "e1g1", "O-O", "O-O-O", "e7e8q", "e7e8Q", "e7e8",
         "a1a1", "z9z9", "h7h8n", "e2e5", "@@@@", "P@e4", "e4", "Nf3"]


def random_word(rng):
    kind = rng.random()
    if kind < 0.05:
        return "x" * rng.choice([255, 256, 300, 5000])
    if kind < 0.1:
        return "".join(chr(rng.randint(33, 126)) for _ in range(rng.randint(1, 12)))
    return rng.choice(NUMBERS + MOVES + VARIANTS)


def random_line(rng):
    r = rng.random()
    if r < 0.15:
        return rng.choice(MOVES) if rng.random() < 0.5 else "usermove " + rng.choice(MOVES)
    if r < 0.22:
        fen = rng.choice(FENS)
        parts = fen.split()
        cut = rng.randint(1, len(parts))
        return "setboard " + " ".join(parts[:cut]) + (" " + random_word(rng) if rng.random() < 0.3 else "")
    word = rng.choice(WORDS)
    if word == "perft":
        return "perft " + rng.choice(["0", "1", "2", "-3", "", "abc"])
    args = [random_word(rng) for _ in range(rng.randint(0, 4))]
    if word == "variant":
        args = [rng.choice(VARIANTS)] + args[:1]
    return " ".join([word] + args)


class Engine:
    def __init__(self, path, folder, log):
        self.log = log
        self.proc = subprocess.Popen([path], cwd=folder, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, bufsize=0)
        self.lines = queue.Queue()
        self.errors = []
        threading.Thread(target=self._read, daemon=True).start()
        threading.Thread(target=self._errors, daemon=True).start()

    def _read(self):
        for raw in iter(self.proc.stdout.readline, b""):
            self.lines.put(raw.decode("latin-1").rstrip("\n"))
        self.lines.put(None)

    def _errors(self):
        for raw in iter(self.proc.stderr.readline, b""):
            self.errors.append(raw.decode("latin-1").rstrip("\n"))

    def send(self, text):
        self.log.write("> %s\n" % text[:200])
        self.proc.stdin.write((text + "\n").encode())
        self.proc.stdin.flush()

    def wait_for(self, test, timeout):
        end = time.monotonic() + timeout
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, end - time.monotonic()))
            except queue.Empty:
                return None
            if line is None:
                self.lines.put(None)
                return None
            if test(line):
                return line


def one_run(args, rng, number, log):
    folder = tempfile.mkdtemp(prefix="wb-fuzz-")
    engine = Engine(args.brenvo, folder, log)
    mode = rng.choice(["idle", "thinking", "pondering", "analysing"])
    log.write("== run %d: %s\n" % (number, mode))
    try:
        engine.send("xboard")
        engine.send("protover 2")
        if not engine.wait_for(lambda l: l.endswith("done=1"), 30):
            return "no feature line"
        if mode == "idle":
            engine.send("force")
        elif mode == "thinking":
            engine.send("new\neasy\nst 2\nusermove e2e4")
        elif mode == "pondering":
            engine.send("new\nhard\nlevel 0 0:20 0\nusermove e2e4")
            engine.wait_for(lambda l: l.startswith("Hint:"), 30)
        else:
            engine.send("force\npost\nanalyze")
        for _ in range(rng.randint(10, 60)):
            engine.send(random_line(rng))
            if rng.random() < 0.3:
                time.sleep(rng.random() * 0.03)
        engine.send("force")
        engine.send("ping 424242")
        if not engine.wait_for(lambda l: l == "pong 424242", 60):
            if engine.proc.poll() is not None:
                return "exited with %s" % engine.proc.returncode
            return "no pong (hang)"
        engine.send("quit")
        code = engine.proc.wait(timeout=30)
        if code != 0:
            return "exit code %d after quit" % code
        return None
    except (BrokenPipeError, OSError) as e:
        return "pipe error %s (exit %s)" % (e, engine.proc.poll())
    except subprocess.TimeoutExpired:
        return "did not exit after quit"
    finally:
        if engine.proc.poll() is None:
            engine.proc.kill()
            engine.proc.wait()
        time.sleep(0.05)
        reports = [e for e in engine.errors if "Sanitizer" in e or "runtime error" in e]
        if reports:
            log.write("\n".join(engine.errors) + "\n")
        shutil.rmtree(folder, ignore_errors=True)
        if reports:
            # Reported by the caller through the errors list.
            one_run.reports = reports


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--brenvo", required=True)
    ap.add_argument("--seconds", type=float, default=60)
    ap.add_argument("--seed", type=int)
    ap.add_argument("--log")
    args = ap.parse_args()
    seed = args.seed if args.seed is not None else int(os.environ.get("BRENVO_SEED", "0")) or random.randrange(1 << 30)
    print("fuzz seed: %d (BRENVO_SEED=%d repeats this run)" % (seed, seed))
    rng = random.Random(seed)
    log = open(args.log, "w") if args.log else open(os.devnull, "w")
    end = time.monotonic() + args.seconds
    runs = 0
    faults = []
    while time.monotonic() < end:
        runs += 1
        one_run.reports = None
        fault = one_run(args, rng, runs, log)
        if one_run.reports:
            fault = "sanitizer report: %s" % one_run.reports[0]
        if fault:
            faults.append("run %d: %s" % (runs, fault))
            log.flush()
    log.close()
    print("runs: %d, faults: %d" % (runs, len(faults)))
    for f in faults:
        print("FAIL: %s" % f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
