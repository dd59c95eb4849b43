#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/native_file.h"
#include "state/palette.h"

namespace kestrin {

// Pictures of a megabyte or more take their memory from the system on large
// pages where it can: on small pages a large picture costs more in first
// touches than in decoding.
template <typename T>
struct PixelAllocator {
    using value_type = T;
    static constexpr std::size_t kLargeBytes = std::size_t{1} << 20;

    PixelAllocator() = default;
    template <typename U>
    PixelAllocator(const PixelAllocator<U>&) noexcept {}

    // Every byte comes zeroed (the system's large pages are), so that sizing
    // a picture writes nothing: a header that claims a huge picture costs no
    // memory before its pixels are decoded, and the file may run out first.
    T* allocate(std::size_t count) {
        if (count * sizeof(T) >= kLargeBytes) {
            return static_cast<T*>(native::AllocateLarge(count * sizeof(T)));
        }
        T* memory = std::allocator<T>().allocate(count);
        std::memset(static_cast<void*>(memory), 0, count * sizeof(T));
        return memory;
    }
    template <typename U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
    void deallocate(T* memory, std::size_t count) noexcept {
        if (count * sizeof(T) >= kLargeBytes) {
            native::FreeLarge(memory, count * sizeof(T));
        } else {
            std::allocator<T>().deallocate(memory, count);
        }
    }
    friend bool operator==(const PixelAllocator&, const PixelAllocator&) { return true; }
};

using PictureBytes = std::vector<std::uint8_t, PixelAllocator<std::uint8_t>>;

// A decoded picture as the command line's stages pass it on: top row first,
// each row left to right, four bytes a pixel (red, green, blue, alpha).
struct Picture {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    PictureBytes Rgba;
    // Whether the source format carried alpha; pictures without it are opaque.
    bool HasAlpha = false;
    // A frame of an animation: how long it shows, in milliseconds; 0 when
    // the file does not say or the picture is no frame.
    std::int32_t DelayMs = 0;
    // The file's own palette, where it has one and the run asked for it
    // (DecodeRequest::KeepPalette): every entry in the file's order, alpha
    // from its transparency (255 past it), and each pixel's index, one byte
    // a pixel, top row first. Empty otherwise, and once the pixels change
    // place.
    struct FilePalette {
        std::vector<PaletteEntry> Entries;
        std::vector<std::uint8_t> Indices;
    } OwnPalette;

    std::int64_t PixelCount() const { return std::int64_t{Width} * Height; }
    std::uint8_t* Row(std::int32_t y) { return Rgba.data() + std::size_t(y) * Width * 4; }
    const std::uint8_t* Row(std::int32_t y) const {
        return Rgba.data() + std::size_t(y) * Width * 4;
    }
};

// The largest converted bitmap: after --rotate and --resize, however large
// the picture was.
inline constexpr std::int32_t kMaxPictureSide = 16384;
inline constexpr std::int64_t kMaxPicturePixels = 64'000'000;

// The largest picture any decoder takes, checked from its header before a
// pixel is decoded: a phone's photo or a panorama, which --resize makes a
// bitmap within the limits above.
inline constexpr std::int64_t kMaxSourceSide = 65535;
inline constexpr std::int64_t kMaxSourcePixels = 1'000'000'000;

// A picture file is read whole before it is decoded (but for an uncompressed
// bitmap's rows and the formats read as a stream); none of the sizes the
// decoders take comes near this.
inline constexpr std::int64_t kMostPictureFileBytes = std::int64_t{1} << 30;
inline constexpr const char* kFileTooLargeToDecode = "file too large to decode";

// The largest picture decoded whole, where its format or library gives no
// rows one by one: 4 bytes a pixel, a gigabyte, so that a header of a few
// bytes cannot ask for more.
inline constexpr std::int64_t kMaxHeldPixels = std::int64_t{1} << 28;

// Empty when a picture of this size may be decoded, else the reason it is refused.
std::string PictureSizeRefusal(std::int64_t width, std::int64_t height);

// The same for a picture decoded whole; `kind` names it ("interlaced PNG").
std::string HeldPictureRefusal(const std::string& kind, std::int64_t width, std::int64_t height);

}  // namespace kestrin
