#!/usr/bin/env python3
"""Two games of brenvo against sjeng under a real xboard (on the X display xvfb-run gives it),
ten seconds a side, pondering on as xboard's default has it. Passes when xboard exits with 0,
games.pgn holds two finished games and no result comment tells a forfeit. xboard.debug is kept
in the artefact folder."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

FORFEITS = ("wins on time", "False draw claim", "False win claim", "False illegal-move claim",
            "Forfeit due to", "program exits")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--brenvo", required=True)
    ap.add_argument("--opponent", default="/usr/games/sjeng")
    ap.add_argument("--artefacts", required=True)
    ap.add_argument("--timeout", type=int, default=170)
    args = ap.parse_args()
    os.makedirs(args.artefacts, exist_ok=True)
    d = tempfile.mkdtemp(prefix="xboard-run-")
    try:
        command = ["xvfb-run", "-a", "/usr/games/xboard", "-fcp", args.brenvo, "-fd", d,
                   "-scp", args.opponent, "-sd", d, "-mg", "2", "-tc", "0:10", "-inc", "0",
                   "-sgf", os.path.join(d, "games.pgn"), "-xexit", "-noGUI", "-soundMove", "",
                   "-saveSettingsOnExit", "false", "-debug", "-nameOfDebugFile",
                   os.path.join(d, "xboard.debug")]
        try:
            code = subprocess.run(command, cwd=d, timeout=args.timeout, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.STDOUT).returncode
        except subprocess.TimeoutExpired:
            code = "timeout"
        for name in ("games.pgn", "xboard.debug"):
            if os.path.exists(os.path.join(d, name)):
                shutil.copy(os.path.join(d, name), os.path.join(args.artefacts, name))
        pgn = open(os.path.join(d, "games.pgn")).read() if os.path.exists(
            os.path.join(d, "games.pgn")) else ""
        results = re.findall(r'^\[Result "([^"]*)"\]', pgn, re.M)
        comments = re.findall(r"\{([^}]*)\}\s*(?:1-0|0-1|1/2-1/2|\*)\s*$", pgn, re.M)
        print("xboard exit code: %s" % code)
        print("results: %s" % results)
        print("result comments: %s" % comments)
        faults = []
        if code != 0:
            faults.append("xboard exit code %s" % code)
        if len(results) != 2 or any(r not in ("1-0", "0-1", "1/2-1/2") for r in results):
            faults.append("games.pgn holds %s, not two finished games" % results)
        for c in comments:
            if any(f in c for f in FORFEITS):
                faults.append("forfeit: %s" % c)
        # Who scored what: brenvo is the first engine, White in game one.
        whites = re.findall(r'^\[White "([^"]*)"\]', pgn, re.M)
        score = 0.0
        for white, result in zip(whites, results):
            points = {"1-0": 1.0, "0-1": 0.0}.get(result, 0.5)
            score += points if white.startswith("Brenvo") else 1.0 - points
        print("brenvo score: %g of %d" % (score, len(results)))
        for f in faults:
            print("FAIL: %s" % f)
        return 1 if faults else 0
    finally:
        shutil.rmtree(d, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
