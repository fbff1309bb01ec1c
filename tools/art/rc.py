"""Writes resources/orbisk.rc: every picture, font and icon, then the string table.

Music and sound files are listed when they exist: resources/music/<id>*.mod as
PTMOD and resources/sound/<id>*.wav as WAVE (the file name starts with the id).
"""
import os
import re

from texts import HELP_TEXTS

# (id, type, path relative to resources/, comment)
PICTURES = [
    (1, "ICON", "icons/orbisk.bmp", "window icon: 64 x 64, 32-bit BMP"),
    (104, "JPEG", "gfx/104_game_background.jpg", "game screen background"),
    (168, "JPEG", "gfx/168_panel_background.jpg", "high scores, options, help, name entry"),
    (169, "JPEG", "gfx/169_menu_background.jpg", "main menu with its six words"),
    (198, "JPEG", "gfx/198_title_background.jpg", "first screen"),
    (225, "JPEG", "gfx/225_caption_plate.jpg", "game title corner without the title, 96 x 32 at (144, 0)"),
    (117, "GIF", "fonts/117_font_light_blue.gif", "font 15 px, light blue"),
    (122, "GIF", "fonts/122_font_small.gif", "font 12 px, key caps"),
    (123, "GIF", "fonts/123_font_large.gif", "font 35 px, white"),
    (175, "GIF", "fonts/175_font_narrow.gif", "font 13 px, narrow"),
    (119, "GIF", "gfx/119_logo.gif", "maker's logo, keyed by its corner"),
    (217, "GIF", "gfx/217_waiting_ring.gif", "waiting ring, 9 frames + mask"),
    (164, "GIF", "gfx/164_field_grid.gif", "field grid + mask"),
    (165, "GIF", "gfx/165_field_frame.gif", "field frame + mask"),
    (145, "GIF", "gfx/145_planet_red.gif", "planets + mask"),
    (146, "GIF", "gfx/146_planet_blue.gif", ""),
    (147, "GIF", "gfx/147_planet_orange.gif", ""),
    (148, "GIF", "gfx/148_planet_purple.gif", ""),
    (149, "GIF", "gfx/149_planet_green.gif", ""),
    (154, "GIF", "gfx/154_seed_purple.gif", "seeds + mask"),
    (155, "GIF", "gfx/155_seed_red.gif", ""),
    (156, "GIF", "gfx/156_seed_blue.gif", ""),
    (157, "GIF", "gfx/157_seed_orange.gif", ""),
    (158, "GIF", "gfx/158_seed_green.gif", ""),
    (159, "GIF", "gfx/159_ring_purple.gif", "selection rings, 11 frames + mask"),
    (160, "GIF", "gfx/160_ring_red.gif", ""),
    (161, "GIF", "gfx/161_ring_blue.gif", ""),
    (162, "GIF", "gfx/162_ring_orange.gif", ""),
    (163, "GIF", "gfx/163_ring_green.gif", ""),
    (144, "GIF", "gfx/144_rocket_frames.gif", "rocket, 4 frames + mask"),
    (178, "GIF", "gfx/178_rocket.gif", "rocket + mask"),
    (188, "GIF", "gfx/188_brick_green.gif", "bonus bricks + mask"),
    (189, "GIF", "gfx/189_brick_red.gif", ""),
    (190, "GIF", "gfx/190_brick_blue.gif", ""),
    (191, "GIF", "gfx/191_brick_orange.gif", ""),
    (192, "GIF", "gfx/192_brick_purple.gif", ""),
    (167, "GIF", "gfx/167_burst.gif", "burst, 12 frames + mask"),
    (193, "GIF", "gfx/193_trail_blue.gif", "burst, 10 frames + mask"),
    (216, "GIF", "gfx/216_trail_red.gif", "burst, 10 frames + mask"),
    (170, "GIF", "gfx/170_score_panel.gif", "score panel + mask"),
    (171, "GIF", "gfx/171_mission_panel.gif", "multiplier panel + mask"),
    (222, "GIF", "gfx/222_bonus_1000.gif", "bonus caption"),
    (223, "GIF", "gfx/223_arrow_pause.gif", "indicator"),
    (224, "GIF", "gfx/224_arrow_mute.gif", "indicator"),
    (174, "GIF", "gfx/174_knob.gif", "knob, plain and ticked + mask"),
    (218, "GIF", "gfx/218_caption_menu.gif", "MENU + mask"),
    (219, "GIF", "gfx/219_caption_play.gif", "PLAY + mask"),
    (5, "GIF", "gfx/5_icon.gif", "small icons and bars"),
    (124, "GIF", "gfx/124_bar.gif", ""),
    (125, "GIF", "gfx/125_icon.gif", ""),
    (126, "GIF", "gfx/126_icon.gif", ""),
    (127, "GIF", "gfx/127_icon.gif", ""),
]


def rc_escape(text):
    out = []
    for ch in text:
        if ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        else:
            out.append(ch)
    return "".join(out)


def _audio_entries(res_dir):
    found = []
    for sub, ext, rtype in (("music", ".mod", "PTMOD"), ("sound", ".wav", "WAVE")):
        folder = os.path.join(res_dir, sub)
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            m = re.match(r"(\d+)", name)
            if m and name.lower().endswith(ext):
                found.append((int(m.group(1)), rtype, f"{sub}/{name}"))
    return sorted(found)


def write_rc(res_dir, localised=()):
    lines = [
        "// Orbisk resources: pictures, fonts, icons, music, sounds and texts.",
        "// Written by tools/art/make_all.py; edit the generator, not this file.",
        "",
    ]
    for rid, rtype, path, note in PICTURES:
        if not os.path.exists(os.path.join(res_dir, path)):
            continue
        if note:
            lines.append(f"// {note}")
        lines.append(f'{rid} {rtype} "{path}"')
    if localised:
        lines += ["", "// the pictures with words, for the languages that word them otherwise"]
        lines += [f'{rid} {rtype} "{path}" {lang}' for rid, rtype, path, lang in localised]
    audio = _audio_entries(res_dir)
    if audio:
        lines += ["", "// music and sound effects"]
        lines += [f'{rid} {rtype} "{path}"' for rid, rtype, path in audio]
    lines += ["", "// the rules shown on the help screen", "STRINGTABLE", "BEGIN"]
    lines += [f'{rid} "{rc_escape(text)}"' for rid, text in HELP_TEXTS]
    lines += ["END", ""]
    with open(os.path.join(res_dir, "orbisk.rc"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines))
