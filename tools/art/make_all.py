#!/usr/bin/python3
"""Regenerates every picture, font and icon under resources/, the resource script and
docs/contact-sheet.png.

Run from anywhere with Debian's Python (python3-pil, python3-numpy, fonts-dejavu-core and
xfonts-base installed, and gettext's msgfmt for the pictures of other languages):  /usr/bin/python3 tools/art/make_all.py
The output is the same byte for byte on every run.
"""
import os
import sys

sys.dont_write_bytecode = True

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
RES = os.path.normpath(os.path.join(HERE, "..", "..", "resources"))

import backgrounds  # noqa: E402
import boards  # noqa: E402
import contact_sheet  # noqa: E402
import fonts  # noqa: E402
import icons  # noqa: E402
import localised  # noqa: E402
import rc  # noqa: E402
import sprites  # noqa: E402


def main():
    fonts.make()
    sprites.make()
    boards.make()
    backgrounds.make()
    icons.make()
    rc.write_rc(RES, localised.make())
    contact_sheet.main(scale=2)


if __name__ == "__main__":
    main()
