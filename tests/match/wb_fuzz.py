#!/usr/bin/env python3
"""Random xboard lines sent to brenvo in each mode (idle, thinking, pondering, analysing) for a
fixed time: command words with numbers (negative, huge, fractional, missing), FEN fragments,
move texts and very long words. A fifth mode changes the variant under standing games: "new",
"variant", Fischer random set-ups with random rights, castling in every notation, other moves,
take-backs, perft and short searches, and hops to UCI and back with UCI_Chess960, PlayFRC,
"position" and "go" there. A sixth mode plays games longer than the undo ring (1. e4 e5 from
"new" or a set-up at a late move number, then men hopping back and forth with some pawn moves)
and takes back at random with "undo" and "remove", far past the records the ring keeps, with new
moves, analyses (searches beyond the game's ply) and perft in between; at the end the engine's
board and perft must be those of the game at the ply the take-backs left it at, as a fresh
engine given those moves shows them. Every run must end without a crash, a sanitizer report or
(in the build with position checks) a failed check, and still answer a final "ping"."""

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


# Fischer random set-ups where castling puts the king or the rook on the other's square, or
# either already stands on its destination.
FRC_SPECIAL = ["bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 0 1",
               "r3kr2/pppppppp/8/8/8/8/PPPPPPPP/R3KR2 w FAfa - 0 1",
               "r5kr/pppppppp/8/8/8/8/PPPPPPPP/R5KR b HAha - 0 1",
               "2rk3r/pppppppp/8/8/8/8/PPPPPPPP/2RK3R w HChc - 0 1",
               "r4kr1/pppppppp/8/8/8/8/PPPPPPPP/R4KR1 w GAga - 0 1",
               "rkr5/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w HAca - 0 1",
               "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1",
               "1r2k1r1/pbppqppp/1pn2n2/4p3/4P3/1PN2N2/PBPPQPPP/1R2K1R1 w GBgb - 0 1",
               "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1"]


def frc_rank(rng):
    """A random Fischer random back rank in lower case."""
    rank = [None] * 8
    rank[2 * rng.randrange(4)] = "b"
    rank[2 * rng.randrange(4) + 1] = "b"
    for piece in "qnn":
        rank[rng.choice([i for i in range(8) if rank[i] is None])] = piece
    free = [i for i in range(8) if rank[i] is None]
    for i, piece in zip(free, "rkr"):
        rank[i] = piece
    return "".join(rank)


def frc_fen(rng):
    """A Fischer random position: a start array or a special one, with some of its rights, by
    the rooks' files, as K Q k q, or none."""
    if rng.random() < 0.4:
        fields = rng.choice(FRC_SPECIAL).split()
    else:
        rank = frc_rank(rng)
        queen, king = rank.index("r"), rank.rindex("r")
        letters = "ABCDEFGH"
        fields = [rank + "/pppppppp/8/8/8/8/PPPPPPPP/" + rank.upper(),
                  rng.choice("wb"), letters[king] + letters[queen] + letters[king].lower() +
                  letters[queen].lower(), "-", "0", "1"]
    rights = fields[2]
    style = rng.random()
    if style < 0.15:
        rights = "".join("KQkq"[i] for i, c in enumerate(rights[:4]) if c != "-")
    kept = "".join(c for c in rights if c != "-" and rng.random() < 0.8)
    fields[2] = kept or "-"
    return " ".join(fields)


def castling_texts(fen):
    """Castling written every way an interface may write it, for both sides of the set-up."""
    rows = fen.split()[0].split("/")
    texts = ["O-O", "O-O-O"]
    for row, rank, king, rook in ((rows[7], "1", "K", "R"), (rows[0], "8", "k", "r")):
        squares = []
        for c in row:
            squares.extend(["."] * int(c) if c.isdigit() else [c])
        if king not in squares:
            continue
        k = "abcdefgh"[squares.index(king)] + rank
        texts += [k + "g" + rank, k + "c" + rank]
        texts += [k + "abcdefgh"[i] + rank for i, c in enumerate(squares) if c == rook]
    return texts


def other_moves(rng):
    files = "abcdefgh"
    f = rng.choice(files)
    return rng.choice([f + "2" + f + "3", f + "2" + f + "4", f + "7" + f + "6", f + "7" + f + "5",
                       rng.choice(["b1c3", "g1f3", "b8c6", "g8f6", "e1f1", "e8d8", "f1e1"])])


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


class VariantSession:
    """Random variant changes under standing games, in xboard and through hops to UCI."""

    def __init__(self, engine, rng):
        self.engine = engine
        self.rng = rng
        self.fen = FRC_SPECIAL[0]
        self.uci = False

    def move_text(self):
        rng = self.rng
        return rng.choice(castling_texts(self.fen)) if rng.random() < 0.5 else other_moves(rng)

    def scenario(self):
        """A Fischer random set-up, a few moves, a change of variant, then what makes castling
        moves: castling itself, perft or a search."""
        rng = self.rng
        if self.uci:
            self.engine.send("setoption name %s value true" % rng.choice(["UCI_Chess960", "PlayFRC"]))
            self.fen = frc_fen(rng)
            self.engine.send("position fen " + self.fen)
        else:
            self.engine.send("new\nforce\nvariant fischerandom")
            self.fen = frc_fen(rng)
            self.engine.send("setboard " + self.fen)
        for _ in range(rng.randint(0, 3)):
            self.step(moves_only=True)
        if self.uci:
            self.engine.send("setoption name %s value false" % rng.choice(["UCI_Chess960", "PlayFRC"]))
        else:
            self.engine.send("variant " + rng.choice(["normal", "nocastle"]))
        for _ in range(rng.randint(1, 4)):
            self.step(moves_only=rng.random() < 0.5)

    def step(self, moves_only=False):
        if moves_only:
            text = self.move_text()
            self.engine.send(("position moves " if self.uci else "usermove ") + text)
        elif self.uci:
            self.uci_step()
        else:
            self.xboard_step()

    def xboard_step(self):
        rng, send = self.rng, self.engine.send
        r = rng.random()
        if r < 0.12:
            send("variant " + rng.choice(["fischerandom", "normal", "nocastle", "fischerandom",
                                          "crazyhouse", ""]))
        elif r < 0.2:
            send("new")
        elif r < 0.3:
            # As xboard sends a Fischer random game: the variant first, mostly.
            if rng.random() < 0.7:
                send("variant fischerandom")
            self.fen = frc_fen(rng)
            send("setboard " + self.fen)
        elif r < 0.55:
            text = self.move_text()
            send(text if rng.random() < 0.5 else "usermove " + text)
        elif r < 0.63:
            send(rng.choice(["undo", "remove", "white", "black", "force", "board"]))
        elif r < 0.75:
            send("perft " + rng.choice(["1", "2", "3"]))
        elif r < 0.88:
            send("sd " + rng.choice(["1", "2", "3"]))
            send("go")
            # The engine's move (or the end of the game) ends the search; "?" moves now. A
            # refused set-up leaves the engine without a move to make.
            test = lambda l: l.startswith("move ") or l.startswith(("1-0", "0-1", "1/2-1/2"))
            if not self.engine.wait_for(test, 10):
                send("?")
                self.engine.wait_for(test, 2)
            send("force")
        elif r < 0.93:
            send("ping 1")
            self.engine.wait_for(lambda l: l == "pong 1", 30)
        else:
            # Refused while the engine ponders.
            send("uci")
            self.uci = self.engine.wait_for(lambda l: l == "uciok", 5) is not None

    def uci_step(self):
        rng, send = self.rng, self.engine.send
        r = rng.random()
        if r < 0.25:
            send("setoption name %s value %s" % (rng.choice(["UCI_Chess960", "PlayFRC"]),
                                                rng.choice(["true", "false", "false", "True"])))
        elif r < 0.4:
            self.fen = frc_fen(rng)
            send("position fen " + self.fen)
        elif r < 0.45:
            send(rng.choice(["ucinewgame", "position startpos"]))
        elif r < 0.7:
            send("position moves " + self.move_text())
        elif r < 0.78:
            send("genmoves")
        elif r < 0.9:
            send("go depth " + rng.choice(["1", "2", "3"]))
            if not self.engine.wait_for(lambda l: l.startswith("bestmove"), 10):
                send("stop")
                self.engine.wait_for(lambda l: l.startswith("bestmove"), 30)
        else:
            self.back_to_xboard()

    def back_to_xboard(self):
        self.engine.send("xboard")
        self.engine.send("protover 2")
        self.uci = self.engine.wait_for(lambda l: l.endswith("done=1"), 30) is None

    def run(self, steps):
        for _ in range(steps):
            if self.rng.random() < 0.2:
                self.scenario()
            else:
                self.step()
        if self.uci:
            self.back_to_xboard()


# The records a game keeps behind its ply (the engine's KeptUndoRecords: the ring's 1024 less
# what a search beyond the game's ply may overwrite).
KEPT_UNDO_RECORDS = 1024 - 128 - 2

# Men that hop between two squares, always legally once 1. e4 e5 is played (no hop attacks a
# king or lands where another man may stand), and pawn steps, file by file, that never meet an
# enemy pawn. White's first, then Black's.
HOPS = [[("g1", "f3"), ("b1", "c3"), ("d1", "e2")], [("g8", "f6"), ("b8", "c6"), ("e8", "e7")]]
PAWN_STEPS = [[["a2a3", "a3a4"], ["h2h3", "h3h4"], ["b2b3"], ["g2g3"], ["d2d3"]],
              [["a7a6", "a6a5"], ["h7h6", "h6h5"], ["b7b6"], ["g7g6"], ["d7d6"]]]
AFTER_E4_E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 %d"


class TakeBackGame:
    """A game of hops and pawn steps kept beside the engine's, with the engine's rule for
    take-backs: each raises the floor of the kept records to the ply less KEPT_UNDO_RECORDS; it
    is refused below the floor, and, once the floor is above the set-up, when the position it
    gives back has its last capture or pawn move below the floor."""

    def __init__(self, setup_ply, pawn_rate):
        self.setup = setup_ply
        self.floor = setup_ply
        self.pawn_rate = pawn_rate  # chance of a pawn step while one is left
        self.moves = []    # move texts from the set-up on
        self.clocks = [0]  # halfmove clock of each position from the set-up on

    @property
    def ply(self):
        return self.setup + len(self.moves)

    def next_move(self, rng):
        """A legal move for the side to move (the set-up has White to move), and whether it is
        a pawn move."""
        side = len(self.moves) % 2
        played = set(self.moves)
        steps = [next((m for m in file if m not in played), None) for file in PAWN_STEPS[side]]
        steps = [m for m in steps if m]
        if steps and rng.random() < self.pawn_rate:
            return rng.choice(steps), True
        home, away = rng.choice(HOPS[side])
        out = sum(1 for m in self.moves[side::2] if m in (home + away, away + home)) % 2
        return ((away + home) if out else (home + away)), False

    def play(self, move, pawn):
        self.moves.append(move)
        self.clocks.append(0 if pawn else self.clocks[-1] + 1)

    def take_back(self):
        self.floor = max(self.floor, self.ply - KEPT_UNDO_RECORDS)
        if self.ply <= self.setup:
            return True
        back = self.ply - 1
        if back < self.floor:
            return False
        if (self.floor > self.setup and
                back - min(self.clocks[back - self.setup], KEPT_UNDO_RECORDS) < self.floor):
            return False
        self.moves.pop()
        self.clocks.pop()
        return True


def board_and_perft(engine):
    """The board and perft 2 of the engine's position, without the time; None when the engine
    does not answer."""
    engine.send("ping 31")
    if engine.wait_for(lambda l: l == "pong 31", 60) is None:
        return None
    engine.send("board\nperft 2\nping 32")
    lines = []
    while True:
        line = engine.wait_for(lambda l: True, 60)
        if line is None:
            return None
        if line == "pong 32":
            return lines
        lines.append(line.split(" - Time:")[0])


class TakeBackSession:
    """A long game with random take-backs, checked against a fresh engine at the end."""

    def __init__(self, engine, rng, args, log):
        self.engine, self.rng, self.args, self.log = engine, rng, args, log

    def play(self, plies):
        for _ in range(plies):
            move, pawn = self.game.next_move(self.rng)
            self.game.play(move, pawn)
            self.engine.send("usermove " + move)

    def take_backs(self, count):
        command = self.rng.choice(["undo", "remove"])
        for _ in range(count):
            self.engine.send(command)
            for _ in range(2 if command == "remove" else 1):
                if not self.game.take_back():
                    break

    def run(self):
        rng = self.rng
        self.start_lines = ["new", "force"]
        plies = rng.choice([rng.randint(1030, 1300), rng.randint(1500, 5000)])
        # The pawn steps spread over the game, or crowded at its start.
        rate = rng.choice([12.0 / plies, 0.01])
        if rng.random() < 0.5:
            self.game = TakeBackGame(0, rate)
            opening = [("e2e4", True), ("e7e5", True)]
        else:
            number = rng.randint(2, 1023)
            self.game = TakeBackGame(2 * number - 2, rate)
            self.start_lines.append("setboard " + AFTER_E4_E5 % number)
            opening = []
        for line in self.start_lines:
            self.engine.send(line)
        for move, pawn in opening:
            self.game.play(move, pawn)
            self.engine.send("usermove " + move)
        self.play(plies)
        for _ in range(rng.randint(1, 6)):
            r = rng.random()
            if r < 0.45:
                self.take_backs(rng.choice([rng.randint(1, 40), rng.randint(100, 1200)]))
            elif r < 0.7:
                self.play(rng.choice([rng.randint(1, 30), rng.randint(100, 1500)]))
            elif r < 0.85:
                # A search beyond the game's ply writes records there.
                self.engine.send("post\nanalyze")
                time.sleep(rng.random() * 0.3)
                self.engine.send("exit\nforce")
            else:
                self.engine.send(rng.choice(["board", "perft 2", "perft 3"]))
        self.take_backs(rng.randint(1, 1200))
        mine = board_and_perft(self.engine)
        if mine is None:
            return "no answer to board and perft"
        folder = tempfile.mkdtemp(prefix="wb-fuzz-")
        fresh = Engine(self.args.brenvo, folder, self.log)
        try:
            fresh.send("xboard\nprotover 2")
            for line in self.start_lines:
                fresh.send(line)
            for move in self.game.moves:
                fresh.send("usermove " + move)
            theirs = board_and_perft(fresh)
            fresh.send("quit")
            fresh.proc.wait(timeout=30)
        finally:
            if fresh.proc.poll() is None:
                fresh.proc.kill()
                fresh.proc.wait()
            shutil.rmtree(folder, ignore_errors=True)
        if theirs is None or mine != theirs:
            self.log.write("board and perft at ply %d:\n%s\nthe game replayed:\n%s\n" %
                           (self.game.ply, "\n".join(mine), "\n".join(theirs or [])))
            return "position after the take-backs differs from the game at ply %d" % self.game.ply
        return None


def one_run(args, rng, number, log):
    folder = tempfile.mkdtemp(prefix="wb-fuzz-")
    engine = Engine(args.brenvo, folder, log)
    mode = rng.choice(args.modes)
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
        elif mode == "analysing":
            engine.send("force\npost\nanalyze")
        else:
            engine.send(rng.choice(["easy", "hard"]))
            engine.send("force")
        if mode == "variants":
            session = VariantSession(engine, rng)
            session.run(rng.randint(20, 120))
            if session.uci:
                return "stuck in UCI"
        elif mode == "takebacks":
            fault = TakeBackSession(engine, rng, args, log).run()
            if fault:
                return fault
        else:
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
        reports = [e for e in engine.errors
                   if "Sanitizer" in e or "runtime error" in e or "position check failed" in e]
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
    ap.add_argument("--modes", default="idle,thinking,pondering,analysing,variants,takebacks",
                    help="the modes the runs choose from, separated by commas")
    args = ap.parse_args()
    args.modes = args.modes.split(",")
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
