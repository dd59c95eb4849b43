// Shows a logo and two icons on a display wired to port B, one byte at a
// time, reading the pictures straight from flash.

#include <avr/io.h>
#include <avr/pgmspace.h>

typedef unsigned char byte;  // the element type of the headers, as in the Arduino core

#include "epaper.h"
#include "icons.h"
#include "logo.h"
#include "oled.h"
#include "panel.h"

namespace {

// Sends one row of a picture array (one picture) to the display port.
template <typename Row>
void ShowPicture(const Row& picture) {
    for (unsigned i = 0; i < sizeof picture; ++i) {
        PORTB = pgm_read_byte(&picture[i]);
    }
}

// Sends a picture of RGB565 words, high byte first, as a panel takes them.
void ShowWords(const uint16_t* picture, unsigned width, unsigned height) {
    for (unsigned i = 0; i < width * height; ++i) {
        const uint16_t word = pgm_read_word(&picture[i]);
        PORTB = static_cast<byte>(word >> 8);
        PORTB = static_cast<byte>(word);
    }
}

}  // namespace

int main() {
    DDRB = 0xFF;
    for (;;) {
        for (const auto& picture : logo) {
            ShowPicture(picture);
        }
        for (const auto& picture : icons) {
            ShowPicture(picture);
        }
        for (unsigned i = 0; i < panel_COUNT; ++i) {
            ShowWords(panel[i], panel_width[i], panel_height[i]);
        }
        // An SSD1306 takes its buffer as it stands: page after page.
        for (const auto& buffer : oled) {
            ShowPicture(buffer);
        }
        // An e-paper controller takes the black plane, then the red one.
        ShowPicture(epaper_heart_black);
        ShowPicture(epaper_heart_color);
    }
}
