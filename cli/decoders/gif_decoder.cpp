#include "gif_decoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace kestrin::cli {

namespace {

struct Rectangle {
    std::int64_t Left = 0;
    std::int64_t Top = 0;
    std::int64_t Width = 0;
    std::int64_t Height = 0;
};

// One frame as the file describes it.
struct Frame {
    int Number = 0;  // from 1
    Rectangle Area;
    bool Interlaced = false;
    const ColorMapObject* Colours = nullptr;
    int TransparentIndex = NO_TRANSPARENT_COLOR;
    int Disposal = DISPOSAL_UNSPECIFIED;
    std::int32_t DelayMs = 0;  // the graphic control extension's, given in 1/100 s
};

// What a walk through the file does with its frames; the walk itself checks
// every frame's data and colour indexes.
class FrameVisitor {
  public:
    virtual ~FrameVisitor() = default;
    virtual void Screen(std::int32_t width, std::int32_t height) = 0;
    // Whether this frame's rows are wanted; they are decoded and checked
    // either way, unless the walk only counts.
    virtual bool Begin(const Frame& frame) = 0;
    virtual void Row(const Frame& frame, std::int64_t y, const GifPixelType* indexes) = 0;
    virtual void End(const Frame& frame) = 0;
};

struct MemoryReader {
    std::span<const std::uint8_t> file;
    // Never passes the file's size, so the subtraction in ReadFromMemory cannot wrap.
    std::size_t at = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* into, int wanted) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    // A negative request becomes 0 before the cast, which would otherwise turn it into a huge
    // count. With 3 bytes left and 8 wanted, 3 are copied, and giflib takes the short count as a
    // failed read.
    const std::size_t count =
        std::min(static_cast<std::size_t>(std::max(wanted, 0)), reader->file.size() - reader->at);
    std::memcpy(into, reader->file.data() + reader->at, count);
    reader->at += count;
    return static_cast<int>(count);
}

struct GifClose {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifFile = std::unique_ptr<GifFileType, GifClose>;

std::string GifError(int error) {
    // giflib returns null for a code it has no text for, and a std::string must not be built from
    // null.
    const char* text = GifErrorString(error);
    return text != nullptr ? text : "GIF error " + std::to_string(error);
}

std::string FrameRefusal(int number, const std::string& reason) {
    return "GIF frame " + std::to_string(number) + ": " + reason;
}

// The rows of an interlaced frame come in four passes: every 8th row from
// 0, every 8th from 4, every 4th from 2, every 2nd from 1.
std::vector<std::int64_t> RowOrder(std::int64_t height, bool interlaced) {
    std::vector<std::int64_t> order;
    order.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (std::int64_t y = 0; y < height; ++y) {
            order.push_back(y);
        }
        return order;
    }
    // With 10 rows the passes give 0 8, then 4, then 2 6, then 1 3 5 7 9: each row once. A pass
    // that would start below the last row adds nothing, so a frame one row high gives just row 0.
    constexpr std::array<std::array<int, 2>, 4> kPasses = {{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
    for (const auto& [first, step] : kPasses) {
        for (std::int64_t y = first; y < height; y += step) {
            order.push_back(y);
        }
    }
    return order;
}

// Reads the rest of an extension's sub-blocks; giflib sets the pointer to null at the terminator.
// They must be used up before the next record type is read, or their bytes would be taken for a
// record.
std::string SkipExtension(GifFileType* gif, GifByteType* block) {
    while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
            return GifError(gif->Error);
        }
    }
    return {};
}

// What a walk found besides the pixels.
struct Walked {
    // Empty when the walk reached the trailer.
    std::string Refusal;
    // Counts a frame once its descriptor is read, even if its data then turns out to be damaged.
    int Frames = 0;
    int FirstFrameBits = 0;  // of the colour table the first frame is drawn with
    bool FirstFrameInterlaced = false;
};

std::string WalkInto(std::span<const std::uint8_t> file, bool decodePixels, FrameVisitor& visitor,
                     Walked& walked) {
    MemoryReader reader{file};
    int error = 0;
    const GifFile gif(DGifOpen(&reader, ReadFromMemory, &error));
    if (!gif) {
        return GifError(error);
    }
    std::string refusal = PictureSizeRefusal(gif->SWidth, gif->SHeight);
    if (refusal.empty()) {
        // Its frames are composed on a canvas of the screen's size.
        refusal = HeldPictureRefusal("GIF", gif->SWidth, gif->SHeight);
    }
    if (!refusal.empty()) {
        return refusal;
    }
    visitor.Screen(gif->SWidth, gif->SHeight);
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    std::vector<GifPixelType> line;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) {
            return GifError(gif->Error);
        }
        if (record == TERMINATE_RECORD_TYPE) {
            return {};
        }
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) {
                return GifError(gif->Error);
            }
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr &&
                DGifExtensionToGCB(block[0], block + 1, &control) == GIF_ERROR) {
                return FrameRefusal(walked.Frames + 1, "damaged graphic control extension");
            }
            refusal = SkipExtension(gif.get(), block);
            if (!refusal.empty()) {
                return refusal;
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) {
            continue;
        }
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
            return GifError(gif->Error);
        }
        Frame frame;
        frame.Number = ++walked.Frames;
        const GifImageDesc& image = gif->Image;
        frame.Area = {image.Left, image.Top, image.Width, image.Height};
        frame.Interlaced = image.Interlace;
        frame.Colours = image.ColorMap != nullptr ? image.ColorMap : gif->SColorMap;
        frame.TransparentIndex = control.TransparentColor;
        frame.Disposal = control.DisposalMode;
        frame.DelayMs = std::int32_t{control.DelayTime} * 10;
        control = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        if (frame.Number == 1) {
            walked.FirstFrameBits = frame.Colours != nullptr ? frame.Colours->BitsPerPixel : 0;
            walked.FirstFrameInterlaced = frame.Interlaced;
        }
        if (!decodePixels) {
            int codeSize = 0;
            GifByteType* block = nullptr;
            if (DGifGetCode(gif.get(), &codeSize, &block) == GIF_ERROR) {
                return GifError(gif->Error);
            }
            while (block != nullptr) {
                if (DGifGetCodeNext(gif.get(), &block) == GIF_ERROR) {
                    return GifError(gif->Error);
                }
            }
            continue;
        }
        refusal = PictureSizeRefusal(frame.Area.Width, frame.Area.Height);
        if (!refusal.empty()) {
            return FrameRefusal(frame.Number, refusal);
        }
        if (frame.Colours == nullptr) {
            return FrameRefusal(frame.Number, "no colour table");
        }
        const bool wanted = visitor.Begin(frame);
        line.resize(static_cast<std::size_t>(frame.Area.Width));
        for (const std::int64_t y : RowOrder(frame.Area.Height, frame.Interlaced)) {
            if (DGifGetLine(gif.get(), line.data(), static_cast<int>(line.size())) == GIF_ERROR) {
                return GifError(gif->Error);
            }
            for (const GifPixelType index : line) {
                if (index >= frame.Colours->ColorCount && index != frame.TransparentIndex) {
                    return FrameRefusal(frame.Number,
                                        "colour index " + std::to_string(index) +
                                            " past the colour table's " +
                                            std::to_string(frame.Colours->ColorCount) + " entries");
                }
            }
            if (wanted) {
                visitor.Row(frame, y, line.data());
            }
        }
        if (wanted) {
            visitor.End(frame);
        }
    }
}

// Reads the whole file. With `decodePixels` off only the frames are
// counted: their data is skipped without being decoded.
Walked Walk(std::span<const std::uint8_t> file, bool decodePixels, FrameVisitor& visitor) {
    Walked walked;
    walked.Refusal = WalkInto(file, decodePixels, visitor, walked);
    return walked;
}

// Draws the frames over one canvas, which starts transparent; the logical
// screen's background colour is not painted. Parts of a frame outside the
// screen are cut off.
class Composer : public FrameVisitor {
  public:
    // Frames after `lastFrame` are not drawn. With a null sink the result stays here for Canvas()
    // to give out.
    explicit Composer(int lastFrame, const FrameSink* sink) : lastFrame_(lastFrame), sink_(sink) {}

    Picture& Canvas() { return canvas_; }

    void Screen(std::int32_t width, std::int32_t height) override {
        canvas_.Width = width;
        canvas_.Height = height;
        // Set whatever the frames hold, since pixels that no frame covers stay transparent.
        canvas_.HasAlpha = true;
    }

    bool Begin(const Frame& frame) override {
        if (frame.Number > lastFrame_) {
            return false;
        }
        // Taken when the first frame comes, not with the screen: a file that
        // breaks off before any frame costs no canvas. It comes transparent
        // black, and untouched where no frame draws.
        if (canvas_.Rgba.empty()) {
            canvas_.Rgba.resize(std::size_t(canvas_.PixelCount()) * 4);
        }
        Dispose();
        visible_ = Clip(frame.Area);
        disposal_ = frame.Disposal;
        if (disposal_ == DISPOSE_PREVIOUS) {
            saved_.clear();
            ForEachRow(visible_, [&](std::uint8_t* row, std::size_t bytes) {
                saved_.insert(saved_.end(), row, row + bytes);
            });
        }
        return true;
    }

    void Row(const Frame& frame, std::int64_t y, const GifPixelType* indexes) override {
        // Frame rows become canvas rows: with Top 90 and a screen 100 high, row 15 lands on 105
        // and is dropped.
        const std::int64_t canvasY = frame.Area.Top + y;
        if (canvasY < visible_.Top || canvasY >= visible_.Top + visible_.Height) {
            return;
        }
        std::uint8_t* out = canvas_.Row(static_cast<std::int32_t>(canvasY)) + 4 * visible_.Left;
        const GifColorType* colours = frame.Colours->Colors;
        for (std::int64_t x = visible_.Left; x < visible_.Left + visible_.Width; ++x, out += 4) {
            // `x` counts canvas columns, while the indexes start at the frame's left edge, so a
            // frame cut off on one side still reads the right column.
            const int index = indexes[x - frame.Area.Left];
            // Whatever earlier frames left on the canvas shows through here.
            if (index == frame.TransparentIndex) {
                continue;
            }
            out[0] = colours[index].Red;
            out[1] = colours[index].Green;
            out[2] = colours[index].Blue;
            out[3] = 255;
        }
    }

    void End(const Frame& frame) override {
        if (sink_ != nullptr) {
            // The last frame takes the canvas itself; the others a copy, as
            // the next frame is drawn over it.
            Picture handed = frame.Number == lastFrame_ ? std::move(canvas_) : canvas_;
            handed.DelayMs = frame.DelayMs;
            (*sink_)(handed, frame.Number);
        }
    }

  private:
    // The right and bottom edges are clamped to no less than left and top, so that sizes cannot go
    // negative. On a screen 100 wide, Left 90 and Width 20 give 90 and 10; Left 120 and Width 30
    // give 100 and 0, an empty area in which nothing is drawn.
    Rectangle Clip(const Rectangle& area) const {
        const std::int64_t left = std::clamp<std::int64_t>(area.Left, 0, canvas_.Width);
        const std::int64_t top = std::clamp<std::int64_t>(area.Top, 0, canvas_.Height);
        const std::int64_t right =
            std::clamp<std::int64_t>(area.Left + area.Width, left, canvas_.Width);
        const std::int64_t bottom =
            std::clamp<std::int64_t>(area.Top + area.Height, top, canvas_.Height);
        return {left, top, right - left, bottom - top};
    }

    // Passes the start of each row's part of the area and its length in bytes, from top to bottom.
    // Saving and restoring both depend on this order.
    template <typename Action>
    void ForEachRow(const Rectangle& area, Action action) {
        for (std::int64_t y = area.Top; y < area.Top + area.Height; ++y) {
            action(canvas_.Row(static_cast<std::int32_t>(y)) + 4 * area.Left,
                   static_cast<std::size_t>(area.Width) * 4);
        }
    }

    // What the previous frame asked to be done with its area before the
    // next one is drawn; 0, 1 and the undefined values keep it.
    void Dispose() {
        // Clears to transparent, not to the file's background colour. Before the first frame the
        // disposal is unspecified, so nothing happens.
        if (disposal_ == DISPOSE_BACKGROUND) {
            ForEachRow(visible_, [](std::uint8_t* row, std::size_t bytes) {
                std::fill(row, row + bytes, std::uint8_t{0});
            });
        } else if (disposal_ == DISPOSE_PREVIOUS) {
            // The saved rows lie one after another without gaps, and `visible_` is still the area
            // they were taken from, so both run in step.
            const std::uint8_t* from = saved_.data();
            ForEachRow(visible_, [&](std::uint8_t* row, std::size_t bytes) {
                std::copy(from, from + bytes, row);
                from += bytes;
            });
        }
    }

    int lastFrame_;
    const FrameSink* sink_;
    Picture canvas_;
    // The part of the latest drawn frame that lies on the screen, kept until the next frame
    // disposes of it.
    Rectangle visible_;
    int disposal_ = DISPOSAL_UNSPECIFIED;
    // Pixels under the latest frame that asked for the previous picture back; out of date under
    // any other disposal.
    std::vector<std::uint8_t> saved_;
};

// Counts frames only.
class Counter : public FrameVisitor {
  public:
    void Screen(std::int32_t, std::int32_t) override {}
    // Refusing each frame means that Row and End are not called; the walk itself keeps the count.
    bool Begin(const Frame&) override { return false; }
    void Row(const Frame&, std::int64_t, const GifPixelType*) override {}
    void End(const Frame&) override {}
};

// An interlaced file of 12 frames with a 256-colour table gives "GIF, 8 bit/pixel with palette,
// interlaced, 12 frames".
std::string Describe(const Walked& walked) {
    std::string text = "GIF, " + std::to_string(walked.FirstFrameBits) + " bit/pixel with palette";
    if (walked.FirstFrameInterlaced) {
        text += ", interlaced";
    }
    if (walked.Frames > 1) {
        text += ", " + std::to_string(walked.Frames) + " frames";
    }
    return text;
}

class GiflibDecoder : public PictureDecoder {
  public:
    bool Recognises(std::span<const std::uint8_t> head) const override {
        // The length test comes first, as the comparisons read six bytes. Both GIF87a and GIF89a
        // pass.
        return head.size() >= 6 && std::memcmp(head.data(), "GIF8", 4) == 0 &&
               (head[4] == '7' || head[4] == '9') && head[5] == 'a';
    }

    // The whole file is read and checked before a frame is handed on: with
    // every frame asked for, once to check it and once more to draw, so that
    // one canvas is held at a time, not every frame.
    std::string Decode(std::span<const std::uint8_t> file, const DecodeRequest& request,
                       std::string& description, const FrameSink& sink) const override {
        Composer first(1, nullptr);
        Counter counter;
        // For a single picture, this walk both draws frame 1 and checks all later frames; for all
        // frames it just checks and counts.
        const Walked walked =
            Walk(file, true, request.AllFrames ? static_cast<FrameVisitor&>(counter) : first);
        if (!walked.Refusal.empty()) {
            return walked.Refusal;
        }
        if (walked.Frames == 0) {
            return "GIF without a frame";
        }
        description = Describe(walked);
        if (!request.AllFrames) {
            sink(first.Canvas(), 1);
            return {};
        }
        // Needs the true frame count: End gives the canvas away at that number instead of copying
        // it.
        Composer every(walked.Frames, &sink);
        return Walk(file, true, every).Refusal;
    }

    bool HasFrames() const override { return true; }

    int CountFrames(std::span<const std::uint8_t> file) const override {
        Counter counter;
        // The refusal is dropped, so a damaged file gives the frames reached so far: with a break
        // inside the third frame's data the result is 3.
        return Walk(file, false, counter).Frames;
    }
};

}  // namespace

const PictureDecoder& GifDecoder() {
    static const GiflibDecoder decoder;
    return decoder;
}

}  // namespace kestrin::cli
