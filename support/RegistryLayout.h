// Where the program keeps what it stores: every key path under
// HKEY_CURRENT_USER and every value name, in one place.
//
//   Software\Velmora\Orbisk                 the settings
//     SOUND_ONOFF, MUSIC_ONOFF                  REG_DWORD, 0 off, else on
//     SOUND_VOLUME, MUSIC_VOLUME                REG_DWORD, 0 .. 64
//     LANGUAGE                                  REG_SZ, the texts' language
//   Software\Velmora\Orbisk\SavedGame       the game in play
//     GAME                                      REG_BINARY
//     REPLAY                                    REG_BINARY, its replay so far
//   Software\Velmora\Orbisk\Tournaments\0   the high-score table
//   Software\Velmora\Orbisk\Tournaments\1   the daily challenge's table
//     <n>\PLAYER_NAME                           REG_SZ, one record a subkey
//     <n>\RECORD_SCORE                          REG_DWORD
//     <n>\RECORD_FINISH_DATE                    REG_DWORD, minutes since 1601
//     <n>\RECORD_REPLAY                         REG_BINARY, the game's replay
//                                               (game/Replay.h); empty or
//                                               missing: none
//
// Each path comes twice: as the 16-bit text the registry calls take (the
// name without _TEXT) and as plain text (_TEXT), for the lines of a registry
// file that tests and tools write, e.g.
//   "[HKEY_CURRENT_USER\\" SETTINGS_KEY_TEXT "]".
#pragma once

// ---- key paths --------------------------------------------------------------

#define SETTINGS_KEY_TEXT "Software\\Velmora\\Orbisk"
#define SAVED_GAME_KEY_NAME_TEXT "SavedGame"
#define SAVED_GAME_KEY_TEXT SETTINGS_KEY_TEXT "\\" SAVED_GAME_KEY_NAME_TEXT
#define TOURNAMENTS_KEY_TEXT SETTINGS_KEY_TEXT "\\Tournaments"
#define TOURNAMENT_KEY_NAME_TEXT "0"
#define TOURNAMENT_KEY_TEXT TOURNAMENTS_KEY_TEXT "\\" TOURNAMENT_KEY_NAME_TEXT
#define DAILY_TOURNAMENT_NAME_TEXT "1"
#define DAILY_TOURNAMENT_KEY_TEXT TOURNAMENTS_KEY_TEXT "\\" DAILY_TOURNAMENT_NAME_TEXT

// The settings key.
#define SETTINGS_KEY_PATH u"" SETTINGS_KEY_TEXT
// The saved game's key, and its name under the settings key.
#define SAVED_GAME_KEY_PATH u"" SAVED_GAME_KEY_TEXT
#define SAVED_GAME_KEY_NAME u"" SAVED_GAME_KEY_NAME_TEXT
// The key above the two tables.
#define TOURNAMENTS_KEY_PATH u"" TOURNAMENTS_KEY_TEXT
// The high-score table.
#define TOURNAMENT_KEY_PATH u"" TOURNAMENT_KEY_TEXT
// The daily challenge's table, and its name under the key of the tables.
#define DAILY_TOURNAMENT_KEY_PATH u"" DAILY_TOURNAMENT_KEY_TEXT
#define DAILY_TOURNAMENT_NAME u"" DAILY_TOURNAMENT_NAME_TEXT

// ---- value names ------------------------------------------------------------

// Under the settings key.
#define SOUND_ONOFF_VALUE u"SOUND_ONOFF"
#define SOUND_VOLUME_VALUE u"SOUND_VOLUME"
#define MUSIC_ONOFF_VALUE u"MUSIC_ONOFF"
#define MUSIC_VOLUME_VALUE u"MUSIC_VOLUME"
#define LANGUAGE_VALUE u"LANGUAGE"
#define LAST_NAME_VALUE u"LAST_NAME"   // the name given at the last record, offered next time

// Under the saved game's key.
#define SAVED_GAME_VALUE_NAME u"GAME"
// The replay of the kept game so far (game/Replay.h), written in the same
// save as the game; empty or missing: none.
#define SAVED_GAME_REPLAY_VALUE_NAME u"REPLAY"

// Under each record subkey of either table.
#define RECORD_NAME_VALUE u"PLAYER_NAME"
#define RECORD_SCORE_VALUE u"RECORD_SCORE"
#define RECORD_DATE_VALUE u"RECORD_FINISH_DATE"
#define RECORD_REPLAY_VALUE u"RECORD_REPLAY"
// The largest replay a record keeps (REPLAY_MAX_BYTES of game/Replay.h).
#define RECORD_REPLAY_MAX_BYTES 65600
