#!/usr/bin/python3
"""Writes the seed corpora of the FLAC, Ogg, Speex, ASF and stream header targets.

Usage: tags2_seeds.py OUTDIR  (makes OUTDIR/<target>/seed-N files)
Real files come from the encoders (a fraction of a second each); the rest
are small byte layouts.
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
        f.write(data[:65536])


def comments(vendor, items):
    data = struct.pack("<I", len(vendor)) + vendor + struct.pack("<I", len(items))
    for item in items:
        data += struct.pack("<I", len(item)) + item
    return data


tmp = tempfile.mkdtemp()
wav = os.path.join(tmp, "a.wav")
mono = os.path.join(tmp, "m.wav")
subprocess.run(["sox", "-n", "-R", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "0.2", "sine", "440"], check=True)
subprocess.run(["sox", "-n", "-R", "-r", "16000", "-c", "1", "-b", "16", mono, "synth", "0.3", "sine", "440"], check=True)


def make(target, name, command):
    path = os.path.join(tmp, name)
    command = [path if a == "{out}" else a for a in command]
    if subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
        with open(path, "rb") as f:
            put(target, "seed-" + name, f.read())


make("flacfile", "a.flac", ["flac", "-s", "-T", "TITLE=x", "--padding=64", "-o", "{out}", wav])
make("oggvorbis", "a.ogg", ["oggenc", "-Q", "-t", "x", "-c", "REPLAYGAIN_TRACK_GAIN=1", "-o", "{out}", wav])
make("speex", "a.spx", ["speexenc", "--quiet", mono, "{out}"])
make("speex", "b.ogg", ["oggenc", "-Q", "-o", "{out}", wav])
make("wmafile", "a.wma", ["ffmpeg", "-v", "error", "-i", wav, "-c:a", "wmav2", "{out}"])
make("wavpack", "a.wv", ["wavpack", "-q", "-y", wav, "-o", "{out}"])
make("mpegplus", "a.mpc", ["mpcenc", "--silent", wav, "{out}"])
make("tta", "a.tta", ["ffmpeg", "-v", "error", "-i", wav, "{out}"])
make("ac3", "a.ac3", ["ffmpeg", "-v", "error", "-i", wav, "-c:a", "ac3", "{out}"])
make("aac", "a.aac", ["ffmpeg", "-v", "error", "-i", wav, "-c:a", "aac", "-f", "adts", "{out}"])

put("vorbiscomment", "seed-1", comments(b"vendor", [b"TITLE=x", b"ARTIST=y"]))
put("vorbiscomment", "seed-2", comments(b"", []))
put("monkey", "seed-old", b"MAC " + struct.pack("<HHHHHIIIIII", 3850, 4000, 0, 2, 0, 44100, 0, 0, 10, 100, 0))
put("monkey", "seed-new", b"MAC " + struct.pack("<HHIIIIIII", 3990, 0, 52, 24, 0, 0, 0, 0, 0) + bytes(16)
    + struct.pack("<HHIIIHHI", 2000, 0, 73728, 100, 10, 16, 2, 44100))
put("optimfrog", "seed-1", b"OFR " + struct.pack("<IIHBBIHB", 15, 88200, 0, 8, 1, 44100, 5, 10))
put("wavpack", "seed-riff", b"RIFF" + struct.pack("<I", 80) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, 2, 44100, 176400, 4, 16)
    + b"data" + struct.pack("<I", 36) + b"wvpk" + struct.pack("<IHHHHI", 28, 3, 16, 1, 0, 1000) + bytes(16))
put("aac", "seed-adif", b"ADIF" + bytes([0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x04, 0x40, 0x00, 0x00, 0x00, 0x00]))
put("mpegplus", "seed-sv7", struct.pack("<IIIIIIII", 0x072B504D, 100, 0, 0, 0, 0, 0, 0))
