#!/usr/bin/python3
"""Writes the seed corpora of the ID3v1, ID3v2, APE tag and MPEG audio targets.

Usage: tags1_seeds.py OUTDIR  (makes OUTDIR/<target>/seed-N files)
Real layouts come from mutagen and lame; the rest are small byte layouts.
"""
import os
import struct
import subprocess
import sys
import tempfile

out = sys.argv[1]


def put(target, name, data):
    os.makedirs(os.path.join(out, target), exist_ok=True)
    with open(os.path.join(out, target, name), "wb") as f:
        f.write(data)


def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def frame(version, fid, data, flags=0):
    if version == 2:
        return fid + struct.pack(">I", len(data))[1:] + data
    size = syncsafe(len(data)) if version == 4 else struct.pack(">I", len(data))
    return fid + size + struct.pack(">H", flags) + data


def id3v2(version, frames, padding=16, flags=0):
    body = b"".join(frames) + b"\0" * padding
    return b"ID3" + bytes([version, 0, flags]) + syncsafe(len(body)) + body


# ID3v1 with and without Lyrics3
tag = b"TAG" + b"Title".ljust(30, b"\0") + b"Artist".ljust(30, b"\0") + b"Album".ljust(30, b"\0") + b"2004" \
    + b"Comment".ljust(28, b"\0") + b"\0\x05\x11"
fields = b"IND0000210" + b"ETT00035" + b"T" * 35 + b"AUT00003Bob" + b"LYR00006a\rb\r\nc"[:14]
lyrics = b"LYRICSBEGIN" + fields
lyrics += b"%06d" % len(lyrics) + b"LYRICS200"
put("id3v1", "plain", b"\0" * 64 + tag)
put("id3v1", "lyrics3", b"\0" * 16 + lyrics + tag)
put("id3v1", "lyrics3-only", lyrics)

# ID3v2 by hand and by mutagen
utf16 = b"\x01\xff\xfe" + "Wide \u2603".encode("utf-16-le")
put("id3v2", "v23", id3v2(3, [frame(3, b"TIT2", b"\0Title"), frame(3, b"TPE1", utf16),
                              frame(3, b"TRCK", b"\x003/12"), frame(3, b"TCON", b"\0(17)Rock"),
                              frame(3, b"COMM", b"\0eng\0Comment"), frame(3, b"WXXX", b"\0\0http://x")]))
put("id3v2", "v24", id3v2(4, [frame(4, b"TIT2", b"\0" + b"t" * 200), frame(4, b"TDRC", b"\x002004-05-01"),
                              frame(4, b"TIT1", b"\x03utf8", 0x0003)]))
put("id3v2", "v22", id3v2(2, [frame(2, b"TT2", b"\0Two"), frame(2, b"COM", b"\0engd\0text")]))
put("id3v2", "exthdr", id3v2(3, [struct.pack(">I", 6) + b"\0" * 6, frame(3, b"TIT2", b"\0x")], flags=0x40))
try:
    from mutagen.id3 import ID3, TIT2, APIC, USLT, TXXX, COMM
    for v in (3, 4):
        with tempfile.NamedTemporaryFile(suffix=".mp3") as f:
            t = ID3()
            t.add(TIT2(encoding=1, text="Mutagen \u2603"))
            t.add(APIC(encoding=0, mime="image/png", type=3, desc="", data=b"\x89PNG" + b"\0" * 60))
            t.add(USLT(encoding=1, lang="eng", desc="", text="la la"))
            t.add(TXXX(encoding=1, desc="MOOD", text="calm"))
            t.add(COMM(encoding=0, lang="eng", desc="iTunNORM", text="0000"))
            t.save(f.name, v2_version=v, padding=lambda info: 32)
            put("id3v2", "mutagen-v2%d" % v, open(f.name, "rb").read())
except ImportError:
    pass


# APE tags
def ape_item(name, value, flags=0):
    return struct.pack("<II", len(value), flags) + name + b"\0" + value


def ape(items, count, header=True, version=2000):
    body = b"".join(items)
    size = len(body) + 32

    def block(flags):
        return b"APETAGEX" + struct.pack("<IIII", version, size, count, flags) + b"\0" * 8

    return (block(0xA0000000) if header else b"") + body + block(0x80000000 if header else 0)


items = [ape_item(b"Title", "T\u00edtulo".encode()), ape_item(b"ARTIST", b"Artist"),
         ape_item(b"Cover Art (Front)", b"c.jpg\0\xff\xd8\xff", 2), ape_item(b"Cuesheet", b'FILE "a.wav" WAVE\r\n')]
put("apetag", "v2000", ape(items, 4))
put("apetag", "v1000", ape(items[:2], 2, header=False, version=1000))
put("apetag", "empty", ape([], 0))

# MPEG audio: the start of real lame files
with tempfile.TemporaryDirectory() as d:
    wav = os.path.join(d, "a.wav")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "0.3", "sine", "440"],
                   check=True)
    for name, args in (("cbr", ["-b", "128"]), ("vbr-xing", ["-V", "2"]), ("mono", ["-b", "64", "-m", "m"])):
        mp3 = os.path.join(d, name + ".mp3")
        subprocess.run(["lame", "--quiet"] + args + [wav, mp3], check=True)
        put("mpegaudio", name, open(mp3, "rb").read()[:3458])
vbri = bytearray(b"\xff\xfb\x90\x00" + b"\0" * 413)
vbri[36:54] = b"VBRI" + b"\0\1\0\0\0\0" + struct.pack(">II", 41700, 100)
put("mpegaudio", "vbri", bytes(vbri) + (b"\xff\xfb\x90\x00" + b"\0" * 413) * 3)
