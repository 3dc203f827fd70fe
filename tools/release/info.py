#!/usr/bin/env python3
"""The release's info files, zorvane.nfo and file_id.diz, from a table of facts and the program's own words.

  python3 tools/release/info.py --version V --date YYYY-MM-DD --commit HASH \
      --show-text FILE --help-text FILE --licence FILE --out DIR
  python3 tools/release/info.py --check FILE...

--show-text is what tools/release/show_text.cpp prints (the show's texts,
credits and greetings from its tables); --help-text is `zorvane --help`. The
files are plain ASCII with DOS line ends, as CP437 viewers show them:
zorvane.nfo at most 80 columns, file_id.diz at most 45 columns by 10 lines.
Every file written is checked the same way as --check does, so a fact that
grows too wide stops the release instead of reaching it.
"""
import argparse
import os
import sys
import textwrap

NFO_WIDTH = 80
DIZ_WIDTH, DIZ_LINES = 45, 10

# What each platform's file holds and what it needs; {v} is the version.
PLATFORMS = [
    ("Linux (Debian 12, amd64)", "zorvane_{v}_amd64.deb",
     "apt install ./zorvane_{v}_amd64.deb, then zorvane. Needs SDL 1.2 "
     "(sdl12-compat) and SDL_mixer 1.2, which apt brings along."),
    ("Windows (64-bit)", "zorvane-{v}-win64.zip",
     "Unzip anywhere, run zorvane.exe. Nothing to install: SDL, SDL_mixer and "
     "the Ogg libraries are built in. Checked under wine."),
    ("GP2X", "zorvane-{v}-gp2x.zip",
     "Unzip to the SD card's root, choose zorvane/zorvane.gpe in the menu. "
     "Any firmware: one static ARMv4T program."),
    ("Web browser", "zorvane-{v}-web.zip",
     "Put the folder on any static HTTPS host (see its HOSTING.txt). "
     "Tested in Chromium, Firefox and WebKit (Safari's engine), at phone and "
     "desktop sizes; plays offline once visited."),
    ("From source", "zorvane-{v}-src.tar.gz",
     "Debian 12: bash scripts/play.sh builds and plays, bash scripts/test.sh "
     "tests. CMake, a C++17 compiler, SDL 1.2 and SDL_mixer 1.2."),
]

FILES = [
    ("zorvane-{v}-win64.zip", "the demo for 64-bit Windows"),
    ("zorvane-{v}-gp2x.zip", "the demo for the GP2X's SD card"),
    ("zorvane_{v}_amd64.deb", "the Debian package, with zorvane-capture"),
    ("zorvane-{v}-web.zip", "the page, to serve from any static host"),
    ("zorvane-{v}-src.tar.gz", "the source at the release's commit"),
    ("zorvane-{v}-1080p60.mp4", "the whole show, 1920x1080 at 60 fps, H.264"),
    ("screenshots/", "one moment of each scene at x1 and x3, the sheet"),
    ("zorvane.nfo", "this file"),
    ("file_id.diz", "the short description for archives"),
    ("SHA256SUMS", "checksums of all of them: sha256sum -c SHA256SUMS"),
    ("zorvane-{v}.zip", "all of the above but the video, in one file"),
]

GP2X_KEYS = [
    ("VOL+ / VOL-", "music louder / softer"),
    ("START", "leave the demo"),
]

TAGLINE = "A 141-second oldskool demo for the GP2X"


def centred(text, width=NFO_WIDTH):
    return text.center(width - 1).rstrip()


def rule(char="="):
    return char * (NFO_WIDTH - 2)


def heading(title):
    return ["", " " + title, " " + "-" * len(title)]


def wrapped(text, indent=2, hanging=None, width=NFO_WIDTH - 2):
    first = " " * indent
    rest = " " * (indent if hanging is None else hanging)
    return textwrap.wrap(text, width=width, initial_indent=first, subsequent_indent=rest,
                         break_long_words=False, break_on_hyphens=False) or [""]


def read_show_text(path):
    texts, credits, greetings = [], [], []
    with open(path, encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            parts = line.rstrip("\n").split("\t")
            kind = parts[0]
            if kind == "text" and len(parts) == 2:
                texts.append(parts[1])
            elif kind in ("role", "name") and len(parts) == 2:
                credits.append((kind, parts[1]))
            elif kind == "greeting" and len(parts) in (2, 3):
                greetings.append(parts[1:])
            else:
                sys.exit(f"info.py: {path} line {number}: not a text, role, name or greeting: {line!r}")
    if not credits or not greetings:
        sys.exit(f"info.py: {path} holds no credits or no greetings")
    return texts, credits, greetings


def help_lines(path):
    """`zorvane --help` from its option list on, rewrapped to the width: an
    option's description continues at its own column, the prose after the
    list is filled as paragraphs."""
    with open(path, encoding="ascii") as f:
        lines = f.read().splitlines()[2:]  # the usage line and the summary are said elsewhere
    blocks = []  # (hanging indent or None for prose, text)
    for line in lines:
        body = line.strip()
        if not body:
            blocks.append((None, ""))
        elif body.startswith("--"):
            gap = body.find("  ")
            column = len(line) - len(line.lstrip()) + gap + len(body[gap:]) - len(body[gap:].lstrip())
            blocks.append((column, line.rstrip()))
        elif (blocks and blocks[-1][1] and (blocks[-1][0] is not None) == line.startswith("    ")
              and not blocks[-1][1].endswith(".")):
            blocks[-1] = (blocks[-1][0], blocks[-1][1] + " " + body)
        else:
            blocks.append((None, body))
    out = []
    for column, text in blocks:
        if not text:
            out.append("")
        elif column is None:
            out += wrapped(text, 2)
        else:
            body = text.lstrip()
            out += wrapped(body, 2 + len(text) - len(body), 2 + column)
    return out


def nfo(args, texts, credits, greetings, helptext, licence):
    v = args.version
    out = [rule(), "",
           centred("Z  O  R  V  A  N  E"), "",
           centred(TAGLINE),
           centred(f"version {v}  -  {args.date}  -  commit {args.commit}"), "", rule()]
    out += heading("The show")
    out += wrapped("141 seconds of real-time effects drawn into a 320x240, 16-bit screen "
                   "at 60 frames a second: a fire, bob trails, plasma quarters, bitmap-font "
                   "scrollers, a bouncing title logo, credits and greetings over one music "
                   "track. Every picture, font and note is made by the demo's own code. "
                   "It says:")
    for t in texts:
        out += wrapped(f'"{t}"', 4, 5)
    out += heading("Platforms and what each needs")
    for name, file, need in PLATFORMS:
        out.append(f"  {name}: {file.format(v=v)}")
        out += wrapped(need.format(v=v), 4)
    out += heading("The files")
    width = max(len(n.format(v=v)) for n, _ in FILES)
    for name, what in FILES:
        out += wrapped(f"{name.format(v=v):<{width}}  {what}", 2, width + 4)
    out += heading("Controls and options (desktop and Windows: zorvane --help)")
    out += helptext
    out += ["", "  On the GP2X:"]
    for key, what in GP2X_KEYS:
        out.append(f"    {key:<12}  {what}")
    out += heading("Credits")
    role = None
    for kind, text in credits:
        if kind == "role":
            role = text
            out.append(f"  {text}")
        else:
            out.append(f"      {text}")
    out += heading("Greetings")
    for g in greetings:
        out += wrapped(" - ".join(g), 2, 4)
    out += heading("Licence")
    out += ["  " + line if line else "" for line in licence]
    out += ["", rule()]
    return out


def diz(args):
    v = args.version
    lines = [
        f"ZORVANE {v} - GP2X demo",
        "",
        "141 s of fire, bob trails, plasma,",
        "scrollers and a bouncing logo over",
        "one music track, 320x240.",
        "",
        "Linux (.deb), Windows, GP2X, web page,",
        "source and a 1080p60 video.",
        f"{args.date}   MIT licence",
    ]
    return lines


def problems(path, lines, width, most_lines=None):
    found = []
    if most_lines is not None and len(lines) > most_lines:
        found.append(f"{path}: {len(lines)} lines, at most {most_lines}")
    for number, line in enumerate(lines, 1):
        if len(line) > width:
            found.append(f"{path} line {number}: {len(line)} columns, at most {width}: {line!r}")
        bad = [c for c in line if not (" " <= c <= "~")]
        if bad:
            found.append(f"{path} line {number}: not plain printable ASCII: {bad[0]!r}")
    return found


def check(path):
    """What is wrong with an info file as written: its line ends, widths and characters."""
    with open(path, "rb") as f:
        data = f.read()
    name = os.path.basename(path)
    limits = (DIZ_WIDTH, DIZ_LINES) if name == "file_id.diz" else (NFO_WIDTH, None)
    if not data.endswith(b"\r\n"):
        return [f"{path}: does not end with a DOS line end"]
    body = data[:-2].split(b"\r\n")
    if any(b"\n" in line or b"\r" in line for line in body):
        return [f"{path}: a line end that is not CR LF"]
    try:
        lines = [line.decode("ascii") for line in body]
    except UnicodeDecodeError as e:
        return [f"{path}: a byte that is not ASCII at {e.start}"]
    return problems(path, lines, *limits)


def write(path, lines):
    tmp = path + ".part"
    with open(tmp, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("ascii", "replace"))
    found = check(tmp)
    if found:
        os.unlink(tmp)
        sys.exit("info.py: " + "\ninfo.py: ".join(found))
    os.replace(tmp, path)


def main():
    p = argparse.ArgumentParser(description="Writes or checks the release's zorvane.nfo and file_id.diz.")
    p.add_argument("--check", nargs="+", metavar="FILE")
    for name in ("version", "date", "commit", "show-text", "help-text", "licence", "out"):
        p.add_argument("--" + name)
    args = p.parse_args()
    if args.check:
        found = [line for path in args.check for line in check(path)]
        for line in found:
            print(line)
        sys.exit(1 if found else 0)
    missing = [n for n in ("version", "date", "commit", "show_text", "help_text", "licence", "out")
               if not getattr(args, n)]
    if missing:
        p.error("missing --" + ", --".join(m.replace("_", "-") for m in missing))
    texts, credits, greetings = read_show_text(args.show_text)
    with open(args.licence, encoding="ascii") as f:
        licence = f.read().rstrip("\n").splitlines()
    write(os.path.join(args.out, "zorvane.nfo"),
          nfo(args, texts, credits, greetings, help_lines(args.help_text), licence))
    write(os.path.join(args.out, "file_id.diz"), diz(args))


if __name__ == "__main__":
    main()
