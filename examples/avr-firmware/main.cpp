// Shows a logo and two icons on a display wired to port B, one byte at a
// time, reading the pictures straight from flash.

#include <avr/io.h>
#include <avr/pgmspace.h>

typedef unsigned char byte;  // the element type of the headers, as in the Arduino core

#include "icons.h"
#include "logo.h"

namespace {

// Sends one row of a picture array (one picture) to the display port.
template <typename Row>
void ShowPicture(const Row& picture) {
    for (unsigned i = 0; i < sizeof picture; ++i) {
        PORTB = pgm_read_byte(&picture[i]);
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
    }
}
