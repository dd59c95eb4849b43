// The plainest JPEG to RGB565 converter, the floor of kestrin-convert's
// picture benchmark: the file read whole, decoded by TurboJPEG to RGB,
// packed high byte first and written through a 64 KiB buffer.
//   plain_jpeg_rgb565 IN.jpg OUT.dat

#include <turbojpeg.h>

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

    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        return 2;
    }
    static unsigned char buffer[65536];
    std::size_t used = 0;
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        const unsigned value = (rgb[i] >> 3) << 11 | (rgb[i + 1] >> 2) << 5 | (rgb[i + 2] >> 3);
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
