// GxEPD2's display class for four-colour panels (black, white, yellow, red),
// an Adafruit_GFX, as the library declares the calls that draw a picture.
#pragma once
#include "GxEPD2_BW.h"
template <typename GxEPD2_Type, const uint16_t page_height>
class GxEPD2_4C : public Adafruit_GFX {
 public:
  GxEPD2_4C(GxEPD2_Type epd2_instance);
  void drawPixel(int16_t x, int16_t y, uint16_t color) override;
  void drawImage(const uint8_t bitmap[], int16_t x, int16_t y, int16_t w, int16_t h,
                 bool invert = false, bool mirror_y = false, bool pgm = false);
  void drawImage(const uint8_t* black, const uint8_t* color, int16_t x, int16_t y, int16_t w,
                 int16_t h, bool invert = false, bool mirror_y = false, bool pgm = false);
  void drawNative(const uint8_t* data1, const uint8_t* data2, int16_t x, int16_t y, int16_t w,
                  int16_t h, bool invert, bool mirror_y, bool pgm);
};
