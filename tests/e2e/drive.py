#!/usr/bin/python3
"""Drives the running program from outside, as a user with a screen reader would.

  drive.py --pid PID --program QUORVEL --package course.json --library QUORVEL-LIBRARY
           --log requests.jsonl --out DIR
      finds the program on the accessibility bus, answers the first-start language
      question with Farsi, chooses English on the settings page and restarts, finds the
      new instance on the bus (its PID goes to DIR/restarted.pid), turns "Mono Audio" on
      in the settings page, opens the demo course, puts a lesson that only the hosts hold
      on the download list through its menu, sees it fetched whole on the downloads
      page, goes back to the courses list and from there plays the course's first lesson
      with Tab, the arrow keys and Return alone (the focus events name every row and
      button reached), sees it play through the media-player service and the stand-in's
      log, saves DIR/lesson.png, is refused the lesson behind the course's exam, passes
      the exam (its right answers from the package; every option's button beside its own
      answer, on the reading side) and plays that lesson to its end (its row completed,
      its segment's count and the course's share on the courses list risen, written to
      DIR/progress.json), then presses Exit.
  drive.py --resume --package course.json --database kv5.db --out DIR
      checks the resume row the program left for that lesson, the passed exam in the
      group's user record, and the stored setting.
  drive.py --again --pid PID --package course.json --lectures FOLDER --database kv5.db
           --log requests.jsonl --out DIR
      in the program started again on the same library: the course's share, the
      completed row and its segment's count as DIR/progress.json says, the course
      opened with that lesson current and not playing until Return; then FOLDER is
      added with "Add Folder as Course" (the keyboard, the folder dialog's name field),
      its import row and progress are read until the course is listed and written to
      the database, and its lesson made from the .mkv plays; then Exit.
  drive.py --local --package course.json --database kv5.db --log requests.jsonl --out DIR
      checks that nothing of that course reached the stand-in or waits in the upload
      queue, and that its played stretches are kept.

Every wait is bounded; the first failed check ends the run with status 1 and says why.
"""
import argparse
import filecmp
import glob
import json
import os
import re
import subprocess
import sys
import time

# Sanitizer builds run the program several times slower; every wait for the program
# is stretched by this factor (set by the test's definition for those builds).
WAIT_SCALE = float(os.environ.get("QUORVEL_E2E_WAIT_SCALE", "1") or "1")


def say(text):
    print("drive: " + text, flush=True)


# The program's accessibility tree, written to OUT/tree.txt when a check fails.
dump = {"app": None, "path": None}


def fail(text):
    print("drive: FAILED: " + text, file=sys.stderr, flush=True)
    if dump["app"] is not None and dump["path"]:
        with open(dump["path"], "w", encoding="utf-8") as f:
            for node in walk(dump["app"]):
                f.write("%s %r %s\n" % (role(node), name(node), actions(node)[1]))
        print("drive: the accessibility tree is in " + dump["path"], file=sys.stderr, flush=True)
        shot = os.path.join(os.path.dirname(dump["path"]), "failure.png")
        subprocess.run(["import", "-display", os.environ.get("DISPLAY", ""), "-window", "root", shot],
                       timeout=20, check=False)
        print("drive: the screen at the failure is " + shot, file=sys.stderr, flush=True)
    sys.exit(1)


def listed_lesson(package):
    """The first media item that only the download hosts hold (the second of the demo)."""
    with open(package, encoding="utf-8") as f:
        course = json.load(f)["course"]
    media = [entry for entry in course["content"] if entry.get("type") in ("vid", "aud")]
    if len(media) < 2:
        fail("the package has no second media item")
    return media[1]


def open_segment_of(pyatspi, app, package, lesson_name):
    """Segments start closed: a click on the head of the lesson's segment shows its rows."""
    with open(package, encoding="utf-8") as f:
        content = json.load(f)["course"]["content"]
    segment = None
    for entry in content:
        if entry.get("type") == "seg":
            segment = entry.get("name")
        elif entry.get("name") == lesson_name:
            break
    row = row_named(app, lesson_name)
    if segment is None or (row is not None and showing(row)):
        return
    head = wait_for("the head of the segment %r" % segment, 10, lambda: find(
        app, lambda n: name(n) == segment and showing(n)))
    x, y, w, h = head.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(x + w // 2, y + h // 2, pyatspi.MOUSE_B1C)
    wait_for("the row %r shown in its segment" % lesson_name, 5, lambda: showing(row_named(app, lesson_name)))


def download_lesson(pyatspi, app, args, course_name, cid):
    """The lesson goes on the download list through its menu; the downloads page shows
    it until the scheduler has fetched it whole; then the course is opened again."""
    lesson = listed_lesson(args.package)
    item, lesson_name = lesson["_id"].lower(), lesson["name"]
    wait_for("lesson row for %r" % lesson_name, 15, lambda: row_named(app, lesson_name))
    open_segment_of(pyatspi, app, args.package, lesson_name)
    row = row_named(app, lesson_name)
    x, y, w, h = row.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    # A right click through the accessibility bus opens the row's menu.
    pyatspi.Registry.generateMouseEvent(x + w // 2, y + h // 2, pyatspi.MOUSE_B3C)
    # The menu is a popup, which the accessibility tree does not list: its first entry
    # ("Add to Download List", the file is not whole) is chosen with the keys, sent
    # through the accessibility bus.
    time.sleep(0.5)
    for keysym in (0xFF54, 0xFF0D):  # Down, Return
        pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)
        time.sleep(0.2)
    # Back to the courses list, then the downloads page.
    back = wait_for("course page's back button", 5, lambda: find(
        app, lambda n: role(n) == "push button" and name(n) == "Back to Courses" and n.getState().contains(
            pyatspi.STATE_SHOWING)))
    act(back, "Press")
    downloads = wait_for("downloads button", 10, lambda: find(
        app, lambda n: role(n) == "push button" and name(n) == "Scheduled Downloads" and n.getState().contains(
            pyatspi.STATE_SHOWING)))
    act(downloads, "Press")
    hosts = glob.glob(os.path.join(os.path.dirname(args.package), "hosts", "**", item + ".mova"), recursive=True)
    if not hosts:
        fail("the demo's hosts hold no file for %s" % item)
    listing = subprocess.run([args.library, "list"], capture_output=True, text=True, timeout=10)
    folders = [l.split("\t")[2] for l in listing.stdout.splitlines()
               if len(l.split("\t")) >= 4 and l.split("\t")[1].lower() == cid.lower()]
    if not folders:
        fail("the library lists no course %s:\n%s" % (cid, listing.stdout))
    media = os.path.join(folders[0], item + ".mova")

    def whole():
        return os.path.exists(media) and filecmp.cmp(media, hosts[0], shallow=False)

    # The row shows on the page while the file is fetched (it may be done already).
    shown = find(app, lambda n: role(n) == "list item" and name(n) == lesson_name and n.getState().contains(
        pyatspi.STATE_SHOWING))
    if shown is None and not whole():
        fail("the downloads page shows no row %r and the file is not whole" % lesson_name)
    if shown is not None:
        say("downloads page: row %r, %r" % (name(shown), shown.description))
    wait_for("the listed lesson whole on disk", 20, whole)
    wait_for("its row gone from the downloads page", 10, lambda: find(
        app, lambda n: role(n) == "list item" and name(n) == lesson_name and n.getState().contains(
            pyatspi.STATE_SHOWING)) is None)
    # The page tells that its list is empty again.
    wait_for("the downloads page's empty-list note", 5, lambda: find(
        app, lambda n: role(n) == "label" and name(n).startswith("No file has been added to the download list")
        and n.getState().contains(pyatspi.STATE_SHOWING)))
    with open(args.log, encoding="utf-8") as f:
        asked = [json.loads(line) for line in f if line.strip()]
    scheduled = [r for r in asked if r.get("style") == "schedule" and item in r.get("path", "").lower()]
    if not scheduled:
        fail("no scheduled request for %s in the stand-in's log" % item)
    say("downloaded %s whole (%d bytes) in %d scheduled request(s), the first %s://host %s" % (
        media, os.path.getsize(media), len(scheduled), scheduled[0].get("scheme"), scheduled[0].get("host")))
    back = wait_for("downloads page's back button", 5, lambda: find(
        app, lambda n: role(n) == "push button" and name(n) == "Back to Courses" and n.getState().contains(
            pyatspi.STATE_SHOWING)))
    act(back, "Press")
    wait_for("course row again", 10, lambda: find(
        app, lambda n: name(n) == course_name and actions(n)[1] and n.getState().contains(pyatspi.STATE_SHOWING)))


def first_lesson(package):
    """The course name and the first video or audio item of the package."""
    with open(package, encoding="utf-8") as f:
        course = json.load(f)["course"]
    for entry in course["content"]:
        if entry.get("type") in ("vid", "aud"):
            return course["description"]["name"], course["cid"], entry
    fail("the package has no media item")


def exam_and_gated(package):
    """The first prerequisite exam of the package and the first media item after it."""
    with open(package, encoding="utf-8") as f:
        content = json.load(f)["course"]["content"]
    exam = None
    for entry in content:
        if exam is None and entry.get("type") == "exm" and entry.get("exam", {}).get("preq"):
            exam = entry
        elif exam is not None and entry.get("type") in ("vid", "aud"):
            return exam, entry
    fail("the package has no prerequisite exam with a media item after it")


def entry_after(package, item):
    """The entry that follows `item` in the package's contents, segment heads left out."""
    with open(package, encoding="utf-8") as f:
        content = json.load(f)["course"]["content"]
    ids = [e.get("_id") for e in content]
    for entry in content[ids.index(item["_id"]) + 1:]:
        if entry.get("type") != "seg":
            return entry
    fail("nothing follows %r in the package" % item["name"])


# The exam view's result after a pass, as the English catalogue words it.
def passed_result(correct, count):
    return "\u203a You answered %d of %d %s correctly and reached the pass mark." % (
        correct, count, "question" if count == 1 else "questions")


def wait_for(what, seconds, probe, step=0.2):
    seconds *= WAIT_SCALE
    deadline = time.monotonic() + seconds
    while True:
        found = probe()
        if found:
            return found
        if time.monotonic() > deadline:
            fail("no %s within %g s" % (what, seconds))
        time.sleep(step)


# The accessibility tree ---------------------------------------------------------------

def walk(node, depth=0, limit=40):
    """Every accessible below node, depth first; nodes that vanish midway are skipped."""
    if node is None or depth > limit:
        return
    yield node
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1, limit)


def role(node):
    try:
        return node.getRoleName()
    except Exception:
        return ""


def name(node):
    try:
        return node.name or ""
    except Exception:
        return ""


def has_state(node, state):
    try:
        return node.getState().contains(state)
    except Exception:
        return False


def showing(node):
    import pyatspi
    return has_state(node, pyatspi.STATE_SHOWING)


def checked(node):
    import pyatspi
    return has_state(node, pyatspi.STATE_CHECKED)


def actions(node):
    # A node may vanish between the calls (a list rebuilt while it is read).
    try:
        a = node.queryAction()
        return a, [a.getName(i) for i in range(a.nActions)]
    except Exception:
        return None, []


def act(node, preferred):
    a, names = actions(node)
    if not names:
        fail("%s %r offers no action" % (role(node), name(node)))
    index = names.index(preferred) if preferred in names else 0
    say("%s on %s %r" % (names[index], role(node), name(node)))
    try:
        a.doAction(index)
    except Exception as error:
        # The program answers an action once it has done it; busy with what the action
        # started (far slower under the sanitizers) it may answer after the bus's reply
        # timeout. The action was delivered all the same: what it did is checked next.
        if "Did not receive a reply" not in str(error):
            raise
        say("(%s answered after the reply timeout)" % names[index])


def find(app, test):
    for node in walk(app):
        if test(node):
            return node
    return None


def find_app(pyatspi, pid):
    desktop = pyatspi.Registry.getDesktop(0)
    # Programs that joined after the first look are announced by events this script
    # does not wait for: ask the registry afresh each time.
    desktop.clearCache()
    for i in range(desktop.childCount):
        try:
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def change_setting(app):
    """The settings page from the courses list: "Mono Audio" on, then back to the list."""
    settings = wait_for("Settings button", 5, lambda: find(
        app, lambda n: role(n) == "push button" and name(n) == "Settings" and showing(n)))
    act(settings, "Press")
    mono = wait_for("Mono Audio check box", 5, lambda: find(
        app, lambda n: role(n) == "check box" and name(n) == "Mono Audio" and showing(n)))
    if checked(mono):
        fail("Mono Audio is on before it was pressed")
    act(mono, "Toggle")
    wait_for("Mono Audio checked", 5, lambda: checked(mono))
    back = wait_for("Back to Courses button", 5, lambda: find(
        app, lambda n: role(n) == "push button" and name(n) == "Back to Courses" and showing(n)))
    act(back, "Press")


def answer_language(app, own_name):
    """The first start asks for the language: the one of own_name, then Select."""
    row = find(app, lambda n: role(n) == "list item" and name(n) == own_name)
    if row is None:
        return False
    act(row, "Toggle")
    select = wait_for("Select button", 5, lambda: find(
        app, lambda n: role(n) == "push button" and name(n) == "Select"))
    act(select, "Press")
    return True


# The Farsi catalogue ---------------------------------------------------------------------

def farsi(context, source):
    """The Farsi words of the program's own catalogue for an English source text."""
    import xml.etree.ElementTree as ET
    catalogue = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "i18n",
                             "Farsi.ts")
    for ctx in ET.parse(catalogue).getroot().iter("context"):
        if ctx.findtext("name") != context:
            continue
        for message in ctx.iter("message"):
            if message.findtext("source") == source and message.findtext("translation"):
                return message.findtext("translation")
    fail("the Farsi catalogue has no %s %r" % (context, source))


# Keys and the focus they move -----------------------------------------------------------

KEYS = {"Tab": 0xFF09, "Return": 0xFF0D, "Up": 0xFF52, "Down": 0xFF54, "Home": 0xFF50, "space": 0x20}


class Focus:
    """Sends keys as a keyboard user types them (through the accessibility bus's key
    synthesis) and hears the focus events the program sends for them, as a screen
    reader hears them: "object:state-changed:focused" naming what has the keyboard."""

    def __init__(self):
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, GLib
        self.context = GLib.MainContext.default()
        self.heard = []

        def on_event(event):
            if event.detail1 == 1:
                self.heard.append((role(event.source), name(event.source), event.source))
        self.listener = Atspi.EventListener.new(on_event)
        self.listener.register("object:state-changed:focused")

    def pump(self):
        while self.context.iteration(False):
            pass

    def key(self, key, what, test=None, seconds=5):
        """Presses key; the focus event it brings must name a control (test, when
        given, says which). Returns the (role, name, node) the focus reached."""
        import pyatspi
        self.pump()
        start = len(self.heard)
        pyatspi.Registry.generateKeyboardEvent(KEYS[key], None, pyatspi.KEY_SYM)
        deadline = time.monotonic() + seconds * WAIT_SCALE
        while time.monotonic() < deadline:
            self.pump()
            new = self.heard[start:]
            if new and (test is None or test(new[-1])):
                # Let the events of this key settle: the last one is where the focus is.
                time.sleep(0.1)
                self.pump()
                reached = self.heard[-1]
                if not reached[1]:
                    fail("%s brought the focus to a %s without a name" % (key, reached[0]))
                say("%s: the focus is on %s %r" % (key, reached[0], reached[1]))
                return reached
            time.sleep(0.05)
        heard = [(r, n) for r, n, _ in self.heard[start:]]
        fail("%s (%s): no focus event %s within %g s; heard %s" % (
            key, what, "naming it" if test else "at all", seconds * WAIT_SCALE, heard))

    def until(self, key, what, test, limit):
        """Presses key, at most limit times, until the focus reaches what test accepts;
        every press must move the focus to a named control."""
        for _ in range(limit):
            reached = self.key(key, what)
            if test(reached):
                return reached
        fail("%s pressed %d times never reached %s" % (key, limit, what))


def restart_in_english(pyatspi, app, args):
    """The first start is answered with Farsi; the settings page's language list is
    set to English and the program restarts. The new instance (a new process that
    must join the accessibility bus that runs already) is found and returned."""
    words = {key: farsi(*key) for key in (("SCourses", "Settings"), ("SSettings", "Language"),
                                          ("SSettings", "Restart"))}
    # The main window comes once the program has started in Farsi.
    settings = wait_for("Settings button in Farsi", 30, lambda: find(
        app, lambda n: role(n) == "push button" and name(n) == words["SCourses", "Settings"] and showing(n)))
    act(settings, "Press")
    # The language list reads as its chosen language (the page is in Farsi, so is its
    # label "Language"); it opens and the keys choose its first language, English.
    wait_for("the label %r" % words["SSettings", "Language"], 5, lambda: find(
        app, lambda n: role(n) == "label" and name(n) == words["SSettings", "Language"] and showing(n)))
    combo = wait_for("the language list", 5, lambda: find(
        app, lambda n: role(n) == "combo box" and name(n) == "Farsi" and showing(n)))
    act(combo, "ShowMenu")
    wait_for("the language list open", 5, lambda: find(
        combo, lambda n: role(n) == "list item" and name(n) == "English" and showing(n)))
    for key in ("Home", "Return"):
        pyatspi.Registry.generateKeyboardEvent(KEYS[key], None, pyatspi.KEY_SYM)
        time.sleep(0.2)
    restart = wait_for("the Restart button in Farsi", 5, lambda: find(
        app, lambda n: role(n) == "push button" and name(n) == words["SSettings", "Restart"] and showing(n)))
    act(restart, "Press")
    program = os.path.realpath(args.program)
    home = ("HOME=" + os.environ.get("HOME", "")).encode()

    def new_process():
        """The program's new process: its executable, with this run's home folder (not
        the short-lived fork of the first instance that starts it)."""
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == args.pid:
                continue
            try:
                if os.path.realpath("/proc/%s/exe" % entry) != program:
                    continue
                with open("/proc/%s/stat" % entry, encoding="utf-8") as f:
                    if int(f.read().rsplit(")", 1)[1].split()[1]) == args.pid:
                        continue
                with open("/proc/%s/environ" % entry, "rb") as f:
                    if home in f.read().split(b"\0"):
                        return int(entry)
            except OSError:
                continue
        return None
    pid = wait_for("the program's new process after Restart", 10, new_process)
    # Written at once: the test stops it on the way out whatever happens next.
    with open(os.path.join(args.out, "restarted.pid"), "w") as f:
        f.write("%d\n" % pid)
    deadline = time.monotonic() + 30 * WAIT_SCALE
    restarted = find_app(pyatspi, pid)
    while restarted is None:
        if time.monotonic() > deadline:
            fail("the restarted program (pid %d, %s) is not on the accessibility bus within %g s" % (
                pid, "running" if os.path.exists("/proc/%d" % pid) else "gone", 30 * WAIT_SCALE))
        time.sleep(0.3)
        restarted = find_app(pyatspi, pid)
    say("the program restarted in English as pid %d and joined the accessibility bus" % pid)
    return restarted


def keyboard_to_lesson(focus, app, course_name, lesson_name, package):
    """From the courses list to the playing lesson with Tab, the arrow keys and Return
    alone; a closed segment that holds the lesson is unfolded with Return on its head."""
    import pyatspi
    with open(package, encoding="utf-8") as f:
        content = json.load(f)["course"]["content"]
    segment = None
    for entry in content:
        if entry.get("type") == "seg":
            segment = entry.get("name")
        elif entry.get("name") == lesson_name:
            break

    def row(text):
        return lambda r: r[0] == "list item" and (r[1] == text or r[1].endswith(". " + text))

    def head(r):
        return segment is not None and r[1] == segment

    focus.until("Tab", "the course row %r" % course_name, row(course_name), 20)
    # Return opens the course: the keyboard goes on to the first row of its page, and
    # Down walks the rows to the lesson or to the head of its segment.
    reached = focus.key("Return", "the first row of the course page", lambda r: r[1] != course_name)
    if not (row(lesson_name)(reached) or head(reached)):
        reached = focus.until("Down", "the lesson row %r or its segment %r" % (lesson_name, segment),
                              lambda r: row(lesson_name)(r) or head(r), 20)
    if head(reached) and not find(app, lambda n: role(n) == "list item" and row(lesson_name)((role(n), name(n)))
                                  and showing(n)):
        # Return unfolds the segment (the keyboard stays on its head); Down walks its rows.
        pyatspi.Registry.generateKeyboardEvent(KEYS["Return"], None, pyatspi.KEY_SYM)
        say("Return on the head of the segment %r" % segment)
        wait_for("the row %r shown in its segment" % lesson_name, 5, lambda: find(
            app, lambda n: role(n) == "list item" and row(lesson_name)((role(n), name(n))) and showing(n)))
        focus.until("Down", "the lesson row %r" % lesson_name, row(lesson_name), 20)
    pyatspi.Registry.generateKeyboardEvent(KEYS["Return"], None, pyatspi.KEY_SYM)
    say("Return on the lesson row %r" % lesson_name)


def options_beside_answers(pyatspi, app, exam):
    """Every option's radio button sits beside its own answer, on the reading side
    (left in English), on the same row: checked from the accessible extents of the
    button and of the answer's label in the same cell."""
    texts = [text for question in exam["items"] for text in question["opts"][:4]]

    def shown_buttons():
        found = [n for n in walk(app) if role(n) == "radio button" and showing(n)]
        return found if all(any(name(n) == t for n in found) for t in texts) else None
    buttons = wait_for("the exam's %d options" % len(texts), 10, shown_buttons)

    def extents(node):
        return node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    boxes = [(name(n), extents(n)) for n in buttons]
    for text in texts:
        button = next(n for n in buttons if name(n) == text)
        cell = button.parent
        labels = [cell.getChildAtIndex(i) for i in range(cell.childCount)]
        labels = [n for n in labels if role(n) == "label" and name(n) == text]
        if len(labels) != 1:
            fail("option %r: its cell holds %d labels with its text" % (text, len(labels)))
        bx, by, bw, bh = extents(button)
        lx, ly, lw, lh = extents(labels[0])
        centre = by + bh / 2
        if bw <= 0 or lw <= 0 or not ly <= centre <= ly + lh:
            fail("option %r: its button %s is not on the row of its answer %s" % (
                text, (bx, by, bw, bh), (lx, ly, lw, lh)))
        gap = lx - (bx + bw)
        if not -2 <= gap <= 30:
            fail("option %r: its button %s is not at the left of its answer %s (gap %d px)" % (
                text, (bx, by, bw, bh), (lx, ly, lw, lh), gap))
        # No other option's button is nearer to this answer than its own.
        for other, (ox, oy, ow, oh) in boxes:
            if other != text and ly <= oy + oh / 2 <= ly + lh and 0 <= lx - (ox + ow) < gap:
                fail("option %r: the button of %r is nearer to its answer" % (text, other))
    say("%d options: each button at the left of its own answer, on its row" % len(texts))

# The media-player service -------------------------------------------------------------

def mpris():
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def get(prop):
        try:
            reply = bus.call_sync("org.mpris.MediaPlayer2.quorvel", "/org/mpris/MediaPlayer2",
                                  "org.freedesktop.DBus.Properties", "Get",
                                  GLib.Variant("(ss)", ("org.mpris.MediaPlayer2.Player", prop)),
                                  GLib.VariantType("(v)"), Gio.DBusCallFlags.NONE, 2000, None)
        except GLib.Error:
            return None
        return reply.unpack()[0]
    return get


# The run --------------------------------------------------------------------------------

def program_on_bus(pyatspi, args):
    """The program of args.pid, once it is on the accessibility bus."""
    app = find_app(pyatspi, args.pid)
    deadline = time.monotonic() + 20 * WAIT_SCALE
    while app is None:
        if time.monotonic() > deadline:
            desktop = pyatspi.Registry.getDesktop(0)
            seen = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
            alive = os.path.exists("/proc/%d" % args.pid)
            fail("the program (pid %d, %s) is not on the accessibility bus within %g s; it holds %s" % (
                args.pid, "running" if alive else "gone", 20 * WAIT_SCALE,
                [(name(a), a.get_process_id()) for a in seen if a is not None]))
        time.sleep(0.3)
        app = find_app(pyatspi, args.pid)
    say("found the program (pid %d) as %r" % (args.pid, name(app)))
    dump["app"], dump["path"] = app, os.path.join(args.out, "tree.txt")
    return app


def drive(args):
    import pyatspi
    course_name, cid, lesson = first_lesson(args.package)
    item, lesson_name = lesson["_id"].lower(), lesson["name"]

    app = program_on_bus(pyatspi, args)
    # A screen reader listens for the focus from the start.
    focus = Focus()

    # The language question comes before the window on a first start: Farsi.
    deadline = time.monotonic() + 15 * WAIT_SCALE
    while not answer_language(app, "\u0641\u0627\u0631\u0633\u06cc"):
        if time.monotonic() > deadline:
            fail("no language question within %g s" % (15 * WAIT_SCALE))
        time.sleep(0.3)
    app = restart_in_english(pyatspi, app, args)
    dump["app"] = app

    # The instance of the restart asks nothing and shows the courses list in English.
    wait_for("course row %r in English" % course_name, 15, lambda: find(
        app, lambda n: name(n) == course_name and actions(n)[1] and showing(n)))
    change_setting(app)
    # The list is rebuilt when it shows again.
    course_row = wait_for("course row %r again" % course_name, 10, lambda: find(
        app, lambda n: name(n) == course_name and actions(n)[1] and showing(n)))
    act(course_row, "Press")
    download_lesson(pyatspi, app, args, course_name, cid)

    keyboard_to_lesson(focus, app, course_name, lesson_name, args.package)

    get = mpris()
    wait_for("PlaybackStatus Playing", 10, lambda: get("PlaybackStatus") == "Playing")
    first = get("Position")
    say("PlaybackStatus %s, Position %s us, Metadata title %r" % (
        get("PlaybackStatus"), first, (get("Metadata") or {}).get("xesam:title")))
    later = wait_for("rising Position", 6, lambda: (
        lambda p: p if p is not None and first is not None and p > first else None)(get("Position")))
    say("Position rose from %d to %d us while %s" % (first, later, get("PlaybackStatus")))
    # The lesson's captions: the cue of the moment, as a screen reader reads it.
    said = [c["words"] for c in lesson_captions(args.package, lesson)]
    cue = wait_for("a caption of %r" % lesson_name, 6, lambda: find(
        app, lambda n: n.description == "Captions" and role(n) == "label" and name(n) in said and showing(n)))
    say("caption shown: %r" % name(cue))
    # Past the first slide and long enough for a watched stretch, then the picture.
    wait_for("Position of 6 s", 12, lambda: (get("Position") or 0) >= 6000000)
    # The picture of the window, with the control bar that a pointer over the player brings.
    window = find(app, lambda n: role(n) == "frame")
    x, y, w, h = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(x + w // 4, y + h // 2, pyatspi.MOUSE_ABS)
    time.sleep(0.2)
    pyatspi.Registry.generateMouseEvent(x + w // 4 + 10, y + h // 2 + 5, pyatspi.MOUSE_ABS)
    time.sleep(0.6)
    shot = os.path.join(args.out, "lesson.png")
    subprocess.run(["import", "-display", os.environ["DISPLAY"], "-window", "root",
                    "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", shot], check=True, timeout=20)
    if os.path.getsize(shot) < 20000:
        fail("the picture %s is only %d bytes" % (shot, os.path.getsize(shot)))
    say("picture saved: %s (%d bytes) at Position %d us" % (shot, os.path.getsize(shot),
                                                           get("Position")))

    # The lesson's media: streamed from the hosts (the request log names it) or read from
    # the course folder, whole.
    requests = []
    if os.path.exists(args.log):
        with open(args.log, encoding="utf-8") as f:
            requests = [json.loads(line) for line in f if line.strip()]
    for r in requests:
        say("stand-in: %s %s %s -> %s (%s bytes)" % (
            r.get("host"), r.get("method"), r.get("path"), r.get("status"), r.get("bytes")))
    # The program asked the course service for its version over HTTPS, trusting the
    # stand-in's authority.
    if not any(r.get("service") == "version" and r.get("scheme") == "https" and r.get("status") == 200
               for r in requests):
        fail("no version request of the program in the stand-in's log %s" % args.log)
    streamed = [r for r in requests if r.get("host") != "service" and item in r.get("path", "").lower()]
    if streamed:
        say("the lesson streamed: %d request(s) for %s" % (len(streamed), item))
    else:
        listing = subprocess.run([args.library, "list"], capture_output=True, text=True, timeout=10)
        folders = [l.split("\t")[2] for l in listing.stdout.splitlines()
                   if len(l.split("\t")) >= 4 and l.split("\t")[1].lower() == cid.lower()]
        if not folders:
            fail("the library lists no course %s:\n%s" % (cid, listing.stdout))
        media = os.path.join(folders[0], item + ".mova")
        hosts = glob.glob(os.path.join(os.path.dirname(args.package), "hosts", "**", item + ".mova"),
                          recursive=True)
        if not hosts:
            fail("the demo's hosts hold no file for %s" % item)
        if not os.path.exists(media) or not filecmp.cmp(media, hosts[0], shallow=False):
            fail("no request for %s in the stand-in's log and its file %s is not the whole file %s" % (
                item, media, hosts[0]))
        say("no request for %s: its file is whole in the course folder (%s, %d bytes)" % (
            item, media, os.path.getsize(media)))

    search_what_was_said(app, args, get)
    share = pass_exam(app, args, get)
    lesson_to_its_end(app, args, get, share)

    # Exit, in the title bar.
    exit_button = wait_for("Exit button", 5, lambda: find(
        app, lambda n: role(n) == "push button" and name(n) == "Exit"))
    act(exit_button, "Press")


def row_named(app, title):
    return wait_for("row for %r" % title, 15, lambda: find(
        app, lambda n: role(n) == "list item" and (
            name(n) == title or name(n).endswith(". " + title)) and actions(n)[1]))


def pass_exam(app, args, get):
    """The lesson behind the exam is refused; the exam, taken through its buttons and
    options as a screen reader offers them, is passed and opens it. OUT/exam.png shows
    the exam page with its result."""
    import pyatspi
    exam, gated = exam_and_gated(args.package)
    act(row_named(app, gated["name"]), "Press")
    go = wait_for("Go to Exam button", 10, lambda: find(
        app, lambda n: role(n) == "push button" and name(n) == "Go to Exam" and showing(n)))
    say("the lesson %r is refused until %r is passed" % (gated["name"], exam["name"]))
    act(go, "Press")
    start = wait_for("Start Exam button", 10, lambda: find(
        app, lambda n: name(n) == "Start Exam" and showing(n) and actions(n)[1]))
    act(start, "Press")
    options_beside_answers(pyatspi, app, exam)
    for question in exam["items"]:
        right = question["opts"][0]
        option = wait_for("option %r" % right, 10, lambda: find(
            app, lambda n: role(n) == "radio button" and name(n) == right and showing(n)))
        act(option, "Toggle")
        wait_for("option %r checked" % right, 5, lambda: checked(option))
    end = wait_for("End Exam button", 5, lambda: find(
        app, lambda n: name(n) == "End Exam" and showing(n) and actions(n)[1]))
    act(end, "Press")
    count = len(exam["items"])
    wait_for("the result of %d right answers of %d" % (count, count), 10, lambda: find(
        app, lambda n: name(n) == passed_result(count, count) and showing(n)))
    say("the exam %r is passed with %d of %d" % (exam["name"], count, count))
    # The exam page with its result and the right options in green.
    window = find(app, lambda n: role(n) == "frame")
    x, y, w, h = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    shot = os.path.join(args.out, "exam.png")
    subprocess.run(["import", "-display", os.environ["DISPLAY"], "-window", "root",
                    "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", shot], check=True, timeout=20)
    say("picture saved: %s (%d bytes)" % (shot, os.path.getsize(shot)))

    # The result reached the course service (a record of kind 111 naming the exam).
    exam_id = exam["_id"].lower()

    def recorded():
        if not os.path.exists(args.log):
            return None
        with open(args.log, encoding="utf-8") as f:
            found = [json.loads(line) for line in f if line.strip()]
        return [r for r in found if r.get("service") == "upload" and r.get("kind") == 111
                and r.get("status") == 200 and exam_id in r.get("body", "")]
    wait_for("the exam's record at the course service", 10, recorded)
    say("the exam's record reached the course service")

    # The course's share done before the lesson is watched, on the courses list; then
    # the course is opened again.
    course_name = first_lesson(args.package)[0]
    share = course_share(app, course_name)
    act(course_row(app, course_name), "Press")
    act(row_named(app, gated["name"]), "Press")
    wait_for("the lesson %r playing" % gated["name"], 20, lambda: get("PlaybackStatus") == "Playing" and (
        get("Metadata") or {}).get("xesam:title") == gated["name"])
    say("the lesson %r plays" % gated["name"])
    return share


def lesson_captions(package, lesson):
    """The cues of a lesson's captions file in the package: start second and words."""
    path = os.path.join(os.path.dirname(package), "captions", lesson["_id"].lower() + ".vtt")
    if not os.path.exists(path):
        fail("the package has no captions for %r (%s)" % (lesson["name"], path))
    cues, start = [], None
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if "-->" in line:
                h, m, rest = line.split("-->")[0].strip().split(":")
                start = int(h) * 3600 + int(m) * 60 + float(rest)
            elif line.strip() and start is not None:
                cues.append({"start": start, "words": line.strip()})
                start = None
    return cues


def search_what_was_said(app, args, get):
    """The contents' search finds a word said in one lesson only and lists the place
    under it; pressing it plays that lesson from that second."""
    import pyatspi
    with open(args.package, encoding="utf-8") as f:
        content = json.load(f)["course"]["content"]
    media = [e for e in content if e.get("type") in ("vid", "aud")]
    word, lesson, cue = None, None, None
    for candidate in media[1:]:  # not the lesson playing now
        for c in lesson_captions(args.package, candidate):
            for w in c["words"].lower().replace(".", " ").replace(",", " ").split():
                if len(w) >= 5 and c["start"] > 0 and not any(
                        w in x["words"].lower() for other in media if other is not candidate
                        for x in lesson_captions(args.package, other)):
                    word, lesson, cue = w, candidate, c
                    break
            if word:
                break
        if word:
            break
    if not word:
        fail("no word of the captions is said in one lesson only after its start")
    search = wait_for("the contents' Search button", 5, lambda: find(
        app, lambda n: role(n) == "push button" and name(n) == "Search" and showing(n)))
    act(search, "Press")
    wait_for("the search field", 5, lambda: find(
        app, lambda n: role(n) == "text" and name(n) == "Search" and showing(n)
        and has_state(n, pyatspi.STATE_FOCUSED)))
    pyatspi.Registry.generateKeyboardEvent(0, word, pyatspi.KEY_STRING)
    minute, second = divmod(int(cue["start"]), 60)
    stamp = "%d:%02d " % (minute, second)
    hit = wait_for("a hit for %r at %s" % (word, stamp.strip()), 10, lambda: find(
        app, lambda n: role(n) == "push button" and name(n).startswith(stamp)
        and word in name(n).lower() and showing(n)))
    say("search for %r: %r" % (word, name(hit)))
    act(hit, "Press")
    wait_for("%r playing" % lesson["name"], 15, lambda: get("PlaybackStatus") == "Playing" and (
        get("Metadata") or {}).get("xesam:title") == lesson["name"])
    # The position the player reports reaches the cue's second at once (a run from the
    # lesson's start would need the whole wait and more to get there).
    at = wait_for("Position at the cue", 3, lambda: (
        lambda p: p if p >= cue["start"] - 0.5 else None)((get("Position") or 0) / 1e6))
    if not at <= cue["start"] + 1.5:
        fail("the hit at %s played %r from %.2f s, not from its second" % (stamp.strip(), lesson["name"], at))
    say("the hit plays %r from %.2f s (the cue starts at %.2f s)" % (lesson["name"], at, cue["start"]))
    act(wait_for("Close Search", 5, lambda: find(
        app, lambda n: role(n) == "push button" and name(n) == "Close Search" and showing(n))), "Press")


def lesson_to_its_end(app, args, get, share):
    """The lesson behind the exam plays to its end: its row says it is completed and its
    segment counts one more row done, the control bar counts down to what comes next
    and opens it, and the desktop's Previous goes back to the lesson. Back on the
    courses list, the course's share done has risen from `share`. What the rows, the
    segment and the list show goes to OUT/progress.json, for the run after a restart."""
    _, gated = exam_and_gated(args.package)
    following = entry_after(args.package, gated)
    segment = segment_of(args.package, gated["name"])
    row = row_named(app, gated["name"])
    head = segment_head(app, segment)
    before = done_count(head)
    if (row.description or "").startswith("Completed"):
        fail("the row of %r reads %r before the lesson was watched" % (gated["name"], row.description))
    length = gated["time"] / 1000.0
    wait_for("the row of %r completed" % gated["name"], length + 10,
             lambda: (row.description or "").startswith("Completed"))
    say("the row of %r reads %r" % (gated["name"], row.description))
    wait_for("the segment %r counting %d of %d done" % (segment, before[0] + 1, before[1]), 3,
             lambda: done_count(head) == (before[0] + 1, before[1]))
    say("the segment %r counts %r (it counted %d of %d)" % (segment, head.description, *before))
    upnext = "Next: " + following["name"]
    wait_for("the countdown %r" % upnext, 5, lambda: find(
        app, lambda n: name(n) == upnext and showing(n)))
    say("the control bar counts down: %r" % upnext)
    # At its end the next item is open: the countdown is gone and nothing follows it.
    wait_for("the countdown's end", 10, lambda: not find(
        app, lambda n: name(n) == upnext and showing(n)))
    if (get("Metadata") or {}).get("xesam:title") == gated["name"]:
        fail("the media-player service still names %r after the countdown" % gated["name"])
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def step(method):
        wait_for("Can" + ("GoPrevious" if method == "Previous" else "GoNext"), 5,
                 lambda: get("CanGoPrevious" if method == "Previous" else "CanGoNext") is True)
        bus.call_sync("org.mpris.MediaPlayer2.quorvel", "/org/mpris/MediaPlayer2",
                      "org.mpris.MediaPlayer2.Player", method, None, None,
                      Gio.DBusCallFlags.NONE, 2000, None)

    # Previous goes back to the lesson, Next on to the page after it, Previous back again.
    step("Previous")
    wait_for("%r playing again after Previous" % gated["name"], 10, lambda: get(
        "PlaybackStatus") == "Playing" and (get("Metadata") or {}).get("xesam:title") == gated["name"])
    say("Previous over the media-player service plays %r again" % gated["name"])
    step("Next")
    wait_for("%r open after Next" % following["name"], 10, lambda: get("PlaybackStatus") != "Playing"
             and (get("Metadata") or {}).get("xesam:title") != gated["name"])
    say("Next over the media-player service opens %r" % following["name"])
    step("Previous")
    wait_for("%r playing after Previous" % gated["name"], 10, lambda: get(
        "PlaybackStatus") == "Playing" and (get("Metadata") or {}).get("xesam:title") == gated["name"])
    # What a restart must find again: the lesson's state and its segment's count, and
    # (once the course is closed) the course's share.
    shown = {"row": gated["name"], "state": row.description.split("\n")[0], "segment": segment,
             "count": head.description.split("\n")[0]}
    course_name = first_lesson(args.package)[0]
    after = course_share(app, course_name)
    if not after > share:
        fail("the course's share done stays at %d %% after %r was watched (it was %d %%)" % (
            after, gated["name"], share))
    say("the course's share done rose from %d %% to %d %%" % (share, after))
    shown.update(course=course_name, share=after)
    with open(os.path.join(args.out, "progress.json"), "w", encoding="utf-8") as f:
        json.dump(shown, f)


def segment_of(package, item_name):
    """The name of the segment that holds the item of that name."""
    with open(package, encoding="utf-8") as f:
        content = json.load(f)["course"]["content"]
    segment = None
    for entry in content:
        if entry.get("type") == "seg":
            segment = entry.get("name")
        elif entry.get("name") == item_name:
            return segment
    fail("no segment holds %r" % item_name)


def segment_head(app, segment):
    """A segment's header: a button named by the segment, whose description begins with
    the count of its rows done."""
    return wait_for("the header of the segment %r" % segment, 10, lambda: find(
        app, lambda n: role(n) == "push button" and name(n) == segment
        and re.match(r"\d+ of \d+ done", n.description or "")))


def done_count(head):
    """(done, rows) from a segment header's "k of n done"."""
    found = re.match(r"(\d+) of (\d+) done(\n|$)", head.description or "")
    if not found:
        fail("the header of the segment %r reads %r, not \"k of n done\"" % (name(head), head.description))
    return int(found.group(1)), int(found.group(2))


def course_row(app, course_name):
    return wait_for("course row %r" % course_name, 10, lambda: find(
        app, lambda n: role(n) == "list item" and name(n) == course_name and actions(n)[1] and showing(n)))


def course_share(app, course_name):
    """Back to the courses list (the course closes): the share done of the course, as
    its row's description begins with it ("35 %")."""
    back = wait_for("Back to Courses button", 5, lambda: find(
        app, lambda n: role(n) == "push button" and name(n) == "Back to Courses" and showing(n)))
    act(back, "Press")
    row = course_row(app, course_name)
    found = re.match(r"(\d+) %(\n|$)", row.description or "")
    if not found:
        fail("the course row %r reads %r: no share done" % (course_name, row.description))
    say("the course row %r reads %r" % (course_name, row.description.split("\n")[0]))
    return int(found.group(1))


def again(args):
    """The program started again on the library of the run before: the course's share on
    the courses list, the completed lesson and its segment's count are as they were, and
    the course opens with that lesson current and not playing, until Return plays it.
    Then a folder of lectures becomes a course and its lesson made from a .mkv plays."""
    import pyatspi
    app = program_on_bus(pyatspi, args)
    focus = Focus()
    get = mpris()
    with open(os.path.join(args.out, "progress.json"), encoding="utf-8") as f:
        shown = json.load(f)
    course = course_row(app, shown["course"])
    found = re.match(r"(\d+) %(\n|$)", course.description or "")
    if not found or int(found.group(1)) != shown["share"]:
        fail("after the restart the course row %r reads %r, not %d %%" % (
            shown["course"], course.description, shown["share"]))
    say("after the restart the course row %r reads %r" % (shown["course"], found.group(0).strip()))
    # A click opens it (and, with no window manager here, makes the window the active
    # one, which takes the keyboard).
    x, y, w, h = course.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(x + w // 2, y + h // 2, pyatspi.MOUSE_B1C)
    say("click on the course row %r" % shown["course"])
    row = wait_for("the row of %r current, in view and with the keyboard" % shown["row"], 15, lambda: find(
        app, lambda n: role(n) == "list item" and name(n).endswith(shown["row"])
        and has_state(n, pyatspi.STATE_SELECTED) and has_state(n, pyatspi.STATE_FOCUSED) and showing(n)))
    state = (row.description or "").split("\n")[0]
    if state != shown["state"]:
        fail("after the restart the row of %r reads %r, not %r" % (shown["row"], state, shown["state"]))
    count = (segment_head(app, shown["segment"]).description or "").split("\n")[0]
    if count != shown["count"]:
        fail("after the restart the segment %r counts %r, not %r" % (shown["segment"], count, shown["count"]))
    status = get("PlaybackStatus")
    if status == "Playing":
        fail("the course opened playing %r" % (get("Metadata") or {}).get("xesam:title"))
    say("the course opens with %r current (%r), its segment at %r, the player %s" % (
        shown["row"], state, count, status))
    # The current row has the keyboard: Return plays it.
    pyatspi.Registry.generateKeyboardEvent(KEYS["Return"], None, pyatspi.KEY_SYM)
    wait_for("%r playing after Return" % shown["row"], 10, lambda: get("PlaybackStatus") == "Playing" and (
        get("Metadata") or {}).get("xesam:title") == shown["row"])
    say("Return plays %r" % shown["row"])

    import_folder(pyatspi, app, focus, args, get)
    exit_button = wait_for("Exit button", 5, lambda: find(
        app, lambda n: role(n) == "push button" and name(n) == "Exit"))
    act(exit_button, "Press")


def import_folder(pyatspi, app, focus, args, get):
    """"Add Folder as Course" with the keyboard; the folder's path typed into the folder
    dialog; the import's row and progress until the course is in the list; the course
    written to the database; the lesson made from the folder's .mkv played. Its ids go to
    OUT/local.json, for the check that nothing of it reached the course service."""
    import sqlite3
    folder = os.path.realpath(args.lectures)
    title = os.path.basename(folder)
    back = wait_for("Back to Courses button", 5, lambda: find(
        app, lambda n: role(n) == "push button" and name(n) == "Back to Courses" and showing(n)))
    act(back, "Press")
    course_row(app, first_lesson(args.package)[0])
    focus.until("Tab", "the Add Folder as Course button",
                lambda r: r[0] == "push button" and r[1] == "Add Folder as Course", 30)
    pyatspi.Registry.generateKeyboardEvent(KEYS["space"], None, pyatspi.KEY_SYM)
    dialog = wait_for("the folder dialog", 10, lambda: find(
        app, lambda n: role(n) in ("dialog", "file chooser") and name(n) == "Add Folder as Course" and showing(n)))
    field = wait_for("the dialog's name field with the keyboard", 5, lambda: find(
        dialog, lambda n: role(n) == "text" and has_state(n, pyatspi.STATE_FOCUSED)))
    say("the folder dialog (%s) is open, the keyboard in its field %r" % (role(dialog), name(field)))
    pyatspi.Registry.generateKeyboardEvent(0, folder, pyatspi.KEY_STRING)
    wait_for("the path typed into the field", 5, lambda: field.queryText().getText(0, -1) == folder)
    pyatspi.Registry.generateKeyboardEvent(KEYS["Return"], None, pyatspi.KEY_SYM)
    wait_for("the folder dialog closed by Return", 5, lambda: not showing(dialog), step=0.05)
    say("typed %r and Return" % folder)

    # The import shows as a row above the entries: its name, a progress bar and what it
    # works on, until the course is ready.
    importing = wait_for("the row %r" % ("Importing " + title), 10, lambda: find(
        app, lambda n: name(n) == "Importing " + title and showing(n)), step=0.05)
    bar = find(importing, lambda n: role(n) == "progress bar" and name(n) == "Import Progress")
    if bar is None:
        fail("the import's row has no progress bar \"Import Progress\"")
    # Its value and the words beside it, read as a screen reader reads them, for as long
    # as the row is shown.
    seen = []
    deadline = time.monotonic() + 30 * WAIT_SCALE
    while time.monotonic() < deadline:
        try:
            value, top = bar.queryValue().currentValue, bar.queryValue().maximumValue
            said = "; ".join(name(n) for n in walk(importing) if role(n) == "label" and name(n) != title)
        except Exception:
            break  # the row is gone: the import ended
        if not showing(importing):
            break  # what was read may belong to a row taken down already
        if not 0 <= value <= top or top <= 0:
            fail("the import's progress bar reads %g of %g" % (value, top))
        if not seen or seen[-1][:2] != (value, said):
            seen.append((value, said, top))
        if said.startswith("Encoding") and not os.path.exists(os.path.join(args.out, "import.png")):
            # The window while the lesson is encoded: OUT/import.png.
            subprocess.run(["import", "-display", os.environ["DISPLAY"], "-window", "root",
                            os.path.join(args.out, "import.png")], timeout=20)
        time.sleep(0.05)
    if not seen:
        fail("the import's row was gone before its progress could be read")
    say("import progress: %s" % ", ".join("%d/%d %r" % (v, t, l) for v, l, t in seen))
    if any(b[0] < a[0] for a, b in zip(seen, seen[1:])):
        fail("the import's progress went back: %s" % [v for v, _, _ in seen])
    course = wait_for("the course %r on the courses list" % title, 30, lambda: find(
        app, lambda n: role(n) == "list item" and name(n) == title and actions(n)[1] and showing(n)))
    wait_for("the import's row gone", 5, lambda: not find(
        app, lambda n: name(n) == "Importing " + title and showing(n)))

    # The course in the database: a local group's, its lesson from the .mkv a video
    # whose media file is in the course's folder.
    db = sqlite3.connect("file:%s?mode=ro" % args.database, uri=True)
    rows = db.execute("SELECT lid, cid, info, data, path FROM courses").fetchall()
    ours = [r for r in rows if json.loads(r[2]).get("name") == title]
    if len(ours) != 1:
        fail("the database holds %d courses named %r" % (len(ours), title))
    lid, cid, _, data, path = ours[0]
    content = json.loads(bytes(data).decode("utf-8"))
    lesson = next((e for e in content if e.get("type") == "vid" and e.get("name") == "While loops"), None)
    if lesson is None:
        fail("the course %r holds no video \"While loops\": %s" % (title, content))
    media = os.path.join(path, lesson["_id"].lower() + ".mova")
    if not os.path.isfile(media) or os.path.getsize(media) == 0:
        fail("the lesson %r has no media file %s" % (lesson["name"], media))
    if os.path.commonpath([os.path.realpath(path), folder]) == folder:
        fail("the course %r is stored inside its source folder: %s" % (title, path))
    settings = db.execute("SELECT info FROM licenses WHERE lid=?", (lid,)).fetchall()
    say("the database holds %r: group %s (settings %s), course %s in %s, %d entries; %r is %s (%d bytes)" % (
        title, bytes(lid).hex(), settings[0][0] if settings else None, bytes(cid).hex(), path, len(content),
        lesson["name"], media, os.path.getsize(media)))
    ids = [e["_id"].lower() for e in content if e.get("_id")]
    with open(os.path.join(args.out, "local.json"), "w", encoding="utf-8") as f:
        json.dump({"lid": bytes(lid).hex(), "cid": bytes(cid).hex(), "items": ids,
                   "lesson": lesson["_id"].lower()}, f)

    act(course, "Press")
    head = wait_for("the header of the segment \"Loops\"", 10, lambda: find(
        app, lambda n: role(n) == "push button" and name(n) == "Loops" and showing(n)))
    row = wait_for("the row %r" % lesson["name"], 5, lambda: find(
        app, lambda n: role(n) == "list item" and name(n).endswith(lesson["name"]) and actions(n)[1]))
    if not showing(row):
        act(head, "Press")
        wait_for("the row %r shown" % lesson["name"], 5, lambda: showing(row))
    act(row, "Press")
    wait_for("%r playing" % lesson["name"], 15, lambda: get("PlaybackStatus") == "Playing" and (
        get("Metadata") or {}).get("xesam:title") == lesson["name"])
    first = get("Position") or 0
    later = wait_for("rising Position", 5, lambda: (lambda p: p if p and p > first else None)(get("Position")))
    say("%r (from the .mkv) plays: Position rose from %d to %d us" % (lesson["name"], first, later))
    # Played to its end, it is completed like any lesson, and its stretches stay here.
    wait_for("the row of %r completed" % lesson["name"], lesson["time"] / 1000.0 + 10,
             lambda: (row.description or "").startswith("Completed"))
    say("the row of %r reads %r" % (lesson["name"], row.description))
    back = wait_for("Back to Courses button", 5, lambda: find(
        app, lambda n: role(n) == "push button" and name(n) == "Back to Courses" and showing(n)))
    act(back, "Press")


def local_course(args):
    """After the program ended: nothing of the course imported from a folder reached the
    course service (the stand-in's log) or waits for it (the upload queue), while its
    played stretches are kept in the library."""
    import sqlite3
    with open(os.path.join(args.out, "local.json"), encoding="utf-8") as f:
        local = json.load(f)
    names = [local["lid"], local["cid"]] + local["items"]
    with open(args.log, encoding="utf-8") as f:
        requests = [json.loads(line) for line in f if line.strip()]
    for r in requests:
        text = json.dumps(r).lower()
        if any(n in text for n in names):
            fail("the stand-in was sent something of the local course: %s" % r)
    uploads = [r for r in requests if r.get("service") == "upload"]
    say("the stand-in's log: %d requests, %d records (kinds %s), none of the local course" % (
        len(requests), len(uploads), sorted({r.get("kind") for r in uploads})))
    db = sqlite3.connect("file:%s?mode=ro" % args.database, uri=True)
    queued = [bytes(b).hex() for (b,) in db.execute("SELECT body FROM uploads")]
    if any(n in body for body in queued for n in names):
        fail("the upload queue holds a record of the local course: %s" % queued)
    kept = db.execute("SELECT num, length(buf) FROM metas WHERE id=? AND key=1",
                      (bytes.fromhex(local["lesson"]),)).fetchall()
    if not kept or not kept[0][1]:
        fail("no played stretches kept for the local lesson %s: %r" % (local["lesson"], kept))
    say("the upload queue holds %d record(s), none of the local course; its lesson's %d stretches are kept" % (
        len(queued), kept[0][0]))


def resume(args):
    import sqlite3
    _, _, lesson = first_lesson(args.package)
    if not os.path.exists(args.database):
        fail("no database at %s" % args.database)
    db = sqlite3.connect("file:%s?mode=ro" % args.database, uri=True)
    rows = db.execute("SELECT num FROM metas WHERE id=? AND key=0",
                      (bytes.fromhex(lesson["_id"]),)).fetchall()
    if not rows:
        fail("no resume row for %s in metas" % lesson["_id"])
    position = rows[0][0]
    length = lesson["time"] // 1000
    say("resume row: id %s key 0 num %d (lesson of %d s)" % (lesson["_id"], position, length))
    if not 6 <= position <= length:
        fail("the resume position %d s is not where the lesson was left (6..%d s)" % (position, length))
    # The played stretches of the lesson behind the exam are kept beside its resume row.
    exam, gated = exam_and_gated(args.package)
    kept = db.execute("SELECT num, length(buf) FROM metas WHERE id=? AND key=1",
                      (bytes.fromhex(gated["_id"]),)).fetchall()
    if not kept or not kept[0][1]:
        fail("no played stretches for %s in metas (key 1): %r" % (gated["_id"], kept))
    say("played stretches kept: id %s key 1, %d stretches" % (gated["_id"], kept[0][0]))
    # The passed exam is listed in the group's user record.
    users = [json.loads(u if isinstance(u, str) else bytes(u).decode("utf-8"))
             for (u,) in db.execute("SELECT user FROM licenses")]
    if not any(exam["_id"].lower() in [e.lower() for e in u.get("exams", [])] for u in users):
        fail("the passed exam %s is not in the user record %s" % (exam["_id"], users))
    say("user record lists the passed exam %s" % exam["_id"])
    # The setting changed on the settings page, stored the moment it changed.
    mono = db.execute("SELECT val FROM configs WHERE key='amono'").fetchall()
    value = mono[0][0] if mono else None
    if isinstance(value, str):
        value = value.encode()
    if value != b"1":
        fail("the settings page left amono %r, not 1" % (mono,))
    say("setting stored: amono = 1")
    # What the run left for the course service (sent at once, or at the next start).
    queued = [bytes(b) for (b,) in db.execute("SELECT body FROM uploads")]
    say("upload queue: %d record(s), kinds %s" % (len(queued), [b[0] for b in queued if b]))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--pid", type=int)
    p.add_argument("--program")
    p.add_argument("--package", required=True)
    p.add_argument("--library")
    p.add_argument("--log")
    p.add_argument("--out", required=True)
    p.add_argument("--resume", action="store_true")
    p.add_argument("--database")
    p.add_argument("--again", action="store_true")
    p.add_argument("--lectures")
    p.add_argument("--local", action="store_true")
    args = p.parse_args()
    if args.resume:
        resume(args)
    elif args.again:
        again(args)
    elif args.local:
        local_course(args)
    else:
        drive(args)


if __name__ == "__main__":
    main()
