// The plainest PNG to RGB565 converter, the floor of kestrin-convert's
// picture benchmark: the file read whole, decoded by libspng to RGBA, laid
// over black, packed high byte first and written through a 64 KiB buffer.
//   plain_png_rgb565 IN.png OUT.dat

#include <spng.h>

#include <cstddef>
#include <vector>

#include "plain_common.h"

int main(int argc, char* argv[]) {
    std::vector<unsigned char> file;
    if (const int status = plain::ReadInput(argc, argv, file); status != 0) {
        return status;
    }

    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, file.data(), file.size());
    std::size_t size = 0;
    if (spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) != 0) {
        return 1;
    }
    std::vector<unsigned char> rgba(size);
    if (spng_decode_image(ctx, rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) {
        return 1;
    }
    spng_ctx_free(ctx);

    const unsigned char* pixel = rgba.data();
    const bool written = plain::WriteRgb565(argv[2], size / 4, [pixel](std::size_t i) -> unsigned {
        const unsigned char* p = pixel + 4 * i;
        const unsigned a = p[3];
        const unsigned r = (p[0] * a + 127) / 255;
        const unsigned g = (p[1] * a + 127) / 255;
        const unsigned b = (p[2] * a + 127) / 255;
        return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    });
    return written ? 0 : 2;
}
