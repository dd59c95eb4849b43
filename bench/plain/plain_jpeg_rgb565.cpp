// The plainest JPEG to RGB565 converter, the floor of kestrin-convert's
// picture benchmark: the file read whole, decoded by TurboJPEG to RGB,
// packed high byte first and written through a 64 KiB buffer.
//   plain_jpeg_rgb565 IN.jpg OUT.dat

#include <turbojpeg.h>

#include <cstddef>
#include <vector>

#include "plain_common.h"

int main(int argc, char* argv[]) {
    std::vector<unsigned char> file;
    if (const int status = plain::ReadInput(argc, argv, file); status != 0) {
        return status;
    }

    tjhandle handle = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(handle, file.data(), file.size(), &width, &height, &subsampling,
                            &colourspace) != 0) {
        return 1;
    }
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    if (tjDecompress2(handle, file.data(), file.size(), rgb.data(), width, 0, height, TJPF_RGB,
                      TJFLAG_STOPONWARNING) != 0) {
        return 1;
    }
    tjDestroy(handle);

    const unsigned char* pixel = rgb.data();
    const bool written =
        plain::WriteRgb565(argv[2], rgb.size() / 3, [pixel](std::size_t i) -> unsigned {
            const unsigned char* p = pixel + 3 * i;
            return (p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3);
        });
    return written ? 0 : 2;
}
