// The player's settings file: a small commented `key = value` text, read at start and rewritten
// one line at a time when the player changes a setting in the game.
#pragma once

#include "platform/settings.h"

#include <string>

enum class SettingsFileState { Missing, Read, Broken };

// Fills out from the file at path. Missing: out untouched. Broken (unreadable, too large, a
// line that is no setting or a value out of range): out untouched too, and why names the line
// at fault.
SettingsFileState readSettingsFile(const std::string& path, Settings& out, std::string& why);

// The file's text with key set to value: the key's line replaced, or its commented line from
// the file's template, or a line added at the end. Every other line stays as it was.
std::string withSetting(const std::string& text, const char* key, const std::string& value);
// The text a new file starts from: every key commented out, with what it takes.
std::string settingsTemplate();

// The player changed a setting: its line in settings.settingsFile is rewritten, atomically, the
// rest of the file kept. Nothing happens when no file is named; a failure is said once on
// stderr and the game goes on.
void saveSetting(const char* key, const std::string& value);
void saveSetting(const char* key, bool on);
void saveSetting(const char* key, int value);
