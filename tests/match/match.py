#!/usr/bin/env python3
"""One game between brenvo and another engine, under UCI or under xboard, the way a match
manager runs it: stockfish referees every move (legal moves through "go perft 1", the position
through "d"), the harness keeps both clocks and judges mates, stalemates and draws by rule, and
the game is written as PGN with the cause of its end. Under UCI the harness sends "position ...
moves ..." and "go wtime/btime/winc/binc [movestogo]" and, with pondering on, "go ponder" after
each reply that names a ponder move, then "ponderhit" or "stop". Under xboard it sends "time",
"otim" and the moves as xboard does.

A fault of brenvo (illegal move, loss on time, crash, hang, protocol error) ends the game and is
reported by kind; a fault of the opponent loses the game for it. The last line printed is a JSON
record of the game (result, cause, fault, time use) that the long-run script collects. The
exit code is 1 when brenvo made a fault."""

import argparse
import json
import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xboard_match as xb  # noqa: E402  (the referee, the child processes and the rules)

START_FEN = xb.START_FEN

# The opponents of the long run: name, protocol, program, options, plays Fischer random. Their
# options are taken by name when --opponent-options is not given: one thread, a small hash, and
# stockfish at a reduced strength.
OPPONENTS = [
    ("glaurung", "uci", "/usr/games/glaurung", {"setoption": [["Threads", "1"], ["Hash", "16"]]}, True),
    ("toga2", "uci", "/usr/games/toga2", {"setoption": [["Hash", "16"]]}, False),
    ("stockfish", "uci", "/usr/games/stockfish",
     {"setoption": [["Threads", "1"], ["Hash", "16"], ["Skill Level", "1"]]}, True),
    ("sjeng", "xboard", "/usr/games/sjeng", {}, False),
    ("phalanx", "xboard", "/usr/games/phalanx", {}, False),
    # brenvo against itself, for Fischer random chess under xboard (no Debian xboard engine
    # plays it): a fault of either side is a fault of brenvo.
    ("brenvo", "xboard", "brenvo", {}, True),
]
THINK = re.compile(r"^## \(Think\) Left time: (-?\d+) Thinking time: (-?\d+)")
BESTMOVE = re.compile(r"^bestmove (\S+)( ponder (\S+))?\s*$")
UCI_MOVE = re.compile(r"^([a-h][1-8][a-h][1-8][qrbn]?|0000)$")


CASTLES = {"o-o": False, "0-0": False, "o-o-o": True, "0-0-0": True}


def castling_move(fen, legal, long_side):
    """The king-takes-rook text of a castling move of the side to move, or None."""
    rows = []
    for row in fen.split()[0].split("/"):
        line = ""
        for c in row:
            line += "." * int(c) if c.isdigit() else c
        rows.append(line)
    white = fen.split()[1] == "w"
    rank = 1 if white else 8
    row = rows[8 - rank]
    king = row.find("K" if white else "k")
    if king < 0:
        return None
    for f, c in enumerate(row):
        if c == ("R" if white else "r") and (f < king) == long_side:
            text = "%s%d%s%d" % ("abcdefgh"[king], rank, "abcdefgh"[f], rank)
            if text in legal:
                return text
    return None


class Fault(Exception):
    """A fault of brenvo: kind is one of illegal, time, crash, hang, protocol."""

    def __init__(self, kind, text):
        Exception.__init__(self, text)
        self.kind = kind


class Referee(xb.Stockfish):
    def __init__(self, path, log, frc):
        xb.Stockfish.__init__(self, path, log)
        if frc:
            self.p.send("setoption name UCI_Chess960 value true")
        self.p.send("isready")
        self.wait(lambda l: l == "readyok")


class Side:
    """What the game loop needs of a player, whatever its protocol."""

    def __init__(self, path, name, log, brenvo, opts):
        self.path, self.name, self.log, self.brenvo, self.opts = path, name, log, brenvo, opts
        self.ponder = False
        self.budgets = []  # (own time, budget) in centiseconds from brenvo's think lines

    def read(self, timeout):
        try:
            return self.p.read(timeout)
        except EOFError:
            code = self.p.proc.poll()
            raise Fault("crash", "%s: output ended (exit code %s)" % (self.name, code))

    def note(self, line):
        m = THINK.match(line)
        if m and self.brenvo:
            self.budgets.append((int(m.group(1)), int(m.group(2))))


class UciSide(Side):
    def start(self, frc, ponder):
        self.folder = tempfile.mkdtemp(prefix="match-%s-" % self.name)
        self.p = xb.Process([self.path] + self.opts.get("args", []), self.folder, self.name, self.log)
        self.ponder = ponder
        self.pondering = None  # the expected reply while a ponder search runs
        self.frc = frc
        self.p.send("uci")
        options = set()
        self.wait(lambda l: l == "uciok", 30, "no uciok", options)
        for name, value in self.opts.get("setoption", []):
            self.p.send("setoption name %s value %s" % (name, value))
        if "Ponder" in options:
            self.p.send("setoption name Ponder value %s" % ("true" if ponder else "false"))
        if frc:
            self.p.send("setoption name UCI_Chess960 value true")
        self.sync()

    def wait(self, test, timeout, why, options=None, searching=False):
        end = time.monotonic() + timeout
        while True:
            line = self.read(end - time.monotonic())
            if line is None:
                raise Fault("hang", "%s: %s" % (self.name, why)) if self.brenvo else xb.Failure(why)
            if options is not None and line.startswith("option name "):
                options.add(line[len("option name "):].split(" type ")[0])
            self.check(line, searching)
            if test(line):
                return line

    def check(self, line, searching):
        self.note(line)
        if not self.brenvo:
            return
        if line.startswith("bestmove"):
            if not searching:
                raise Fault("protocol", "brenvo: a bestmove while no search runs: %r" % line)
            m = BESTMOVE.match(line)
            if not m or not UCI_MOVE.match(m.group(1)) or (m.group(3) and not UCI_MOVE.match(m.group(3))):
                raise Fault("protocol", "brenvo: a malformed bestmove line: %r" % line)
        elif line.startswith("info ") and re.search(r"\bscore\b(?! (cp|mate) -?\d+)", line):
            raise Fault("protocol", "brenvo: a malformed score in %r" % line)

    def sync(self):
        self.p.send("isready")
        self.wait(lambda l: l == "readyok", 30, "no readyok")

    def new_game(self, fen):
        self.fen = fen
        self.p.send("ucinewgame")
        self.sync()

    def position(self, moves):
        base = "startpos" if self.fen == START_FEN and not self.frc else "fen " + self.fen
        return "position %s%s" % (base, (" moves " + " ".join(moves)) if moves else "")

    def go_args(self, clocks, tc):
        text = "wtime %d btime %d" % (max(1, int(clocks["w"] * 1000)), max(1, int(clocks["b"] * 1000)))
        if tc.inc:
            text += " winc %d binc %d" % (int(tc.inc * 1000), int(tc.inc * 1000))
        if tc.mps:
            played = len(tc.made_by(self))
            text += " movestogo %d" % (tc.mps - played % tc.mps)
        return text

    def ask(self, moves, clocks, tc):
        """Starts the engine's search on its move; the clock runs from the call."""
        if self.pondering is not None:
            expected, self.pondering = self.pondering, None
            if moves and moves[-1] == expected:
                self.p.send("ponderhit")
                return
            self.p.send("stop")
            # The stopped ponder search answers; that reply is dropped.
            self.wait(lambda l: l.startswith("bestmove"), 10, "no bestmove after stop while pondering",
                      searching=True)
        self.p.send(self.position(moves))
        self.p.send("go " + self.go_args(clocks, tc))

    def take(self, line, side):
        """The move of a line read while the engine is on move, or None."""
        self.check(line, True)
        m = BESTMOVE.match(line)
        if not m:
            return None
        self.last_ponder = m.group(3)
        return m.group(1)

    def idle_line(self, line):
        """A line read while the engine is not on move."""
        self.check(line, False)

    def after_own_move(self, moves, clocks, tc):
        if self.ponder and self.last_ponder and self.last_ponder != "0000":
            self.pondering = self.last_ponder
            self.p.send(self.position(moves + [self.last_ponder]))
            self.p.send("go ponder " + self.go_args(clocks, tc))

    def end_game(self, result, comment):
        if self.pondering is not None:
            self.pondering = None
            self.p.send("stop")
            self.wait(lambda l: l.startswith("bestmove"), 10, "no bestmove after stop at the end",
                      searching=True)
        self.sync()

    def pondering_line(self, line):
        # A bestmove from a ponder search before ponderhit or stop breaks the protocol.
        if line.startswith("bestmove") and self.pondering is not None:
            if self.brenvo:
                raise Fault("protocol", "brenvo: a bestmove while pondering: %r" % line)
            return
        self.check(line, self.pondering is not None)


class XboardSide(Side):
    def start(self, frc, ponder):
        self.x = xb.Engine(self.path, self.name, self.log, self.brenvo)
        self.folder = self.x.folder
        self.p = self.x.p
        self.ponder = ponder
        self.frc = frc
        try:
            self.x.handshake()
        except xb.Failure as failure:
            if self.brenvo:
                raise Fault("protocol", str(failure))
            raise

    def check(self, line):
        self.note(line)
        try:
            self.x.check(line)
        except xb.Failure as failure:
            raise Fault("protocol", str(failure))
        if self.brenvo and xb.FAULTY.match(line):
            raise Fault("protocol", "brenvo: %r" % line)

    def sync(self):
        if self.x.features.get("ping") == "1":
            try:
                self.x.sync()
            except xb.Failure as failure:
                if self.brenvo:
                    raise Fault("hang" if "no pong" in str(failure) else "protocol", str(failure))
                raise

    def new_game(self, fen, tc):
        self.p.send("new")
        if self.frc:
            self.p.send("variant fischerandom")
        self.p.send("random")
        self.p.send("level %d %s %s" % (tc.mps, "%d:%02d" % divmod(int(tc.base), 60), "%g" % tc.inc))
        self.p.send("post")
        self.p.send("hard" if self.ponder else "easy")
        # Force mode until the side's first turn, which ends with "go", as xboard does.
        self.p.send("force")
        self.x.forced = True
        if fen != START_FEN or self.frc:
            self.p.send("setboard %s" % fen)
        self.sync()

    def ask(self, moves, clocks, side):
        opp = "b" if side == "w" else "w"
        self.p.send("time %d" % max(0, int(clocks[side] * 100)))
        self.p.send("otim %d" % max(0, int(clocks[opp] * 100)))
        if moves:
            self.x.send_move(moves[-1])  # as xboard sends it: O-O and O-O-O in Fischer random
        if self.x.forced or not moves:
            self.p.send("go")
            self.x.forced = False

    def take(self, line, side):
        self.check(line)
        m = xb.MOVE.match(line)
        if not m:
            return None
        move = m.group(1).lower()
        if not self.brenvo and not self.frc:
            # Some engines (phalanx) write castling as xboard also accepts it.
            rank = "1" if side == "w" else "8"
            move = {"o-o": "e%sg%s", "0-0": "e%sg%s", "o-o-o": "e%sc%s",
                    "0-0-0": "e%sc%s"}.get(move, move).replace("%s", rank)
        return move

    def idle_line(self, line):
        self.check(line)
        if self.brenvo and xb.MOVE.match(line):
            raise Fault("protocol", "brenvo: a move line out of turn: %r" % line)

    pondering_line = idle_line

    def after_own_move(self, moves, clocks, tc):
        pass

    def end_game(self, result, comment):
        self.p.send("result %s {%s}" % (result, comment))
        self.p.send("force")
        self.sync()


class Clock:
    def __init__(self, base, inc, mps):
        self.base, self.inc, self.mps = base, inc, mps
        self.made = {}

    def made_by(self, side):
        return self.made.setdefault(id(side), [])


def make_side(protocol, path, name, log, brenvo, opts):
    return (UciSide if protocol == "uci" else XboardSide)(path, name, log, brenvo, opts)


def play(args):
    log = open(args.log, "w") if args.log else open(os.devnull, "w")
    record = {"protocol": args.protocol, "opponent": args.opponent_name or os.path.basename(args.opponent),
              "brenvo_white": args.brenvo_white, "fen": args.fen or START_FEN, "frc": args.frc,
              "ponder": args.ponder, "tc": "%d/%g+%g" % (args.mps, args.base, args.inc),
              "result": None, "comment": None, "score": None, "plies": 0, "fault": None,
              "fault_text": None, "brenvo_left_end_cs": None, "brenvo_left_min_cs": None,
              "budget_overstep_cs": None, "worst_share": [0, 0, 0, 0, None], "opponent_fault": None}
    sides = []
    sf = None
    moves = []
    fen = args.fen or START_FEN
    try:
        sf = Referee(args.stockfish, log, args.frc)
        presets = dict((o[0], o[3]) for o in OPPONENTS)
        opts = json.loads(args.opponent_options) if args.opponent_options else presets.get(record["opponent"], {})
        brenvo = make_side(args.protocol, args.brenvo, "brenvo", log, True, {})
        itself = args.opponent == "brenvo"
        other = make_side(args.protocol, args.brenvo if itself else args.opponent,
                          "brenvo2" if itself else record["opponent"], log, itself, opts)
        sides = [brenvo, other]
        tc = Clock(args.base, args.inc, args.mps)
        for s in sides:
            s.start(args.frc, args.ponder)
        white, black = (brenvo, other) if args.brenvo_white else (other, brenvo)
        for s in sides:
            if args.protocol == "uci":
                s.new_game(fen)
            else:
                s.new_game(fen, tc)
        clocks = {"w": args.base, "b": args.base}
        wire = []  # the moves as an xboard interface sends them
        history = [" ".join(fen.split()[:4])]
        legal, fen_now, checkers = sf.examine(fen, moves)
        side = fen.split()[1]
        result = comment = None
        left_min = None

        def claim(s, line):
            """A result line of an xboard engine: checked like xboard checks claims."""
            r = xb.RESULT.match(line)
            if not r:
                return None
            if xb.claim_holds(r.group(1), r.group(2), legal, fen_now, checkers, history, s is white):
                return r.group(1), r.group(2)
            if s.brenvo:
                raise Fault("protocol", "brenvo: false claim %r in %s" % (line, fen_now))
            return ("0-1" if s is white else "1-0"), "False claim by %s" % s.name

        def drain(s, on_move_done):
            while True:
                line = s.read(0)
                if line is None:
                    return None
                if args.protocol == "uci":
                    s.pondering_line(line)
                else:
                    s.idle_line(line)
                    c = claim(s, line)
                    if c:
                        return c

        while result is None:
            mover, waiter = (white, black) if side == "w" else (black, white)
            opp = "b" if side == "w" else "w"
            for s in (mover, waiter):
                c = drain(s, False)
                if c and result is None:
                    result, comment = c
            if result is not None:
                break
            started = time.monotonic()
            if args.protocol == "uci":
                mover.ask(moves, clocks, tc)
            else:
                mover.ask(wire, clocks, side)
            move = None
            while move is None and result is None:
                left = clocks[side] - (time.monotonic() - started)
                line = mover.read(left + args.hang)
                if line is None:
                    if mover.brenvo:
                        raise Fault("hang", "brenvo: no move within its clock and %g s" % args.hang)
                    result, comment = ("0-1" if side == "w" else "1-0"), "%s hangs" % mover.name
                    break
                move = mover.take(line, side)
                if args.protocol == "xboard" and move is None:
                    c = claim(mover, line)
                    if c:
                        result, comment = c
            if result is not None:
                break
            used = time.monotonic() - started
            if mover.brenvo:
                budget = mover.budgets[-1][1] if mover.budgets else None
                mover.budgets = []
                if budget is not None:
                    over = used * 100 - budget
                    record["budget_overstep_cs"] = max(record["budget_overstep_cs"] or -1e9, round(over, 1))
                # The move that took the largest share of the clock it had.
                share = used / max(clocks[side], 1e-3)
                if share > record["worst_share"][0]:
                    record["worst_share"] = [round(share, 3), len(moves), round(clocks[side] * 100, 1),
                                             round(used * 100, 1), budget]
            if used > clocks[side] + args.grace:
                if mover.brenvo:
                    raise Fault("time", "brenvo lost on time: %.3f s used, %.3f s left at ply %d"
                                % (used, clocks[side], len(moves)))
                result, comment = ("0-1" if side == "w" else "1-0"), "%s loses on time" % mover.name
                record["opponent_fault"] = "time"
                break
            said = move
            if args.protocol == "xboard" and args.frc and move in CASTLES:
                # Fischer random castling goes over xboard as O-O and O-O-O.
                said = "O-O-O" if CASTLES[move] else "O-O"
                move = castling_move(fen_now, legal, CASTLES[move]) or move
            if move not in legal:
                if mover.brenvo:
                    raise Fault("illegal", "brenvo: illegal move %r in %s" % (move, fen_now))
                result, comment = ("0-1" if side == "w" else "1-0"), "Illegal move by %s: %s" % (mover.name, move)
                record["opponent_fault"] = "illegal"
                break
            clocks[side] += args.inc - used
            tc.made_by(mover).append(move)
            if args.mps and len(tc.made_by(mover)) % args.mps == 0:
                clocks[side] += args.base
            if mover.brenvo:
                left_cs = (clocks[side] - args.inc) * 100
                left_min = left_cs if left_min is None else min(left_min, left_cs)
            moves.append(move)
            wire.append(said)
            legal, fen_now, checkers = sf.examine(fen, moves)
            history.append(" ".join(fen_now.split()[:4]))
            judged = xb.judge(legal, fen_now, checkers, history)
            if judged:
                if args.protocol == "xboard":
                    # The mover may announce it: its result line is checked like any claim.
                    end = time.monotonic() + 1.0
                    while result is None:
                        line = mover.read(end - time.monotonic())
                        if line is None:
                            break
                        mover.idle_line(line)
                        c = claim(mover, line)
                        if c:
                            result, comment = c
                if result is None:
                    result, comment = judged
            elif len(moves) >= args.max_plies:
                result, comment = "1/2-1/2", "Adjudicated after %d plies" % len(moves)
            else:
                mover.after_own_move(moves, clocks, tc)
            side = opp
        for s in sides:
            try:
                s.end_game(result, comment)
            except xb.Failure:
                if s.brenvo:
                    raise
        brenvo_side = "w" if args.brenvo_white else "b"
        record["brenvo_left_end_cs"] = round(clocks[brenvo_side] * 100, 1)
        record["brenvo_left_min_cs"] = None if left_min is None else round(left_min, 1)
        brenvo.p.send("quit")
        try:
            code = brenvo.p.proc.wait(timeout=10)
        except Exception:
            raise Fault("hang", "brenvo did not exit after quit")
        if code != 0:
            raise Fault("crash", "brenvo exited with %d after quit" % code)
        other.p.send("quit")
        score = {"1-0": 1.0, "0-1": 0.0}.get(result, 0.5)
        if not args.brenvo_white:
            score = 1.0 - score
        record.update(result=result, comment=comment, score=score)
    except Fault as fault:
        record.update(fault=fault.kind, fault_text=str(fault), result="*",
                      comment="brenvo fault (%s): %s" % (fault.kind, fault))
    except (xb.Failure, EOFError, OSError) as failure:
        # The opponent or the referee broke down: no result, no fault of ours.
        record.update(result="*", comment="aborted: %s" % failure)
    finally:
        for s in sides:
            if getattr(s, "p", None) and s.p.proc.poll() is None:
                s.p.proc.kill()
                s.p.proc.wait()
            if getattr(s, "folder", None):
                shutil.rmtree(s.folder, ignore_errors=True)
        if sf and sf.p.proc.poll() is None:
            sf.p.proc.kill()
        log.close()
    record["plies"] = len(moves)
    write_pgn(args, fen, moves, record)
    print("%s: %s {%s} after %d plies" % (record["opponent"], record["result"], record["comment"], len(moves)))
    print(json.dumps(record))
    return 1 if record["fault"] else 0


def write_pgn(args, fen, moves, record):
    if not args.pgn:
        return
    number = int(fen.split()[5]) if len(fen.split()) > 5 else 1
    side = fen.split()[1]
    text = []
    if side == "b" and moves:
        text.append("%d..." % number)
    for move in moves:
        if side == "w":
            text.append("%d." % number)
        text.append(move)
        if side == "b":
            number += 1
        side = "b" if side == "w" else "w"
    names = ("brenvo", record["opponent"]) if args.brenvo_white else (record["opponent"], "brenvo")
    with open(args.pgn, "a") as f:
        f.write('[Event "brenvo %s match"]\n[White "%s"]\n[Black "%s"]\n' % (args.protocol, names[0], names[1]))
        f.write('[Result "%s"]\n[TimeControl "%s"]\n[Termination "%s"]\n' % (record["result"], record["tc"], record["comment"].replace('"', "'")))
        if args.frc:
            f.write('[Variant "Chess960"]\n')
        if fen != START_FEN or args.frc:
            f.write('[SetUp "1"]\n[FEN "%s"]\n' % fen)
        f.write("\n%s {%s} %s\n\n" % (" ".join(text), record["comment"].replace("}", ")"), record["result"]))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--protocol", choices=["uci", "xboard"], required=True)
    ap.add_argument("--brenvo", required=True)
    ap.add_argument("--opponent", required=True)
    ap.add_argument("--opponent-name")
    ap.add_argument("--opponent-options", help='JSON: {"setoption": [[name, value], ...], "args": [...]}')
    ap.add_argument("--stockfish", default="/usr/games/stockfish")
    ap.add_argument("--mps", type=int, default=0)
    ap.add_argument("--base", type=float, default=3.0, help="seconds")
    ap.add_argument("--inc", type=float, default=0.05, help="seconds")
    ap.add_argument("--fen", help="the set-up position; blanks may be written as _")
    ap.add_argument("--frc", action="store_true", help="Fischer random chess from the --fen position")
    ap.add_argument("--brenvo-white", action="store_true")
    ap.add_argument("--ponder", action="store_true", help="both sides ponder")
    ap.add_argument("--grace", type=float, default=0.1, help="seconds of pipe latency allowed")
    ap.add_argument("--hang", type=float, default=5.0, help="seconds past the clock that make a hang")
    ap.add_argument("--max-plies", type=int, default=400)
    ap.add_argument("--pgn", help="appended to")
    ap.add_argument("--log")
    args = ap.parse_args()
    if args.fen:
        args.fen = args.fen.replace("_", " ")
    sys.exit(play(args))


if __name__ == "__main__":
    main()
