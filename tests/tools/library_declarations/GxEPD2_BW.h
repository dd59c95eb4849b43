// GxEPD2's colours and its display classes, each an Adafruit_GFX, as the
// library declares the calls that draw a picture. The classes for panels of
// more colours (GxEPD2_3C.h, GxEPD2_4C.h, GxEPD2_7C.h) declare the same.
#pragma once
#include "Adafruit_GFX.h"
#define GxEPD_BLACK 0x0000
#define GxEPD_DARKGREY 0x7BEF
#define GxEPD_LIGHTGREY 0xC618
#define GxEPD_WHITE 0xFFFF
#define GXEPD2_DISPLAY_CLASS(Name)                                                         \
    template <typename GxEPD2_Type, const uint16_t page_height>                            \
    class Name : public Adafruit_GFX {                                                     \
      public:                                                                              \
        Name(GxEPD2_Type epd2_instance);                                                   \
        void drawPixel(int16_t x, int16_t y, uint16_t color) override;                     \
        void drawImage(const uint8_t bitmap[], int16_t x, int16_t y, int16_t w, int16_t h, \
                       bool invert = false, bool mirror_y = false, bool pgm = false);      \
        void drawImage(const uint8_t* black, const uint8_t* color, int16_t x, int16_t y,   \
                       int16_t w, int16_t h, bool invert = false, bool mirror_y = false,   \
                       bool pgm = false);                                                  \
        void drawNative(const uint8_t* data1, const uint8_t* data2, int16_t x, int16_t y,  \
                        int16_t w, int16_t h, bool invert, bool mirror_y, bool pgm);       \
    };
GXEPD2_DISPLAY_CLASS(GxEPD2_BW)
