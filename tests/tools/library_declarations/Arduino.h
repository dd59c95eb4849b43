// The part of an Arduino core that the libraries' declarations below and
// the page's drawing snippets use, for a host compiler.
#pragma once
#include <stdint.h>
#include <string.h>
#define PROGMEM
#define pgm_read_byte(address) (*(const uint8_t*)(address))
#define memcpy_P memcpy
class TwoWire {};
extern TwoWire Wire;
