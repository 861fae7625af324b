// PNG pictures written by the host and its tools: the LCD (screenshots), a
// sheet of screens (the widget gallery), golden pictures of the tests.  One
// writer, into a stream the caller opened (and commits or drops).
#pragma once

#include <cstdint>
#include <cstdio>

// 8-bit RGB rows, 3 bytes a pixel, row by row.
bool PNG_WriteRgb888(FILE *f, int w, int h, const uint8_t *rgb);
// RGB565 pixels (the LCD's colours), row by row, widened to 8 bits a channel
// by shifting (the low bits 0).
bool PNG_WriteRgb565(FILE *f, int w, int h, const uint16_t *px);
