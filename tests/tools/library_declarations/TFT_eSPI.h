// TFT_eSPI's calls as the library declares them.
#pragma once
#include "Arduino.h"
// Gives the 16-bit pixel drawing calls their signatures for a host compiler, without bodies.
class TFT_eSPI {
  public:
    TFT_eSPI(int16_t _W = 240, int16_t _H = 320);
    void init(uint8_t tc = 0);
    void setSwapBytes(bool swap);
    void pushImage(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t* data);
    // Needed for const arrays, which do not convert to the pointer above.
    void pushImage(int32_t x, int32_t y, int32_t w, int32_t h, const uint16_t* data);
    void pushMaskedImage(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t* img, uint8_t* mask);
};
