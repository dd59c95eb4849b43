// GxEPD2's display class for panels of more colours: see GxEPD2_BW.h.
#pragma once
#include "GxEPD2_BW.h"
GXEPD2_DISPLAY_CLASS(GxEPD2_4C)
