#pragma once
#include <cstddef>

// Replaces the password of every URL in a zero-terminated UTF-8 text ("http://user:secret@host/")
// by "****", in place, as the log masks every password. The text stays within capacity bytes
// (terminating zero included); when masking makes it longer, its end is cut without splitting
// a character. Returns the new length.
size_t MaskUrlPasswords(char* text, size_t capacity);
