// TJpg_Decoder's call for a JPEG in an array, as the library declares it.
#pragma once
#include "Arduino.h"
enum JRESULT { JDR_OK = 0 };
class TJpg_Decoder {
  public:
    JRESULT drawJpg(int32_t x, int32_t y, const uint8_t array[], uint32_t array_size);
};
extern TJpg_Decoder TJpgDec;
