// Adafruit_GFX's drawing calls as the library declares them.
#pragma once
#include "Arduino.h"
// Gives drawing calls a base class to compile against on a host: the SSD1306 and GxEPD2 display
// classes derive from it and override the pure virtual drawPixel, and only the empty destructor
// has a body here.
class Adafruit_GFX {
  public:
    Adafruit_GFX(int16_t w, int16_t h);
    virtual ~Adafruit_GFX() {}
    virtual void drawPixel(int16_t x, int16_t y, uint16_t color) = 0;
    virtual void fillScreen(uint16_t color);
    void drawBitmap(int16_t x, int16_t y, const uint8_t bitmap[], int16_t w, int16_t h,
                    uint16_t color);
    void drawBitmap(int16_t x, int16_t y, const uint8_t bitmap[], int16_t w, int16_t h,
                    uint16_t color, uint16_t bg);
    // Takes each byte's lowest bit as the leftmost pixel, where drawBitmap starts from the
    // highest.
    void drawXBitmap(int16_t x, int16_t y, const uint8_t bitmap[], int16_t w, int16_t h,
                     uint16_t color);
    void drawRGBBitmap(int16_t x, int16_t y, const uint16_t bitmap[], int16_t w, int16_t h);
    void drawRGBBitmap(int16_t x, int16_t y, const uint16_t bitmap[], const uint8_t mask[],
                       int16_t w, int16_t h);
};
