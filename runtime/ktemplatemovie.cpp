/*
 * Wraps the embedded movie's array and length in a span, without copying.
 */
#include "runtime/ktemplatemovie.h"

std::span<const uint8_t> GetTemplateMovie() { return {g_TemplateMovie, g_TemplateMovieLength}; }
