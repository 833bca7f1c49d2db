#!/usr/bin/env python3
"""Plays games between brenvo and another xboard engine the way xboard runs them, with stockfish
as the referee. The harness keeps both clocks, sends "time"/"otim" before every move, checks
every move against stockfish's legal moves, judges mates, stalemates and draws by rule itself,
and writes the games as PGN. It fails (exit code 1) when brenvo sends an illegal, unparsable or
out-of-turn move, makes a false claim, loses on time, crashes, hangs, or sends a line that no
xboard interface accepts. match.py plays under UCI as well as under xboard with this referee,
these child processes and these rules, and reports the faults by kind for the long run."""

import argparse
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"

# What xboard accepts from an engine: everything else is a protocol fault.
ALLOWED = [
    re.compile(p)
    for p in (
        r"^$",
        r"^feature( |$)",
        r"^move \S+$",
        r"^pong \S+$",
        r"^Hint: \S+",
        r"^\s*-?\d+[.&]?\s+-?\d+\s+\d+\s+\d+(\s|$)",  # thinking: ply score time nodes pv
        r"^stat01: ",
        r"^telluser(error)? ",
        r"^Illegal move",
        r"^Error ",
        r"^(1-0|0-1|1/2-1/2) \{[^}]*\}$",
        r"^#",
    )
]
# During a game these mean the harness and brenvo disagree: a fault as well.
FAULTY = re.compile(r"^(Illegal move|Error |tellusererror)")
RESULT = re.compile(r"^(1-0|0-1|1/2-1/2) \{([^}]*)\}")
MOVE = re.compile(r"^move (\S+)$")


class Failure(Exception):
    pass


class Process:
    """A child process with its output read line by line on a thread."""

    def __init__(self, command, folder, name, log):
        self.name = name
        self.log = log
        self.proc = subprocess.Popen(
            command, cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT, bufsize=0)
        self.lines = queue.Queue()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for raw in iter(self.proc.stdout.readline, b""):
            self.lines.put(raw.decode("latin-1").rstrip("\r\n"))
        self.lines.put(None)

    def send(self, text):
        self.log.write("%9.3f > %s: %s\n" % (time.monotonic(), self.name, text))
        try:
            self.proc.stdin.write((text + "\n").encode())
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            raise Failure("%s: input closed (crash?) while sending %r" % (self.name, text))

    def read(self, timeout):
        """The next line, or None on timeout; raises when the output has ended."""
        try:
            line = self.lines.get(timeout=max(0.0, timeout))
        except queue.Empty:
            return None
        if line is None:
            self.lines.put(None)
            raise EOFError(self.name)
        self.log.write("%9.3f < %s: %s\n" % (time.monotonic(), self.name, line))
        return line


class Stockfish:
    def __init__(self, path, log):
        self.p = Process([path], None, "stockfish", log)
        self.p.send("uci")
        self.wait(lambda l: l == "uciok")

    def wait(self, test, timeout=30):
        end = time.monotonic() + timeout
        out = []
        while True:
            line = self.p.read(end - time.monotonic())
            if line is None:
                raise Failure("stockfish did not answer")
            out.append(line)
            if test(line):
                return out

    def examine(self, fen, moves):
        """Legal moves, FEN and checkers of the position after the moves."""
        position = "position fen %s" % fen + (" moves " + " ".join(moves) if moves else "")
        self.p.send(position)
        self.p.send("go perft 1")
        out = self.wait(lambda l: l.startswith("Nodes searched"))
        legal = set(l.split(":")[0] for l in out if re.match(r"^[a-h][1-8][a-h][1-8][qrbn]?: ", l))
        self.p.send("d")
        out = self.wait(lambda l: l.startswith("Checkers:"))
        fen_now = [l[5:].strip() for l in out if l.startswith("Fen: ")][0]
        checkers = out[-1][len("Checkers:"):].split()
        return legal, fen_now, checkers


class Engine:
    def __init__(self, path, name, log, brenvo):
        self.folder = tempfile.mkdtemp(prefix="match-%s-" % name)
        self.name = name
        self.brenvo = brenvo
        self.p = Process([path], self.folder, name, log)
        self.features = {}
        self.forced = False
        self.stray = []  # lines that no interface accepts

    def check(self, line):
        if self.brenvo and not any(a.match(line) for a in ALLOWED):
            self.stray.append(line)
            raise Failure("brenvo sent a line no xboard interface accepts: %r" % line)

    def handshake(self):
        self.p.send("xboard")
        self.p.send("protover 2")
        end = time.monotonic() + 2.0  # xboard waits two seconds unless done=0 came
        done = False
        while not done:
            line = self.p.read(end - time.monotonic())
            if line is None:
                if self.brenvo:
                    raise Failure("brenvo: no feature done=1 within the wait")
                break
            self.check(line)
            if not line.startswith("feature"):
                continue
            for key, value in re.findall(r'(\w+)=("[^"]*"|\S+)', line):
                value = value.strip('"')
                self.features[key] = value
                if key == "done":
                    if value == "0":
                        end = time.monotonic() + 3600
                    else:
                        done = True
                else:
                    self.p.send("accepted %s" % key)
        if self.features.get("ping") == "1":
            self.sync()

    def sync(self, number=[0]):
        number[0] += 1
        self.p.send("ping %d" % number[0])
        end = time.monotonic() + 10
        while True:
            line = self.p.read(end - time.monotonic())
            if line is None:
                raise Failure("%s: no pong" % self.name)
            self.check(line)
            if self.brenvo and MOVE.match(line):
                raise Failure("brenvo: a move line while it is not on move: %r" % line)
            if line == "pong %d" % number[0]:
                return

    def send_move(self, move):
        self.p.send(("usermove " + move) if self.features.get("usermove") == "1" else move)


def insufficient(fen):
    board = fen.split()[0]
    pieces = [c for c in board if c.isalpha() and c not in "Kk"]
    return not pieces or (len(pieces) == 1 and pieces[0] in "NBnb")


def judge(legal, fen, checkers, history):
    """Result and comment when the game has ended by rule, else None."""
    side = fen.split()[1]
    if not legal:
        if checkers:
            return ("0-1", "Black mates") if side == "w" else ("1-0", "White mates")
        return ("1/2-1/2", "Stalemate")
    if int(fen.split()[4]) >= 100:
        return ("1/2-1/2", "Fifty moves rule")
    key = " ".join(fen.split()[:4])
    if history.count(key) >= 3:
        return ("1/2-1/2", "Three fold repetition")
    if insufficient(fen):
        return ("1/2-1/2", "Insufficient material")
    return None


def claim_holds(result, comment, legal, fen, checkers, history, claimant_white):
    truth = judge(legal, fen, checkers, history)
    if "resign" in comment.lower():
        # A side may resign only for itself.
        return (result == "0-1") == claimant_white
    if truth is None:
        return False
    if result != truth[0]:
        return False
    return True


def play(args):
    log = open(args.log, "w") if args.log else open(os.devnull, "w")
    folders = []
    brenvo = other = sf = None
    try:
        sf = Stockfish(args.stockfish, log)
        brenvo = Engine(args.brenvo, "brenvo", log, True)
        other = Engine(args.opponent, os.path.basename(args.opponent), log, False)
        folders = [brenvo.folder, other.folder]
        brenvo.handshake()
        other.handshake()
        white, black = (brenvo, other) if args.brenvo_white else (other, brenvo)
        fen = args.fen or START_FEN
        mps, base, inc = args.mps, args.base, args.inc
        level = "level %d %s %s" % (mps, "%d:%02d" % divmod(int(base), 60), ("%g" % inc))
        for e in (white, black):
            e.p.send("new")
            e.p.send("random")
            e.p.send(level)
            e.p.send("post")
            ponder = args.ponder_both or (args.ponder_brenvo and e is brenvo)
            e.p.send("hard" if ponder else "easy")
            # Force mode until each side's first turn, which ends with "go".
            e.p.send("force")
            e.forced = True
            if args.fen:
                e.p.send("setboard %s" % fen)
            if e.features.get("ping") == "1":
                e.sync()
        clocks = {"w": base, "b": base}
        moves = []
        history = [" ".join(fen.split()[:4])]
        legal, fen_now, checkers = sf.examine(fen, moves)
        side = fen.split()[1]
        made = {"w": 0, "b": 0}
        state = {"result": None, "comment": None}

        def lose(s, why):
            state["result"], state["comment"] = ("0-1" if s == "w" else "1-0"), why

        def process(e, line, on_move):
            """One line of an engine; the move text when it is its move line."""
            e.check(line)
            if e is brenvo and FAULTY.match(line):
                raise Failure("brenvo: %r" % line)
            m = MOVE.match(line)
            if m:
                if not on_move:
                    if e is brenvo:
                        raise Failure("brenvo: a move line out of turn: %r" % line)
                    return None
                return m.group(1).lower()
            r = RESULT.match(line)
            if r and state["result"] is None:
                if claim_holds(r.group(1), r.group(2), legal, fen_now, checkers, history,
                               e is white):
                    state["result"], state["comment"] = r.group(1), r.group(2)
                elif e is brenvo:
                    raise Failure("brenvo: false claim %r in %s" % (line, fen_now))
                else:
                    lose("w" if e is white else "b", "False claim by %s" % e.name)
            return None

        def drain(e):
            while True:
                try:
                    line = e.p.read(0)
                except EOFError:
                    raise Failure("%s: output ended (crash?)" % e.name)
                if line is None:
                    return
                process(e, line, False)

        while state["result"] is None:
            mover, waiter = (white, black) if side == "w" else (black, white)
            opp = "b" if side == "w" else "w"
            drain(mover)
            drain(waiter)
            if state["result"] is not None:
                break
            mover.p.send("time %d" % max(0, int(clocks[side] * 100)))
            mover.p.send("otim %d" % max(0, int(clocks[opp] * 100)))
            if moves:
                mover.send_move(moves[-1])
            if mover.forced or not moves:
                mover.p.send("go")
                mover.forced = False
            started = time.monotonic()
            move = None
            while move is None and state["result"] is None:
                left = clocks[side] - (time.monotonic() - started)
                try:
                    line = mover.p.read(left + 5.0)
                except EOFError:
                    raise Failure("%s: output ended (crash?)" % mover.name)
                if line is None:
                    if mover is brenvo:
                        raise Failure("brenvo: no move within its clock and five seconds (hang)")
                    lose(side, "%s hangs" % mover.name)
                    break
                move = process(mover, line, True)
            if state["result"] is not None:
                break
            used = time.monotonic() - started
            if used > clocks[side] + args.grace:
                if mover is brenvo:
                    raise Failure("brenvo lost on time: %.3f s used, %.3f s left" % (used, clocks[side]))
                lose(side, "%s loses on time" % mover.name)
                break
            if move not in legal:
                if mover is brenvo:
                    raise Failure("brenvo: illegal move %r in %s" % (move, fen_now))
                lose(side, "Illegal move by %s: %s" % (mover.name, move))
                break
            clocks[side] += inc - used
            made[side] += 1
            if mps and made[side] % mps == 0:
                clocks[side] += base
            moves.append(move)
            legal, fen_now, checkers = sf.examine(fen, moves)
            history.append(" ".join(fen_now.split()[:4]))
            judged = judge(legal, fen_now, checkers, history)
            if judged:
                # The mover may announce it: its result line is checked like any claim.
                end = time.monotonic() + 1.0
                while state["result"] is None:
                    line = mover.p.read(end - time.monotonic())
                    if line is None:
                        break
                    process(mover, line, False)
                if state["result"] is None:
                    state["result"], state["comment"] = judged
            elif len(moves) >= args.max_plies:
                state["result"], state["comment"] = "1/2-1/2", "Adjudicated after %d plies" % len(moves)
            side = opp
        result, comment = state["result"], state["comment"]
        for e in (white, black):
            e.p.send("result %s {%s}" % (result, comment))
            e.p.send("force")
            if e.features.get("ping") == "1":
                e.sync()
        brenvo.p.send("quit")
        other.p.send("quit")
        code = brenvo.p.proc.wait(timeout=10)
        if code != 0:
            raise Failure("brenvo exited with %d after quit" % code)
        write_pgn(args, fen, moves, result, comment, white, black)
        print("%s - %s: %s {%s} after %d plies" % (white.name, black.name, result, comment, len(moves)))
        score = {"1-0": 1.0, "0-1": 0.0}.get(result, 0.5)
        if not args.brenvo_white:
            score = 1.0 - score
        print("brenvo score: %g" % score)
        return 0
    except Failure as failure:
        print("FAIL: %s" % failure)
        return 1
    finally:
        for e in (brenvo, other):
            if e and e.p.proc.poll() is None:
                e.p.proc.kill()
        if sf and sf.p.proc.poll() is None:
            sf.p.proc.kill()
        for f in folders:
            shutil.rmtree(f, ignore_errors=True)
        log.close()


def write_pgn(args, fen, moves, result, comment, white, black):
    if not args.pgn:
        return
    number = int(fen.split()[5])
    side = fen.split()[1]
    text = []
    if side == "b":
        text.append("%d..." % number)
    for move in moves:
        if side == "w":
            text.append("%d." % number)
        text.append(move)
        if side == "b":
            number += 1
        side = "b" if side == "w" else "w"
    with open(args.pgn, "w") as f:
        f.write('[Event "brenvo xboard match"]\n[White "%s"]\n[Black "%s"]\n' % (white.name, black.name))
        f.write('[Result "%s"]\n[TimeControl "%s"]\n' % (result, "%d/%g+%g" % (args.mps, args.base, args.inc)))
        if args.fen:
            f.write('[SetUp "1"]\n[FEN "%s"]\n' % fen)
        f.write("\n%s {%s} %s\n" % (" ".join(text), comment, result))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--brenvo", required=True)
    ap.add_argument("--opponent", required=True)
    ap.add_argument("--stockfish", default="/usr/games/stockfish")
    ap.add_argument("--mps", type=int, default=0)
    ap.add_argument("--base", type=float, default=10.0, help="seconds")
    ap.add_argument("--inc", type=float, default=0.0, help="seconds")
    ap.add_argument("--fen", help="the set-up position; blanks may be written as _")
    ap.add_argument("--brenvo-white", action="store_true")
    ap.add_argument("--ponder-both", action="store_true")
    ap.add_argument("--ponder-brenvo", action="store_true")
    ap.add_argument("--grace", type=float, default=0.1, help="seconds of pipe latency allowed")
    ap.add_argument("--max-plies", type=int, default=240)
    ap.add_argument("--pgn")
    ap.add_argument("--log")
    args = ap.parse_args()
    if args.fen:
        args.fen = args.fen.replace("_", " ")  # a FEN given as one word
    sys.exit(play(args))


if __name__ == "__main__":
    main()
