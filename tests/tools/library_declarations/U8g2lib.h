// u8g2's C++ drawing calls as the library declares them.
#pragma once
#include "Arduino.h"
typedef uint16_t u8g2_uint_t;
class U8G2 {
  public:
    void drawXBM(u8g2_uint_t x, u8g2_uint_t y, u8g2_uint_t w, u8g2_uint_t h, const uint8_t* bitmap);
    void drawXBMP(u8g2_uint_t x, u8g2_uint_t y, u8g2_uint_t w, u8g2_uint_t h,
                  const uint8_t* bitmap);
};
