// The plainest PNG to RGB565 converter, the floor of kestrin-convert's
// picture benchmark: the file read whole, decoded by libspng to RGBA, laid
// over black, packed high byte first and written through a 64 KiB buffer.
//   plain_png_rgb565 IN.png OUT.dat

#include <spng.h>

#include <cstdio>
#include <vector>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        return 64;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (in == nullptr) {
        return 1;
    }
    std::vector<unsigned char> file;
    unsigned char chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;) {
        file.insert(file.end(), chunk, chunk + got);
    }
    std::fclose(in);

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

    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        return 2;
    }
    static unsigned char buffer[65536];
    std::size_t used = 0;
    for (std::size_t i = 0; i < size; i += 4) {
        const unsigned a = rgba[i + 3];
        const unsigned r = (rgba[i] * a + 127) / 255;
        const unsigned g = (rgba[i + 1] * a + 127) / 255;
        const unsigned b = (rgba[i + 2] * a + 127) / 255;
        const unsigned value = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
        buffer[used++] = static_cast<unsigned char>(value >> 8);
        buffer[used++] = static_cast<unsigned char>(value);
        if (used == sizeof buffer) {
            std::fwrite(buffer, 1, used, out);
            used = 0;
        }
    }
    std::fwrite(buffer, 1, used, out);
    return std::fclose(out) == 0 ? 0 : 2;
}
