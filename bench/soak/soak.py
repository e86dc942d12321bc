#!/usr/bin/env python3
"""Crash soak: the real program killed with SIGKILL at random moments, then checked.

Each run makes a library of its own with the demo course in it, starts the stand-in
course service and download hosts and the program, brings the program into one of the
phases below, and kills it (SIGKILL) after a random delay drawn from the seed:

  stream   a lesson that only the download hosts hold plays (its file grows in the
           course folder, the hosts send slowly);
  night    the night-window scheduler fetches the lessons on the download list
           (the window is the whole day, the hosts send slowly);
  uploads  records wait in the upload queue and the service refuses about half of
           the uploads (a 503 drawn from the faults file's seed);
  delayed  records wait in the upload queue and the service takes each one but holds
           its answer: in one run for a time shorter than the program waits for an
           answer (drawn from 0.5 to 3 s), in the next for longer (90 s against the
           program's 60 s), so that the kill strikes while answers are on their way;
  import   quorvel-library imports a folder of lectures (two lessons copied, one
           encoded, captions, a page and a download) as a course.

After the kill: the library database passes PRAGMA integrity_check; every media file
in the course folder is a byte prefix of the hosts' copy; then the program starts again
(the service now accepts everything), must show its window and play the streamed lesson
(the media-player service says Playing), and the upload queue must drain: every record
that was queued before the kill is accepted by the service at least once (else lost),
and none of the records the soak queued itself is accepted twice (duplicated), except
one whose acceptance the program could not have read before the kill (resent).

The import phase checks instead: the database passes PRAGMA integrity_check; no file
outside the course's storage folder changed (the lectures, the library's other files);
a course of the import in the library is whole (every lesson's media file there at its
full size, its captions and pictures there): no half course is shown; the next start
shows its window; the same import run again to its end succeeds and leaves a whole
course and no unfinished work in the storage folder.

Prints one line per run and the counts per phase. Exit status 1 when any check failed.
Making the file WORK/stop ends the soak after the run under way, with its counts.
Run it through bench/soak/run.sh, which provides the display, buses and sound.
"""
import argparse
import collections
import json
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import drive  # noqa: E402  the end-to-end test's accessibility helpers

HOSTS_PORT = 48481
SERVICE = "127.0.0.1:48443"
PHASES = ("stream", "night", "uploads", "delayed", "import")
# The kill strikes this many seconds (drawn evenly) after the window showed, or after
# the lesson was started in the stream phase; in the import phase, after the import
# started, up to a little longer than a whole import takes (measured first).
DELAYS = {"stream": (0.0, 4.0), "night": (0.0, 5.0), "uploads": (0.0, 2.0), "delayed": (0.0, 4.0)}
# The held answers of the delayed phase: shorter than the program waits, and longer.
HELD_SHORT = (0.5, 3.0)
HELD_LONG = 90.0
SLOW_RATE = 40000
# An acceptance this close before the kill may not have reached the program's queue yet.
IN_FLIGHT = 1.0  # bytes per second: a lesson of the demo takes seconds to arrive


def log(text):
    print(text, flush=True)


class Quiet(Exception):
    pass


def attempt(what, fn, *args):
    """drive.py's helpers end the process on a failed wait: here that is a result."""
    try:
        return fn(*args)
    except SystemExit:
        raise Quiet(what)


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, **kw)


class Soak:
    def __init__(self, args):
        self.args = args
        self.build = os.path.abspath(args.build)
        self.work = os.path.abspath(args.work)
        self.program = os.path.join(self.build, "program", "quorvel")
        if not os.access(self.program, os.X_OK):
            self.program = os.path.join(self.build, "program", "quorvel")
        self.library = os.path.join(self.build, "tools", "library", "quorvel-library")
        self.pack = os.path.join(self.build, "tools", "pack", "quorvel-pack")
        self.demo = os.path.join(self.work, "demo")
        self.certs = os.path.join(self.work, "certs")
        self.rng = random.Random(args.seed)
        self.counts = {p: collections.Counter() for p in PHASES}
        with open(os.path.join(self.demo_dir_made(), "course.json"), encoding="utf-8") as f:
            course = json.load(f)["course"]
        self.package = os.path.join(self.demo, "course.json")
        self.course_name = course["description"]["name"]
        self.cid = bytes.fromhex(course["cid"])
        media = [e for e in course["content"] if e.get("type") in ("vid", "aud")]
        self.media = media
        self.streamed = media[1]  # on the download hosts only
        if not os.path.exists(os.path.join(self.certs, "ca.pem")):
            run(["python3", os.path.join(ROOT, "tools", "standin", "standin.py"), "certs", self.certs])

    def demo_dir_made(self):
        run([self.library, "demo", self.demo, "--port", str(HOSTS_PORT), "--pack", self.pack])
        return self.demo

    # One run's library ------------------------------------------------------------
    def env(self, folder):
        e = dict(os.environ)
        e.update(XDG_DATA_HOME=folder + "/data", XDG_CONFIG_HOME=folder + "/config",
                 XDG_CACHE_HOME=folder + "/cache", HOME=folder + "/home",
                 SSL_CERT_FILE=os.path.join(self.certs, "ca.pem"),
                 QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        return e

    def fresh_library(self, folder):
        shutil.rmtree(folder, ignore_errors=True)
        for sub in ("data", "config", "cache", "home"):
            os.makedirs(os.path.join(folder, sub))
        run([self.library, "add", self.demo], env=self.env(folder))
        db = sqlite3.connect(self.database(folder))
        db.executemany("REPLACE INTO configs (key, val) VALUES (?, ?)",
                       [("plang", b"English"), ("dlfrom", b"0"), ("dltill", b"24")])
        db.commit()
        db.close()

    def database(self, folder):
        return os.path.join(folder, "data", "Quorvel", "kv5.db")

    def course_row(self, folder):
        db = sqlite3.connect(self.database(folder))
        lid, path, info = db.execute("SELECT lid, path, info FROM courses WHERE cid = ?", (self.cid,)).fetchone()
        access = json.loads(db.execute("SELECT info FROM licenses WHERE lid = ?", (lid,)).fetchone()[0])["access"]
        db.close()
        return lid, path, access

    # The stand-in and the program ----------------------------------------------------
    def serve(self, folder, name, faults=None, rate=None):
        out = open(os.path.join(folder, name + ".out"), "w")
        cmd = ["python3", os.path.join(ROOT, "tools", "standin", "standin.py"), "serve",
               "--root", os.path.join(self.demo, "hosts"), "--port", str(HOSTS_PORT), "--service", SERVICE,
               "--cert", os.path.join(self.certs, "server.pem"), "--key", os.path.join(self.certs, "server.key"),
               "--log", os.path.join(folder, name + ".jsonl"), "--time-limit", "300", "--with-parent"]
        if faults is not None:
            path = os.path.join(folder, name + "-faults.json")
            with open(path, "w") as f:
                json.dump(faults, f)
            cmd += ["--faults", path]
        if rate:
            cmd += ["--rate", str(rate)]
        p = subprocess.Popen(cmd, stdout=out, stderr=subprocess.STDOUT)
        for _ in range(100):
            with open(out.name) as f:
                if '"listening"' in f.read():
                    return p
            if p.poll() is not None:
                break
            time.sleep(0.1)
        p.kill()
        raise RuntimeError("the stand-in did not start (ports %d and %s must be free)" % (HOSTS_PORT, SERVICE))

    def start(self, folder, name):
        out = open(os.path.join(folder, name + ".log"), "w")
        p = subprocess.Popen([self.program], env=self.env(folder), stdout=out, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if p.poll() is not None:
                return p, False
            if subprocess.run(["xdotool", "search", "--pid", str(p.pid)], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                return p, True
            time.sleep(0.1)
        return p, False

    def play_streamed(self, pid):
        """Opens the course and starts the streamed lesson through the accessibility bus."""
        import pyatspi
        app = None
        deadline = time.monotonic() + 20
        while app is None and time.monotonic() < deadline:
            app = drive.find_app(pyatspi, pid)
            if app is None:
                time.sleep(0.3)
        if app is None:
            raise Quiet("not on the accessibility bus")
        name = self.course_name
        row = attempt("course row", drive.wait_for, "course row", 15, lambda: drive.find(
            app, lambda n: drive.name(n) == name and drive.actions(n)[1] and drive.showing(n)))
        attempt("open course", drive.act, row, "Press")
        lesson = self.streamed["name"]
        attempt("lesson row", drive.wait_for, "lesson row", 15, lambda: drive.row_named(app, lesson))
        attempt("segment", drive.open_segment_of, pyatspi, app, self.package, lesson)
        attempt("play lesson", drive.act, drive.row_named(app, lesson), "Press")

    def playing(self, seconds):
        get = drive.mpris()
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if get("PlaybackStatus") == "Playing":
                return True
            time.sleep(0.2)
        return False

    # Checks ---------------------------------------------------------------------------
    def integrity(self, folder):
        try:
            db = sqlite3.connect(self.database(folder))
            result = db.execute("PRAGMA integrity_check").fetchall()
            db.close()
            return result == [("ok",)]
        except sqlite3.Error:
            return False

    def torn_files(self, folder):
        """Media files of the course folder that are no byte prefix of the hosts' copy."""
        lid, path, access = self.course_row(folder)
        source_dir = os.path.join(self.demo, "hosts", lid.hex(), access, self.cid.hex())
        torn = []
        for entry in sorted(os.listdir(path)) if os.path.isdir(path) else []:
            source = os.path.join(source_dir, entry)
            if not os.path.isfile(source):
                continue
            with open(os.path.join(path, entry), "rb") as f:
                data = f.read()
            with open(source, "rb") as f:
                whole = f.read()
            if len(data) > len(whole) or whole[:len(data)] != data:
                torn.append(entry)
        return torn

    def partial_files(self, folder):
        """Media files that the kill left shorter than the hosts' copy: it struck mid-file."""
        lid, path, access = self.course_row(folder)
        source_dir = os.path.join(self.demo, "hosts", lid.hex(), access, self.cid.hex())
        return ["%s %d/%d" % (e, os.path.getsize(os.path.join(path, e)), os.path.getsize(os.path.join(source_dir, e)))
                for e in sorted(os.listdir(path)) if os.path.isfile(os.path.join(source_dir, e))
                and os.path.getsize(os.path.join(path, e)) < os.path.getsize(os.path.join(source_dir, e))]

    def queued(self, folder):
        db = sqlite3.connect(self.database(folder))
        rows = [bytes(r[0]) for r in db.execute("SELECT body FROM uploads")]
        db.close()
        return rows

    @staticmethod
    def acceptances(logfile):
        """When the service's accepting answer to each upload body could first reach the
        program (hex body: times): when the reply ended, or for an answer held, when it
        arrived plus the time it was held."""
        bodies = collections.defaultdict(list)
        if os.path.exists(logfile):
            with open(logfile) as f:
                for line in f:
                    e = json.loads(line)
                    if e.get("service") == "upload" and e.get("status") == 200:
                        bodies[e.get("body", "").lower()].append(e.get("time", 0.0) + e.get("held", 0.0))
        return bodies

    @classmethod
    def accepted(cls, logfile):
        return collections.Counter({k: len(v) for k, v in cls.acceptances(logfile).items()})

    # One run ---------------------------------------------------------------------------
    def one(self, index, phase):
        c = self.counts[phase]
        c["runs"] += 1
        folder = os.path.join(self.work, "runs", "%03d" % index)
        self.fresh_library(folder)
        lid, _, _ = self.course_row(folder)
        ours = []
        faults, rate = None, SLOW_RATE // 2 if phase == "night" else SLOW_RATE
        if phase == "night":
            db = sqlite3.connect(self.database(folder))
            for m in self.media[1:]:
                db.execute("INSERT INTO downloads (lid, cid, mid, low, size, name) VALUES (?, ?, ?, 0, ?, ?)",
                           (lid, self.cid, bytes.fromhex(m["_id"]), m["size"][0], m["name"]))
            db.commit()
            db.close()
        if phase == "import":
            return self.one_import(index, folder)
        if phase in ("uploads", "delayed"):
            if phase == "uploads":
                faults = {"seed": self.rng.randrange(1 << 30),
                          "rules": [{"service": "upload", "chance": 0.5, "status": 503}]}
            else:
                long_hold = c["runs"] % 2 == 0
                held = HELD_LONG if long_hold else self.rng.uniform(*HELD_SHORT)
                c["held longer" if long_hold else "held shorter"] += 1
                faults = {"rules": [{"service": "upload", "action": "hold", "seconds": held}]}
            db = sqlite3.connect(self.database(folder))
            for k in range(8):
                body = bytes([110 + k % 2]) + b"soak" + index.to_bytes(2, "big") + bytes([k]) + os.urandom(8)
                ours.append(body)
                db.execute("INSERT INTO uploads (body) VALUES (?)", (body,))
            db.commit()
            db.close()

        standin = self.serve(folder, "first", faults, rate)
        program, shown = self.start(folder, "first")
        note = ""
        try:
            if shown and phase == "stream":
                try:
                    self.play_streamed(program.pid)
                except Quiet as q:
                    note = "(could not start the lesson: %s) " % q
            delay = self.rng.uniform(*DELAYS[phase])
            time.sleep(delay)
            killed = program.poll() is None
            killed_at = time.time()
            if killed:
                program.send_signal(signal.SIGKILL)
                c["kills"] += 1
            program.wait()
        finally:
            standin.terminate()
            standin.wait()

        problems = []
        if not self.integrity(folder):
            c["integrity failures"] += 1
            problems.append("integrity_check failed")
        torn = self.torn_files(folder)
        partial = self.partial_files(folder)
        if partial:
            c["partial files"] += len(partial)
        if torn:
            c["torn files"] += len(torn)
            problems.append("torn: " + " ".join(torn))
        waiting = self.queued(folder)
        c["records waiting"] += len(waiting)

        standin = self.serve(folder, "second")
        program, shown = self.start(folder, "second")
        try:
            plays = False
            if shown:
                try:
                    self.play_streamed(program.pid)
                    plays = self.playing(20)
                except Quiet as q:
                    problems.append("restart: " + str(q))
            if not plays:
                c["restarts not playing"] += 1
                problems.append("the next start did not play")
            deadline = time.monotonic() + 15
            while self.queued(folder) and time.monotonic() < deadline:
                time.sleep(0.3)
        finally:
            if program.poll() is None:
                program.terminate()
                try:
                    program.wait(10)
                except subprocess.TimeoutExpired:
                    program.kill()
                    program.wait()
            standin.terminate()
            standin.wait()

        first = self.acceptances(os.path.join(folder, "first.jsonl"))
        second = self.acceptances(os.path.join(folder, "second.jsonl"))
        if phase == "delayed":
            held = sum(1 for b in ours for t in first[b.hex()] if t > killed_at)
            c["answers held at the kill"] += held
            note += "(%d answers held at the kill) " % held
        left = set(self.queued(folder))
        lost = [b for b in set(waiting) | set(ours) if not first[b.hex()] and not second[b.hex()] and b not in left]
        # A record the service accepted just before the kill may still be in the queue:
        # the program had no time to read the answer and delete the row, and the next
        # start sends it again. Without a record id the service could recognise this is
        # the price of never losing one; counted apart. Any other second acceptance (one
        # the program had seen, or two within one start) is a duplicate.
        resent = [b for b in ours if len(first[b.hex()]) == 1 and len(second[b.hex()]) == 1
                  and killed_at - first[b.hex()][0] < IN_FLIGHT]
        duplicated = [b for b in ours if len(first[b.hex()]) + len(second[b.hex()]) > 1 and b not in resent]
        if resent:
            c["records resent"] += len(resent)
            note += "(%d records accepted < %g s before the kill, sent again) " % (len(resent), IN_FLIGHT)
        if lost:
            c["records lost"] += len(lost)
            problems.append("%d records lost" % len(lost))
        if duplicated:
            c["records duplicated"] += len(duplicated)
            problems.append("%d records duplicated" % len(duplicated))
        if partial:
            note += "(mid-file: %s) " % ", ".join(partial)
        if waiting:
            note += "(%d records waiting) " % len(waiting)
        log("run %3d %-8s kill after %.2f s %s%s" % (index, phase, delay, note,
                                                   "; ".join(problems) if problems else "ok"))
        if not problems and not self.args.keep:
            shutil.rmtree(folder, ignore_errors=True)
        return not problems

    # The import phase -------------------------------------------------------------------
    def lectures(self):
        """A folder of lectures made once: two lessons the import copies (H.264 and AAC),
        one it encodes (VP8 and Vorbis), captions, a page and a download."""
        folder = os.path.join(self.work, "lectures", "Soak lectures")
        if os.path.isdir(folder):
            return folder
        made = folder + ".making"
        shutil.rmtree(made, ignore_errors=True)
        os.makedirs(os.path.join(made, "Part two"))

        def clip(name, seconds, video, audio):
            run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25:duration=%d" % seconds,
                 "-f", "lavfi", "-i", "sine=frequency=440:duration=%d" % seconds] + video + audio +
                ["-shortest", os.path.join(made, name)])
        h264 = ["-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"]
        clip("01 Welcome.mp4", 6, h264, ["-c:a", "aac"])
        clip("02 Loops.webm", 12, ["-c:v", "libvpx", "-b:v", "400k", "-deadline", "realtime"], ["-c:a", "libvorbis"])
        clip(os.path.join("Part two", "03 Review.mp4"), 6, h264, ["-c:a", "aac"])
        with open(os.path.join(made, "01 Welcome.srt"), "w") as f:
            f.write("1\n00:00:01,000 --> 00:00:03,000\nWelcome to the soak.\n")
        with open(os.path.join(made, "Notes.md"), "w") as f:
            f.write("# Notes\n\nWhat the lessons said, in *short*.\n")
        with open(os.path.join(made, "Part two", "slides.pdf"), "wb") as f:
            f.write(b"%PDF-1.4\n" + bytes(range(256)) * 64)
        os.rename(made, folder)
        return folder

    def import_cmd(self, lectures):
        return [self.library, "import", lectures]

    @staticmethod
    def snapshot(roots, skip):
        """Every file under the roots (path: size and hash), leaving out what `skip` names."""
        import hashlib
        files = {}
        for root in roots:
            for base, _, names in os.walk(root):
                for name in names:
                    path = os.path.join(base, name)
                    if skip(path) or not os.path.isfile(path):
                        continue
                    with open(path, "rb") as f:
                        files[path] = (os.path.getsize(path), hashlib.sha1(f.read()).hexdigest())
        return files

    def imported_courses(self, folder):
        """The courses of the library other than the demo: (cid, path, content)."""
        db = sqlite3.connect(self.database(folder))
        rows = [(bytes(cid), path, data.encode() if isinstance(data, str) else bytes(data or b"[]"))
                for cid, path, data in db.execute("SELECT cid, path, data FROM courses WHERE cid <> ?", (self.cid,))]
        db.close()
        return rows

    @staticmethod
    def missing_parts(path, data):
        """What a course's content names that is not whole in its storage folder."""
        try:
            content = json.loads(data.decode("utf-8"))
        except ValueError:
            return ["unreadable content"]
        missing = []
        for e in content if isinstance(content, list) else []:
            if not isinstance(e, dict) or e.get("type") not in ("vid", "aud"):
                continue
            name = e.get("_id", "").lower() + ".mova"
            media = os.path.join(path, name)
            size = (e.get("size") or [0])[0]
            if not os.path.isfile(media):
                missing.append(name)
            elif os.path.getsize(media) < size:
                missing.append("%s %d/%d" % (name, os.path.getsize(media), size))
            if e.get("img") and not os.path.isfile(os.path.join(path, "data", e["img"])):
                missing.append("data/" + e["img"])
        return missing

    def import_duration(self):
        """How long a whole import of the lectures takes here, in seconds."""
        if getattr(self, "_import_seconds", None) is None:
            folder = os.path.join(self.work, "runs", "import-timing")
            self.fresh_library(folder)
            started = time.monotonic()
            run(self.import_cmd(self.lectures()), env=self.env(folder))
            self._import_seconds = time.monotonic() - started
            shutil.rmtree(folder, ignore_errors=True)
            log("soak: a whole import of the lectures takes %.1f s here" % self._import_seconds)
        return self._import_seconds

    def one_import(self, index, folder):
        c = self.counts["import"]
        lectures = self.lectures()
        data = os.path.dirname(self.database(folder))
        storage_root = os.path.join(data, "courses")
        demo_path = self.course_row(folder)[1]
        database_files = {self.database(folder) + t for t in ("", "-journal", "-wal", "-shm")}

        def outside(path):  # inside a storage folder other than the demo's, or the database
            return path in database_files or (path.startswith(storage_root + os.sep) and
                                              not path.startswith(demo_path + os.sep))
        roots = [folder, os.path.dirname(lectures)]
        before = self.snapshot(roots, lambda p: outside(p) or p.endswith((".log", ".out", ".jsonl")))
        limit = self.import_duration() * 1.2
        delay = self.rng.uniform(0.0, limit)
        out = open(os.path.join(folder, "import.log"), "w")
        p = subprocess.Popen(self.import_cmd(lectures), env=self.env(folder), stdout=out, stderr=subprocess.STDOUT)
        try:
            p.wait(delay)
            killed = False
        except subprocess.TimeoutExpired:
            p.send_signal(signal.SIGKILL)
            p.wait()
            killed = True
            c["kills"] += 1
        problems = []
        note = "" if killed else "(the import had ended) "
        if not self.integrity(folder):
            c["integrity failures"] += 1
            problems.append("integrity_check failed")
        after = self.snapshot(roots, lambda p: outside(p) or p.endswith((".log", ".out", ".jsonl")))
        changed = sorted(k for k in set(before) | set(after) if before.get(k) != after.get(k))
        if changed:
            c["files changed outside"] += len(changed)
            problems.append("changed outside the storage folder: " + " ".join(os.path.relpath(k, folder) for k in changed))
        courses = self.imported_courses(folder)
        for cid, path, content in courses:
            missing = self.missing_parts(path, content)
            if missing:
                c["half courses shown"] += 1
                problems.append("course %s shown without %s" % (cid.hex(), ", ".join(missing)))
        if courses:
            c["courses whole after the kill"] += 1
        partial = [os.path.join(d, e) for d in (glob_dirs(storage_root)) for e in os.listdir(d)
                   if e == ".quorvel-import-partial"]
        if partial:
            c["unfinished work left"] += 1
            note += "(unfinished work left in the storage folder) "

        # The next start reaches its window.
        standin = self.serve(folder, "second")
        program, shown = self.start(folder, "second")
        try:
            if not shown:
                c["restarts without window"] += 1
                problems.append("the next start showed no window")
        finally:
            if program.poll() is None:
                program.terminate()
                try:
                    program.wait(10)
                except subprocess.TimeoutExpired:
                    program.kill()
                    program.wait()
            standin.terminate()
            standin.wait()

        # The same import again, to its end: a whole course, nothing unfinished left.
        again = subprocess.run(self.import_cmd(lectures), env=self.env(folder), stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT)
        courses = self.imported_courses(folder)
        if again.returncode != 0 or len(courses) != 1:
            c["imports again failed"] += 1
            problems.append("importing again failed: %s" % again.stdout.decode(errors="replace").strip()[-300:])
        else:
            cid, path, content = courses[0]
            missing = self.missing_parts(path, content)
            if missing or os.path.exists(os.path.join(path, ".quorvel-import-partial")):
                c["imports again failed"] += 1
                problems.append("imported again without %s" % ", ".join(missing or ["its unfinished work gone"]))
        log("run %3d %-8s kill after %.2f s %s%s" % (index, "import", delay, note,
                                                   "; ".join(problems) if problems else "ok"))
        if not problems and not self.args.keep:
            shutil.rmtree(folder, ignore_errors=True)
        return not problems

    def planted(self):
        """The checks are first shown to catch what they look for: a media file with one
        wrong byte, a database with a damaged page, a record accepted twice."""
        folder = os.path.join(self.work, "runs", "planted")
        self.fresh_library(folder)
        _, path, _ = self.course_row(folder)
        name = sorted(e for e in os.listdir(path) if e.endswith(".mova"))[0]
        with open(os.path.join(path, name), "r+b") as f:
            f.truncate(4096)
            f.seek(1000)
            byte = f.read(1)
            f.seek(1000)
            f.write(bytes([byte[0] ^ 0xFF]))
        found = [self.torn_files(folder) == [name]]
        with open(self.database(folder), "r+b") as f:
            size = f.seek(0, 2)
            page = 4096 if size > 8192 else 1024
            f.seek(page + 8)  # the cell pointers of the second page
            f.write(b"\xff" * 64)
        found.append(not self.integrity(folder))
        with open(os.path.join(folder, "planted.jsonl"), "w") as f:
            for _ in range(2):
                f.write(json.dumps({"service": "upload", "status": 200, "body": "6e01"}) + "\n")
        found.append(self.accepted(os.path.join(folder, "planted.jsonl"))["6e01"] == 2)
        shutil.rmtree(folder, ignore_errors=True)
        if not all(found):
            raise RuntimeError("a planted fault went unseen (torn file, damaged database, twice accepted): %s" % found)
        log("soak: the checks caught a planted torn file, damaged database and twice-accepted record")

    def main(self):
        log("soak: seed %d, %d runs over %s" % (self.args.seed, self.args.runs, self.args.phases.replace(",", ", ")))
        self.planted()
        good = True
        phases = [p for p in PHASES if p in self.args.phases.split(",")]
        stop = os.path.join(self.work, "stop")
        if os.path.exists(stop):
            os.remove(stop)
        for i in range(self.args.runs):
            if os.path.exists(stop):
                log("soak: stopped after %d runs (%s was made)" % (i, stop))
                break
            good = self.one(i, phases[i % len(phases)]) and good
        keys = ("runs", "kills", "partial files", "records waiting", "integrity failures", "torn files",
                "records lost", "records duplicated", "records resent", "restarts not playing")
        log("\n%-8s " % "phase" + " ".join("%9s" % k.split()[0][:9] for k in keys))
        log("%-8s " % "" + " ".join("%9s" % (k.split()[1][:9] if " " in k else "") for k in keys))
        total = collections.Counter()
        for p in PHASES:
            total.update(self.counts[p])
            log("%-8s " % p + " ".join("%9d" % self.counts[p][k] for k in keys))
        log("%-8s " % "all" + " ".join("%9d" % total[k] for k in keys))
        d = self.counts["delayed"]
        log("\ndelayed: %d runs with answers held shorter than the program waits, %d longer; "
            "%d answers still held at the kill" % (d["held shorter"], d["held longer"], d["answers held at the kill"]))
        i = self.counts["import"]
        log("import: %d runs, %d kills, %d integrity failures, %d files changed outside the storage folder, "
            "%d half courses shown, %d courses whole after the kill, %d with unfinished work left, "
            "%d restarts without window, %d imports again failed" % (
                i["runs"], i["kills"], i["integrity failures"], i["files changed outside"], i["half courses shown"],
                i["courses whole after the kill"], i["unfinished work left"], i["restarts without window"],
                i["imports again failed"]))
        return 0 if good else 1


def glob_dirs(root):
    """The folders directly in root (none when it is missing)."""
    if not os.path.isdir(root):
        return []
    return [os.path.join(root, e) for e in os.listdir(root) if os.path.isdir(os.path.join(root, e))]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--runs", type=int, default=51)
    p.add_argument("--keep", action="store_true", help="keep every run's folder, not only failed ones")
    p.add_argument("--phases", default=",".join(PHASES), help="the phases to run, in turn (default: all)")
    args = p.parse_args()
    sys.exit(Soak(args).main())


if __name__ == "__main__":
    main()
