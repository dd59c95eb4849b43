// The same PNG as a preview, written by libspng alone: the floor of the
// preview benchmark. The picture is decoded, each pixel drawn as a K x K
// block on a canvas in memory, and the canvas encoded whole as RGBA with
// libspng's defaults, as kestrin-convert's preview is.
//   plain_png_scale IN.png K OUT.png

#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "plain_common.h"

int main(int argc, char* argv[]) {
    std::vector<unsigned char> file;
    if (const int status = plain::ReadInput(argc, argv, file, 4); status != 0) {
        return status;
    }
    const int scale = std::atoi(argv[2]);

    spng_ctx* decoder = spng_ctx_new(0);
    spng_set_png_buffer(decoder, file.data(), file.size());
    spng_ihdr header{};
    std::size_t size = 0;
    if (spng_get_ihdr(decoder, &header) != 0 ||
        spng_decoded_image_size(decoder, SPNG_FMT_RGBA8, &size) != 0) {
        return 1;
    }
    std::vector<unsigned char> rgba(size);
    if (spng_decode_image(decoder, rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) {
        return 1;
    }
    spng_ctx_free(decoder);

    const std::size_t width = std::size_t(header.width) * scale;
    const std::size_t height = std::size_t(header.height) * scale;
    std::vector<unsigned char> canvas(width * height * 4);
    for (std::size_t y = 0; y < height; ++y) {
        const unsigned char* from = rgba.data() + (y / scale) * header.width * 4;
        unsigned char* to = canvas.data() + y * width * 4;
        for (std::size_t x = 0; x < width; ++x) {
            for (int c = 0; c < 4; ++c) {
                to[x * 4 + c] = from[(x / scale) * 4 + c];
            }
        }
    }

    spng_ctx* encoder = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_ihdr out{};
    out.width = static_cast<unsigned>(width);
    out.height = static_cast<unsigned>(height);
    out.bit_depth = 8;
    out.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_option(encoder, SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_ihdr(encoder, &out);
    if (spng_encode_image(encoder, canvas.data(), canvas.size(), SPNG_FMT_PNG,
                          SPNG_ENCODE_FINALIZE) != 0) {
        return 1;
    }
    int error = 0;
    std::size_t pngSize = 0;
    void* png = spng_get_png_buffer(encoder, &pngSize, &error);
    spng_ctx_free(encoder);
    std::FILE* target = std::fopen(argv[3], "wb");
    if (png == nullptr || target == nullptr) {
        return 2;
    }
    std::fwrite(png, 1, pngSize, target);
    std::free(png);
    return std::fclose(target) == 0 ? 0 : 2;
}
