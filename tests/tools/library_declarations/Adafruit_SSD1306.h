// Adafruit_SSD1306's buffer as the library declares it.
#pragma once
#include "Adafruit_GFX.h"
class Adafruit_SSD1306 : public Adafruit_GFX {
  public:
    Adafruit_SSD1306(uint8_t w, uint8_t h, TwoWire* twi = &Wire, int8_t rst_pin = -1);
    void drawPixel(int16_t x, int16_t y, uint16_t color) override;
    void display(void);
    uint8_t* getBuffer(void);
};
