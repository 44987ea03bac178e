#pragma once

#include <cstdint>
#include <span>

// The template movie the program carries: a compressed Flash movie whose
// bytecode is the player-side runtime, with a placeholder scene in its
// DefineBinaryData record of character id 1. Publishing parses these bytes
// into a fresh movie every time and never changes them.
extern const unsigned char g_TemplateMovie[];
extern const uint32_t g_TemplateMovieLength;

// The template movie's bytes.
std::span<const uint8_t> GetTemplateMovie();
