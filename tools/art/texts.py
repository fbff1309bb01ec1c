"""The texts of the string table: the rules shown on the help screen.

The six entries are cut at arbitrary points and only their concatenation reads
as prose; keep every character, the leading and trailing blanks included.
"""

HELP_TEXTS = [
    (302, "You need to range planets and rock-\nets to compose vertical, horizontal\n"
          "or diagonal lines of at least four si-\nmilar objects so they could be des-\n"
          "troyed.The longer line you compose,\nthe more points you will get for it."),
    (307, "\n To move a planet, just click on it\nand then point its new destination.\n"
          "Planets can move only in horizon-\ntal or vertical directions,not diago-\n"
          "nal ones.Additionally, if you compo-\nse a line of five items or more,you\n"
          "will get a colored bonus brick at"),
    (308, "\nthe bottom of the screen.Selecting\nthis brick you will remove all pla-\n"
          "nets of the same color from the\nscreen.But if you use one brick,you\n"
          "will lose all bricks you have receiv-\ned before.\n One shift of a planet is one game\n"
          "move.At each next move,the"),
    (309, " comp-\nuter will place three new planets\non your field.But having composed a\n"
          "line,you will get one bonus move to\nbe ahead of the computer.\n But the zest of this game is the\n"
          "mission bar right below the game\nfield. It shows you the color sequ-\nence you "),
    (310, "have to follow to destroy\nthe planets.If you have managed to\n"
          "match the first mission item, you\nget your score doubled, the second\n"
          "one - tripled, and so on.\n After completion of each mission,\n"
          "you get a rocket.Rockets are tar-\ngets for you as well "),
    (311, "as planets,but\nthey provide you with additional\n1000 points per line.\n"
          " Remember that ignoring an assig-\nned mission for a long time will put\n"
          "you in trouble planets will appear\nmore faster and in the most unex-\n"
          "pected places."),
]


def help_rows():
    """The rows of the joined rules text, as the help screen breaks them."""
    return "".join(t for _, t in HELP_TEXTS).split("\n")
