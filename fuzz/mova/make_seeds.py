#!/usr/bin/env python3
"""Writes the hand-made seed files of the media file fuzz target into corpus/.

Files named ok-* must open and deliver packets; bad-* must be refused (the corpus
replay test checks both). The container is laid out here from its description,
apart from the C++ writer, so that the seeds also cross-check the two.
Usage: make_seeds.py [OUTDIR]   (default: corpus/ next to this script)
"""
import hashlib
import os
import struct
import sys

ID = bytes.fromhex("0123456789abcdef01234567")


def header(version, size_told=True):
    opaque = bytes((i * 37 + 11) & 0xFF for i in range(200))
    flag = b"\x00" if size_told else b"\x01"  # opaque byte 1 picks the fuzz target's I/O
    if version == 0:
        return b"\x00" + flag + opaque[:184]
    if version in (1, 3):
        h = bytes([version]) + flag + opaque[:11] + ID + opaque[:127]
        covered = h if version == 3 else h[25:]
        return h + hashlib.sha256(covered).digest()
    if version == 2:
        h = b"\x02" + flag + b"\x00" + opaque[:12] + ID + opaque[:127]
        return h + hashlib.sha256(h).digest()
    return bytes([version]) + flag + opaque[:184]


def container(kinds, seconds, video=True, a=None, v=None, payloads=None, flags=None, nibbles=None,
              audio_extra=b"\x11\x90", rate=48000):
    a = sum(1 for k in kinds if k == 0) if a is None else a
    v = sum(1 for k in kinds if k != 0) if v is None else v
    payloads = payloads or [bytes([(i * 13 + 1) & 0xFF or 1]) * (3 + i % 5) for i in range(len(kinds))]
    flags = flags or [0] * len(kinds)
    nibbles = nibbles or [1] * len(kinds)
    out = b"mp4s" + bytes([0, 1 if video else 0]) + struct.pack(">II", seconds, a)
    out += struct.pack(">HH", 8, len(audio_extra)) + audio_extra + struct.pack(">HH", 2, rate)
    if video:
        vx = bytes.fromhex("0164000cffe1")
        out += struct.pack(">IHH", v, 0, len(vx)) + vx + struct.pack(">HH", 64, 36)
    for k, p, n in zip(kinds, payloads, nibbles):
        width = n if 1 <= n <= 3 else 4
        out += bytes([(n << 4) | k]) + (len(p) + 1).to_bytes(width, "big")
    for p, f in zip(payloads, flags):
        out += bytes([f]) + p
    return out


def kinds(pattern):
    out = []
    for token in pattern.split():
        run, _, times = token.partition("*")
        out += [int(c) for c in run] * int(times or 1)
    return out


def main():
    outdir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus")
    os.makedirs(outdir, exist_ok=True)
    k1 = kinds("2 1 0 3 0 0 1 0 2 1")
    fl = [0] * len(k1)
    fl[5] = 0x20
    long = kinds("2 01*10 2 01*60 2 01*5 0")
    good = container(k1, 1)
    table = len(good) - sum(len(p) + 1 for p in
                            [bytes([(i * 13 + 1) & 0xFF or 1]) * (3 + i % 5) for i in range(len(k1))]) - 2 * len(k1)
    seeds = {
        "ok-video": header(3) + container(k1, 1, flags=fl),
        "ok-v1": header(1) + container(k1, 1),
        "ok-v2": header(2) + container(k1, 2),
        "ok-audio-only": header(0) + container(kinds("0*6"), 3, video=False),
        "ok-widths": header(0) + container(kinds("2 0 1 0 1 0 3 0") * 2, 4, nibbles=list(range(16))),
        "ok-clips": header(0) + container(kinds("0 0 2 0"), 1,
                                          payloads=[b"\0\0\0\0\x01\x02", b"\x09\x30", b"\x65", b"\0\0\0\0"],
                                          flags=[0, 0x20, 0, 0]),
        "ok-seek": header(0) + container(long, 76),
        "ok-untold-size": header(0, size_told=False) + container(k1, 1)[:-2],
        "ok-skipped-entries": header(0) + container(kinds("0 0"), 1, a=1, v=1),
        "bad-a0": header(0) + container(k1, 1, a=0),
        "bad-s0": header(0) + container(k1, 0),
        "bad-d0": header(0) + container(k1, 1, a=1000001),
        "bad-counts": header(0) + container(k1, 1, a=100000),
        "bad-table-short": header(0, size_told=False) + good[:table + 5],
        "bad-size0": header(0) + good[:table + 1] + b"\x00" + good[table + 2:],
        "bad-kind": header(0) + good[:table] + b"\x15" + good[table + 1:],
        "bad-overrun": header(0) + good[:table + 1] + b"\xff" + good[table + 2:],
        "bad-no-audio": header(0) + container([2, 1], 1, a=1, v=1),
        "bad-version4": header(4) + good,
        "bad-short-header": header(3)[:150],
        "bad-extradata": header(0) + good[:16] + b"\xff\xff" + good[18:40],
    }
    for name, data in seeds.items():
        with open(os.path.join(outdir, name + ".mova"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
