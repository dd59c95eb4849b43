#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/input_file.h"
#include "platform/output_file.h"
#include "state/flushing_feedback.h"
#include "state/input_report.h"
#include "state/palette.h"
#include "state/pixel_encoding.h"
#include "state/pixel_format.h"
#include "state/run_feedback.h"
#include "state/run_options.h"

namespace kestrin {

// The dimensions of the bitmap being converted, filled by the reader and read
// by the writer.
struct BitmapInfo {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int64_t PixelCount = 0;  // Width x Height, exactly
    std::int32_t BitsPerPixel = 0;
    std::int32_t RowPadding = 0;
};

// The decoded pixels of the current bitmap, in file order, at positions 1 to
// PixelCount. One fixed store for the whole program: nothing is allocated per
// file or per pixel, which also bounds the largest bitmap accepted. A run of
// picture-sized bitmaps (RunOptions::Profile) makes it larger.
//
// Every stage that fills the store reserves what it fills first, and reaches
// it through At and Span: a checked build (the sanitizers' and the fuzzers')
// stops at the first value past what was reserved, which the memory mapping
// of the store would otherwise hide from them.
class PixelBuffer {
  public:
    static constexpr std::int64_t kCapacity = 413000;

    PixelBuffer()
        : values_(
              static_cast<EncodedPixel*>(native::AllocateStore(kCapacity * sizeof(EncodedPixel)))) {
    }
    ~PixelBuffer() {
        native::FreeLarge(values_, static_cast<std::size_t>(capacity_) * sizeof(EncodedPixel));
    }
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    EncodedPixel& At(std::int64_t position) {
        Check(position, 1);
        return values_[position - 1];
    }
    EncodedPixel At(std::int64_t position) const {
        Check(position, 1);
        return values_[position - 1];
    }
    // `count` values from `position` on, for a stage that fills or reads a
    // row at a time.
    EncodedPixel* Span(std::int64_t position, std::int64_t count) {
        Check(position, count);
        return values_ + position - 1;
    }
    const EncodedPixel* From(std::int64_t position, std::int64_t count) const {
        Check(position, count);
        return values_ + position - 1;
    }

    // Room for `pixels` values; what the store held is lost when it grows.
    void Reserve(std::int64_t pixels) {
        if (pixels <= capacity_) {
            return;
        }
        auto* grown = static_cast<EncodedPixel*>(
            native::AllocateLarge(static_cast<std::size_t>(pixels) * sizeof(EncodedPixel)));
        native::FreeLarge(values_, static_cast<std::size_t>(capacity_) * sizeof(EncodedPixel));
        values_ = grown;
        capacity_ = pixels;
    }
    std::int64_t Capacity() const { return capacity_; }

  private:
#if KESTRIN_CHECKED_MEMORY
    void Check(std::int64_t position, std::int64_t count) const {
        if (position < 1 || count < 0 || position - 1 > capacity_ - count) {
            native::StopOnOverrun("pixel store", position, count, capacity_);
        }
    }
#else
    void Check(std::int64_t, std::int64_t) const {}
#endif

    EncodedPixel* values_;  // capacity_ of them, zeroed when taken
    std::int64_t capacity_ = kCapacity;
};

struct WriterState;

BitmapInfo& SharedBitmapInfo();
PixelBuffer& SharedPixelBuffer();

// Where the pixel rows of a bitmap with the classic 54-byte headers begin.
inline constexpr std::int64_t kPixelDataStart = 54;

// Everything the stages of one run share.
struct RunState {
    // The stages talk to the front end through `feedback`, which keeps the
    // output on disk in step with what the front end shows.
    explicit RunState(RunFeedback& frontEnd)
        : feedback(flushing_), Pumping(frontEnd.NeedsPumping()), flushing_(frontEnd, output) {}

    RunFeedback& feedback;
    // Asked once: whether the front end wants its pumps between pixels.
    const bool Pumping;
    RunOptions options;
    bool HeaderMode = true;
    // Whether the reader keeps colours (else grey values): set by the format.
    bool ColorMode = true;
    PixelFormat Format = PixelFormat::Rgb888;
    bool Invert = false;  // Mono1, Grey2, Grey4: every stored level flipped
    std::string InputPath;
    bool FileError = false;
    // The frame of an animation being written, from 1; 0 for a still picture.
    int FrameNumber = 0;
    // How long that frame shows, in milliseconds (0: not said, or a still picture).
    std::int32_t FrameDelayMs = 0;
    bool OutputOpen = false;
    // The bitmaps the header's first line announces: the inputs, or with
    // every frame of animations, the frames.
    std::int32_t BitmapCount = 0;
    // Every input path of the run, so that the output never replaces one of them.
    std::span<const std::string> Inputs;

    InputFile input;
    OutputFile output;
    BitmapInfo& info = SharedBitmapInfo();
    PixelBuffer& pixels = SharedPixelBuffer();

    // Bytes 10-13 of the current bitmap: where its pixel rows begin.
    std::int64_t pixelDataOffset = kPixelDataStart;
    // Bytes 14-17: the size its information header claims.
    std::uint32_t infoHeaderSize = 40;

    // What only the writer keeps (see write/writer_state.h).
    std::shared_ptr<WriterState> Writer;

    // The index formats: the current bitmap's palette, whose indices the
    // store holds.
    Palette PicturePalette;

    // What the current input has come to so far, for the front end.
    InputReport Report;
    // What names the current input's refusal (see FlushingFeedback).
    const std::string& RefusalText() const { return flushing_.RefusalText(); }

  private:
    FlushingFeedback flushing_;
};

}  // namespace kestrin
