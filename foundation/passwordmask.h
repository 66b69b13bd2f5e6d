#pragma once
#include <QString>

#include <cstddef>

// Replaces the password of every URL in a UTF-16 text ("http://user:secret@host/") by "****",
// in place, as the log masks every password. The text has length units and may grow up to
// capacity units; when masking makes it longer, its end is cut without splitting a surrogate
// pair. cut tells that the text was already cut off at its end: a URL that runs to the end
// without "@" may then end inside its password, and its host part is dropped. Returns the new
// length.
size_t MaskUrlPasswords(char16_t* text, size_t length, size_t capacity, bool cut);

// The text with the password of every URL in it replaced by "****", for a text shown to the user.
QString WithUrlPasswordsMasked(const QString& text);
