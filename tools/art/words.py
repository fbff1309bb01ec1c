"""The words painted into pictures, as the catalogues translate them.

Every English word here is a text of the template (po/update-pot.sh extracts the
picture() calls) with the room its picture gives it. tools/art paints each
language's pictures from its compiled catalogue; the English pictures are the
words as written.
"""
import gettext
import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PO = os.path.normpath(os.path.join(HERE, "..", "..", "po"))


def picture(context, word):
    """Marks a word of a picture for the template."""
    return (context, word)


# TRANSLATORS: main menu picture, the first word, starts a game: capitals, at most
# 140 pixels wide in a bold 12-point face (about 14 letters).
MENU_PLAY = picture("menu", "PLAY")
# TRANSLATORS: main menu picture, opens the table of the best games: capitals, at most
# 140 pixels (about 14 letters).
MENU_HALL = picture("menu", "HALL OF FAME")
# TRANSLATORS: main menu picture, opens the rules: capitals, at most 140 pixels.
MENU_HELP = picture("menu", "HELP")
# TRANSLATORS: main menu picture, opens the sound settings: capitals, at most 140 pixels.
MENU_OPTIONS = picture("menu", "OPTIONS")
# TRANSLATORS: main menu picture, starts the day's challenge: capitals, at most 140 pixels.
MENU_TOURNAMENT = picture("menu", "TOURNAMENT")
# TRANSLATORS: main menu picture, ends the program: capitals, at most 140 pixels.
MENU_EXIT = picture("menu", "EXIT")
# TRANSLATORS: the small button at the top left of the tables, options and help,
# back to the main menu: capitals, at most 6 letters (46 pixels of a 7-pixel face).
CAPTION_MENU = picture("button", "MENU")
# TRANSLATORS: the small button at the top right of the tables, options and help,
# starts a game: capitals, at most 6 letters (46 pixels of a 7-pixel face).
CAPTION_PLAY = picture("button", "PLAY")
# TRANSLATORS: game screen, the tiny button at the lower left that leaves the game:
# capitals, at most 23 pixels of a 4-pixel face (4 letters, 5 if narrow).
GAME_EXIT = picture("game", "EXIT")

ALL = [MENU_PLAY, MENU_HALL, MENU_HELP, MENU_OPTIONS, MENU_TOURNAMENT, MENU_EXIT, CAPTION_MENU, CAPTION_PLAY,
       GAME_EXIT]


def languages():
    with open(os.path.join(PO, "LINGUAS"), encoding="utf-8") as f:
        return [w for line in f if not line.startswith("#") for w in line.split()]


def catalogue(lang):
    """The compiled catalogue of a language (msgfmt from po/<lang>.po)."""
    with tempfile.TemporaryDirectory() as tmp:
        mo = os.path.join(tmp, "orbisk.mo")
        subprocess.run(["msgfmt", "-o", mo, os.path.join(PO, lang + ".po")], check=True)
        with open(mo, "rb") as f:
            return gettext.GNUTranslations(f)


def translated(cat, word):
    """The catalogue's form of a picture's word; the English word where it has none."""
    context, english = word
    return cat.pgettext(context, english) if cat else english
