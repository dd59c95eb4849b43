// GxEPD2's colours and its display class, an Adafruit_GFX, as the library
// declares them.
#pragma once
#include "Adafruit_GFX.h"
#define GxEPD_BLACK 0x0000
#define GxEPD_DARKGREY 0x7BEF
#define GxEPD_LIGHTGREY 0xC618
#define GxEPD_WHITE 0xFFFF
template <typename GxEPD2_Type, const uint16_t page_height>
class GxEPD2_BW : public Adafruit_GFX {
 public:
  GxEPD2_BW(GxEPD2_Type epd2_instance);
  void drawPixel(int16_t x, int16_t y, uint16_t color) override;
  void drawImage(const uint8_t bitmap[], int16_t x, int16_t y, int16_t w, int16_t h,
                 bool invert = false, bool mirror_y = false, bool pgm = false);
};
