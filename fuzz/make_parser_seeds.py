#!/usr/bin/env python3
"""Writes the hand-made seed files of the parser fuzz targets (content, package,
overlay, reply, captions) into each target's corpus/ folder.

Files named ok-* must be accepted by their target and bad-* refused (the replay
test tst_fuzz_parsers checks both); the others only have to be read without a
fault. The overlay seeds hold small WebP pictures drawn by ffmpeg (libwebp).
Usage: make_parser_seeds.py [ROOT]   (default: the folder of this script)
"""
import base64
import json
import os
import struct
import subprocess
import sys
import tempfile

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(ROOT, target, "corpus")
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    elif not isinstance(data, (bytes, bytearray)):
        data = json.dumps(data, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def hexid(n):
    return "%024x" % (0x0123456789ABCDEF00000000 + n)


def media(n, kind="vid", **extra):
    e = {"type": kind, "_id": hexid(n), "name": "Lesson %d" % n, "stat": 1, "time": 61000 * n,
         "cdn": [3, 1], "size": [1000 * n, 0], "desc": "<p>About <b>%d</b></p>" % n}
    e.update(extra)
    return e


def exam(n, questions=2, **extra):
    e = {"type": "exm", "_id": hexid(n), "name": "Check %d" % n, "stat": 1,
         "exam": {"mark": 50, "time": 5, "wait": 10, "preq": 1, "online": 0},
         "items": [{"_id": hexid(0x1000 + n * 300 + q), "desc": "Question %d?" % q, "img": "q%d.webp" % q,
                    "opts": ["right", "wrong", "also wrong"]} for q in range(questions)]}
    e.update(extra)
    return e


CONTENT = [
    media(1, img="one.webp", items=[{"name": "Start", "time": 0}, {"name": "Middle", "time": 30}]),
    {"type": "seg", "name": "Part one", "desc": "<i>first</i>", "stat": 1},
    media(2, "aud", imgs=["a.webp", "b.webp"]),
    {"type": "txt", "_id": hexid(3), "name": "Notes", "stat": 1, "time": 12,
     "text": "<p><img src=\"/img/fig.webp\"></p>", "imgs": ["fig.webp"]},
    exam(4),
    {"type": "seg", "name": "After the exam", "stat": 1},
    media(5, stat=0),
    {"type": "dls", "_id": hexid(6), "name": "Take it with you", "stat": 1, "time": 3},
    {"type": "quiz", "_id": hexid(7), "name": "Unknown kind", "stat": 1},
    media(8, cdn=[]),
]
USER = {"confs": 1, "exams": [hexid(4).upper()]}


def content_seeds():
    write("content", "ok-course", {"content": CONTENT, "user": USER})
    write("content", "ok-array", CONTENT)
    write("content", "ok-hidden", {"content": CONTENT, "user": {"confs": 0}})
    write("content", "ok-gates", [exam(1), exam(2, exam={"preq": 0}), media(3), exam(4), media(5)])
    write("content", "ok-odd-values", [
        {"type": "vid", "_id": "not an id", "cdn": [1, 1], "time": 1.5},
        {"type": "vid", "_id": hexid(9), "cdn": [1, 1], "time": -5000},
        {"type": "txt", "_id": hexid(10), "time": 1e12},
        {"type": "exm", "_id": hexid(11), "exam": {"time": -3, "wait": "x", "mark": 1e300}, "items": []},
        {"type": "exm", "_id": "short", "exam": {}, "items": [{"_id": 5, "opts": [1, None, "x", "y", "z"]}]},
        {"type": "seg", "stat": 0}, 7, None, "text", [],
    ])
    write("content", "ok-many-questions", [exam(1, questions=256)])
    write("content", "ok-nested-pictures", [{"items": [{"items": [{"img": "deep.webp"}], "img": "mid.webp"}],
                                             "img": "top.webp", "imgs": ["top.webp", "", 3]}])
    write("content", "bad-not-json", "[{\"type\": \"vid\",")
    write("content", "bad-number", "42")
    write("content", "bad-no-content", {"user": USER})


def package(content=None, settings=None, user=None, **course):
    c = {"cid": hexid(0xC1), "description": {"name": "Fuzzing basics", "desc": "<p>x</p>", "img": "c.webp"},
         "content": CONTENT if content is None else content}
    c.update(course)
    g = {"lid": hexid(0xA1), "settings": settings if settings is not None else
         {"stem": "127.0.", "domain": ".1:48481/media/", "access": "ab12", "tag": "00ff"},
         "user": USER if user is None else user}
    return {"group": g, "course": c}


def package_seeds(overlay):
    write("package", "ok-course", package())
    write("package", "ok-minimal", {"group": {"lid": hexid(1)},
                                    "course": {"cid": hexid(2), "description": {"name": "x"}, "content": []}})
    write("package", "ok-overlay", package(settings={"overlay": base64.b64encode(overlay).decode()}))
    write("package", "ok-unknown-kinds", package(content=[{"type": "seg"}, {"type": "quiz", "x": [1]}]))
    write("package", "bad-duplicate-id", package(content=[media(1), media(1)]))
    write("package", "bad-many-questions", package(content=[exam(1, questions=256)]))
    write("package", "bad-exam-id", package(content=[exam(1, _id="zz")]))
    write("package", "bad-sizes", package(content=[media(1, size=[0, 0])]))
    write("package", "bad-path-picture", package(content=[media(1, img="../x.webp")]))
    write("package", "bad-picture-line-break", package(content=[media(1, img="one.w\np")]))
    write("package", "bad-overlay-base64", package(settings={"overlay": "***"}))
    write("package", "bad-overlay-short", package(settings={"overlay": base64.b64encode(b"\0" * 40).decode()}))
    write("package", "bad-tag", package(settings={"tag": "abc"}))
    write("package", "bad-domain", package(settings={"domain": "no-dot/"}))
    write("package", "bad-no-name", package(description={"name": "  "}))
    write("package", "bad-not-object", "[]")
    write("package", "bad-truncated", json.dumps(package())[:300])


def webp(source):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "p.webp")
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-frames:v", "1",
                        "-c:v", "libwebp", out], check=True)
        with open(out, "rb") as f:
            return f.read()


def overlay_block(images, period=3, margin=4, schedule=None):
    head = bytes(range(31)) + struct.pack(">HH", period, margin)
    if schedule is None:
        schedule = bytes(((i % max(1, len(images))) << 4) | (i % 16) for i in range(500))
    body = b"".join(struct.pack(">H", len(i)) + i for i in images)
    return head + schedule + body + bytes(32)


def overlay_seeds():
    red = webp("color=c=red@0.5:size=40x20,format=rgba")
    pattern = webp("testsrc2=size=64x48")
    block = overlay_block([red, pattern])
    write("overlay", "ok-two-images", block)
    write("overlay", "ok-one-image", overlay_block([red], period=1, margin=0))
    write("overlay", "ok-no-images", overlay_block([]))
    write("overlay", "ok-wide-margin", overlay_block([pattern], period=0, margin=5000))
    write("overlay", "ok-header-only", bytes(35))
    write("overlay", "bad-record-too-long", block[:535] + b"\xff\xff" + block[537:])
    write("overlay", "bad-not-webp", overlay_block([b"RIFF\0\0\0\0WEBPVP8 " + bytes(40)]))
    return block


def reply_seeds():
    for name, text in [("ok-same", "30-33"), ("ok-newer", "30-40"), ("ok-required", "34-40"),
                       ("ok-spaces", " 1 - 99\n"), ("ok-wait", "120"), ("ok-wait-negative", "-5"),
                       ("ok-empty", ""), ("ok-three-parts", "1-2-3"), ("ok-words", "soon-later"),
                       ("ok-huge", "99999999999999999999-1"), ("ok-plus", "+7")]:
        write("reply", name, text)


def vtt(*blocks, header="WEBVTT"):
    return header + "\n\n" + "\n\n".join(blocks) + "\n"


def srt(*blocks):
    return "\n\n".join(blocks) + "\n"


def clock(ms, hours=True, comma=False):
    h, rest = divmod(ms, 3600000)
    m, rest = divmod(rest, 60000)
    s, t = divmod(rest, 1000)
    text = "%02d:%02d%s%03d" % (m, s, "," if comma else ".", t)
    return ("%02d:" % h + text) if hours or h else text


def cue(start, end, text, ident=None, settings="", comma=False, hours=True):
    line = "%s --> %s%s" % (clock(start, hours, comma), clock(end, hours, comma), settings)
    return "\n".join(([str(ident)] if ident is not None else []) + [line, text])


def captions_seeds():
    w = lambda name, data: write("captions", name, data)
    w("ok-vtt-plain", vtt(cue(1000, 4000, "Welcome to the course.")))
    w("ok-vtt-no-hours", vtt(cue(1000, 2500, "Short times", hours=False), cue(62000, 63000, "a minute on", hours=False)))
    w("ok-vtt-long-hours", vtt("123:04:05.006 --> 123:04:06.000\nLate in a long stream"))
    w("ok-vtt-header-text", vtt(cue(0, 1000, "Header with a title"), header="WEBVTT - Lesson 3\nKind: captions\nLanguage: en"))
    w("ok-vtt-settings", vtt(cue(1000, 2000, "Placed", settings=" align:start position:10%,line-left line:0 size:50%"),
                             cue(2000, 3000, "Region", settings=" region:fred vertical:rl"),
                             cue(3000, 4000, "Odd settings", settings=" line:-1 align:middle foo:bar ::")))
    w("ok-vtt-note-style-region", vtt("NOTE this file was made by hand",
                                      "STYLE\n::cue { color: yellow }\n::cue(b) { color: red }",
                                      "REGION\nid:fred width:40% lines:3 regionanchor:0%,100%",
                                      "NOTE\ntwo lines\n00:00:09.000 --> 00:00:10.000 inside a note",
                                      cue(5000, 6000, "After the notes")))
    w("ok-vtt-identifiers", vtt(cue(1000, 2000, "First", ident="intro"), cue(2000, 3000, "Second", ident=2),
                                cue(3000, 4000, "Arrow id", ident="a-->b")))
    w("ok-vtt-markup", vtt(cue(1000, 2000, "<v Anna>The <b>big</b> <i>one</i></v> <c.loud.red>here</c> "
                                           "<u>now</u> <ruby>kanji<rt>reading</rt></ruby> <lang en>hi</lang>"),
                           cue(2000, 3000, "Karaoke <00:00:02.500>one <00:00:02.800>two"),
                           cue(3000, 4000, "&lt;b&gt; &amp;amp; &nbsp;&lrm;&rlm;&quot;&apos; &copy; & <"),
                           cue(4000, 5000, "<b><i>nested</b> open</i> </b></b> <b.x y>z"),
                           cue(5000, 6000, "<script>alert(1)</script><img src=x onerror=y><a href=\"u\">link</a>")))
    w("ok-vtt-overlapping", vtt(cue(5000, 7000, "C"), cue(1000, 6000, "A"), cue(1000, 3000, "B"),
                                cue(1000, 3000, "B again"), cue(2000, 2000, "empty span"), cue(6000, 5000, "backwards")))
    w("ok-vtt-bom-crlf", ("\ufeff" + vtt(cue(1000, 2000, "Windows\nlines"))).replace("\n", "\r\n"))
    w("ok-vtt-cr-only", vtt(cue(1000, 2000, "Old Mac\nlines")).replace("\n", "\r"))
    w("ok-vtt-farsi", vtt(cue(1000, 2000, "\u0633\u0644\u0627\u0645 \u062f\u0648\u0633\u062a\u0627\u0646"),
                          cue(2000, 3000, "\u0643\u062a\u0627\u0628 \u064a\u0643 \u0640\u0640 \u06f2\u06f0 "
                                          "\u0645\u06cc\u200c\u0631\u0648\u0645"),
                          cue(3000, 4000, "Caf\u00e9 e\u0301 \U0001F600 \u212b")))
    w("ok-vtt-bad-bytes", b"WEBVTT\n\n00:01.000 --> 00:02.000\ncaf\xe9 \xff\xfe ok\x00!\n\n"
                          b"00:02.000 --> 00:03.000\n\xc3\x28 \xed\xa0\x80 \xf4\x90\x80\x80 end\n")
    w("ok-vtt-missing-blank-lines", vtt("\n".join(cue(i * 1000, i * 1000 + 900, "line %d" % i) for i in range(20))))
    w("ok-vtt-huge-count", vtt(*(cue(i * 500, i * 500 + 1500, "cue number %d" % i) for i in range(6000))))
    w("ok-vtt-one-block-many-cues", vtt("\n".join("%s --> %s" % (clock(i * 10), clock(i * 10 + 10))
                                                   for i in range(20000)) + "\nthe only text"))
    w("ok-vtt-angle-brackets", vtt(cue(1000, 2000, "<" * 100000 + " words")))
    w("ok-vtt-ampersands", vtt(cue(1000, 2000, "&" * 20000 + " words")))
    w("ok-srt-numbered", srt(cue(1000, 4000, "Hello", ident=1, comma=True),
                             cue(5000, 6000, "Again\nand again", ident=2, comma=True)))
    w("ok-srt-no-hours", srt(cue(62000, 63000, "Short", ident=1, comma=True, hours=False)))
    w("ok-srt-dots-no-numbers", srt(cue(1000, 2000, "dots", comma=False), cue(2000, 3000, "no numbers", comma=True)))
    w("ok-srt-coordinates", srt(cue(1000, 2000, "A", ident=1, comma=True, settings=" X1:10 X2:20 Y1:5 Y2:9")))
    w("ok-srt-tags", srt(cue(1000, 2000, "{\\an8}<font color=\"red\"><b>Bold</b></font> <i>it</i><br/>x "
                                        "{\\pos(10,20)}{not a tag}", ident=1, comma=True)))
    w("ok-srt-forgotten-blank", "1\n00:00:01,000 --> 00:00:02,000\nA\n2\n00:00:03,000 --> 00:00:04,000\nB\n"
                                "3\n4\n00:00:05,000 --> 00:00:06,000\nC\n")
    w("ok-srt-windows-1256", b"1\n00:00:01,000 --> 00:00:02,000\n\xd3\xe1\xc7\xe3\n\n"
                             b"2\n00:00:03,000 --> 00:00:04,000\nok\n")
    w("ok-srt-huge-count", srt(*(cue(i * 700, i * 700 + 600, "line %d" % i, ident=i + 1, comma=True)
                                 for i in range(6000))))
    w("ok-srt-looks-like-vtt", "WEBVTTX\n\n" + srt(cue(1000, 2000, "A", ident=1, comma=True)))
    w("bad-empty", "")
    w("bad-header-only", "WEBVTT\n")
    w("bad-only-notes", vtt("NOTE nothing said", "STYLE\n::cue {}"))
    w("bad-vtt-commas", vtt(cue(1000, 2000, "SRT times in a WebVTT file", comma=True)))
    w("bad-backwards-and-empty", vtt(cue(2000, 1000, "Backwards"), "00:01.000 --> soon\nNo end",
                                     "00:01.000 --> 00:02.000\n", cue(3000, 4000, "   ")))
    w("bad-out-of-range", vtt("00:60.000 --> 00:61.000\nseconds", "60:00.000 --> 61:00.000\nminutes",
                              "1234567:00:00.000 --> 1234567:00:01.000\nhours", "00:01.00 --> 00:02.00\nshort"))
    w("bad-binary", bytes(range(256)) * 4)
    w("bad-arrows-only", "-->\n-->\n\n--> -->\n")


def main():
    content_seeds()
    package_seeds(overlay_seeds())
    reply_seeds()
    captions_seeds()


if __name__ == "__main__":
    main()
