"""The pictures with words, once per language whose catalogue words them otherwise.

The main menu's background with its six words, the MENU and PLAY buttons and the
game background's EXIT button are painted again with each language's words
(words.py names them and their room) into resources/l10n/<code>/; the resource
script lists them with their language after the path, and the program takes the
entry of the player's language where there is one. English keeps the pictures
under gfx/ as they are.
"""
import os

import numpy as np

import backgrounds
import boards
import common
import sprites
import words

RES = common.RES
MENU_ROOM = 140          # the plate behind the menu's words is 142 pixels wide
CAPTION_ROOM = 46        # inside the 50 x 14 button
EXIT_ROOM = 23           # inside the 25 x 11 button


def menu_word_layer(word, box):
    """A translated menu word at the English words' height, centred on its box, squeezed
    to the plate's width when it is longer."""
    l, t, r, b = box
    h = b - t
    natural = backgrounds.text_layer(word, 12)
    w = int(round(natural.shape[1] * h / natural.shape[0]))
    w = min(w, MENU_ROOM)
    cov = backgrounds.text_layer(word, 12, box=(w, h))
    x = (l + r) // 2 - w // 2
    return cov, x, t


def menu_background(menu_words):
    rgb = backgrounds.space(101)
    rgb = backgrounds.giant(rgb, 196, 292, 74, (0x7A, 0x3C, 0xB8), (0xD8, 0x90, 0x48), seed=11)
    backgrounds.title(rgb, 120, 18, 34)
    rgb = backgrounds.console(rgb, 50, 68, 192, 209)
    for word, (_, box) in zip(menu_words, backgrounds.MENU_ITEMS):
        cov, x, y = menu_word_layer(word, box)
        backgrounds.paint_word(rgb, cov, x, y, (0xFF, 0xFF, 0xFF), (0x9C, 0xD8, 0xFF))
    return rgb


def make():
    """Writes every language's pictures; returns their resource entries (id, type, path, language)."""
    entries = []
    for lang in words.languages():
        cat = words.catalogue(lang)
        t = {w: words.translated(cat, w) for w in words.ALL}
        folder = f"l10n/{lang}"
        menu = [t[w] for w in (words.MENU_PLAY, words.MENU_HALL, words.MENU_HELP, words.MENU_OPTIONS,
                               words.MENU_TOURNAMENT, words.MENU_EXIT)]
        if menu != [w[1] for w in (words.MENU_PLAY, words.MENU_HALL, words.MENU_HELP, words.MENU_OPTIONS,
                                   words.MENU_TOURNAMENT, words.MENU_EXIT)]:
            path = f"{folder}/169_menu_background.jpg"
            common.save_jpeg(path, menu_background(menu))
            entries.append((169, "JPEG", path, lang))
        for rid, word, name in ((218, words.CAPTION_MENU, "218_caption_menu"),
                                (219, words.CAPTION_PLAY, "219_caption_play")):
            if t[word] == word[1]:
                continue
            assert sprites.misc_word(t[word]).shape[1] <= CAPTION_ROOM, (lang, t[word])
            rgb, a = sprites.caption(t[word])
            path = f"{folder}/{name}.gif"
            common.save_masked(path, rgb, a)
            entries.append((rid, "GIF", path, lang))
        if t[words.GAME_EXIT] != words.GAME_EXIT[1]:
            assert boards.text_width(t[words.GAME_EXIT]) <= EXIT_ROOM, (lang, t[words.GAME_EXIT])
            path = f"{folder}/104_game_background.jpg"
            common.save_jpeg(path, backgrounds.game_background(exit_word=t[words.GAME_EXIT]))
            entries.append((104, "JPEG", path, lang))
    return entries
