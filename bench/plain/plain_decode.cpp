// The decoder alone, the floor of the large-picture benchmark: the file read
// whole and decoded whole, a JPEG by TurboJPEG and a PNG by libspng, to RGBA
// in memory; nothing is written.
//   plain_decode IN.jpg|IN.png

#include <spng.h>
#include <turbojpeg.h>

#include <cstdio>
#include <vector>

#include "plain_common.h"

int main(int argc, char* argv[]) {
    std::vector<unsigned char> file;
    if (const int status = plain::ReadInput(argc, argv, file, 2); status != 0) {
        return status;
    }
    std::vector<unsigned char> rgba;
    if (file.size() > 2 && file[0] == 0xFF && file[1] == 0xD8) {
        tjhandle handle = tjInitDecompress();
        int width = 0, height = 0, subsampling = 0, colourspace = 0;
        if (tjDecompressHeader3(handle, file.data(), file.size(), &width, &height, &subsampling,
                                &colourspace) != 0) {
            return 1;
        }
        rgba.resize(static_cast<std::size_t>(width) * height * 4);
        if (tjDecompress2(handle, file.data(), file.size(), rgba.data(), width, 0, height,
                          TJPF_RGBA, TJFLAG_STOPONWARNING) != 0) {
            return 1;
        }
        tjDestroy(handle);
    } else {
        spng_ctx* ctx = spng_ctx_new(0);
        spng_set_png_buffer(ctx, file.data(), file.size());
        std::size_t size = 0;
        if (spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) != 0) {
            return 1;
        }
        rgba.resize(size);
        if (spng_decode_image(ctx, rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) {
            return 1;
        }
        spng_ctx_free(ctx);
    }
    // A byte of the pixels is the program's result, so that none of the
    // decoding can be left out.
    return rgba.empty() || rgba[rgba.size() / 2 + 3] != 255 ? 1 : 0;
}
