// File faults in the middle of a run: a full disk, a failing read, an input
// that vanished, an output folder removed while the run is busy. Each ends as
// the failure it is, nothing else is written or removed, and the next run works.

#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>

#include "hardening_fixture.h"
#include "platform/output_file.h"

namespace kestrin::testing {
namespace {

// --- A full disk -------------------------------------------------------------

struct DiskFullCase {
    const char* name;
    bool header;
    std::uint32_t width;  // of a one-row bitmap
    // Where the run was when the write failed: the log after the frame lines.
    std::vector<std::string> logAfterFrame;
};

void PrintTo(const DiskFullCase& c, std::ostream* out) {
    *out << c.name;
}

// Header: the prolog and the declaration fill 112 of the 128 buffered bytes,
// so the first comment line flushes; the declaration and the comment of the
// first bitmap wait until its pixels are read. Binary: 43 colour pixels are 129 bytes,
// so the 128th byte flushes. One pixel is 3 bytes, left for the close.
const DiskFullCase kDiskFullCases[] = {
    {"LineWrite",
     true,
     1,
     {"resolution x=1", "resolution y=1", "total pixel size=1", "number of colors =24",
      "reading BMP file..."}},
    {"ByteWrite",
     false,
     43,
     {"resolution x=43", "resolution y=1", "total pixel size=43", "number of colors =24",
      "reading BMP file...", "writing output file..."}},
    {"FlushOnClose",
     false,
     1,
     {"resolution x=1", "resolution y=1", "total pixel size=1", "number of colors =24",
      "reading BMP file...", "writing output file...", "OK - Conversion finished"}},
};

class DiskFullTest : public HardeningTest, public ::testing::WithParamInterface<DiskFullCase> {};

TEST_P(DiskFullTest, EndsTheRunWithTheDiskFullErrorAndTheNextRunWorks) {
#ifdef _WIN32
    GTEST_SKIP() << "needs /dev/full behind a symbolic link; Windows has no device that is "
                    "always full";
#endif
    const DiskFullCase& c = GetParam();
    const std::vector<std::uint8_t> bitmap = BuildBitmap(PatternBitmap(c.width, 1));
    const std::string input = folder.Write("in.bmp", bitmap);
    const std::string output = folder / (c.header ? "in.h" : "in.dat");
    std::filesystem::create_symlink("/dev/full", output);

    Result result = Run({input}, c.header, true);

    EXPECT_EQ(result.ioError, 112);
    EXPECT_EQ(result.ioMessage, "E/A-Fehler 112");
    EXPECT_EQ(result.log, Joined({Frame(input, "Output file:" + output), c.logAfterFrame}));
    EXPECT_EQ(Entries(folder.Path()),
              (std::vector<std::string>{
                  "in.bmp", std::filesystem::path(output).filename().string() + " -> /dev/full"}));
    EXPECT_EQ(ReadFile(input), std::string(bitmap.begin(), bitmap.end()));

    std::filesystem::remove(output);
    Result next = Run({input}, c.header, true);
    EXPECT_FALSE(next.ioError);
    EXPECT_EQ(
        next.log,
        Joined({Frame(input, "Output file:" + output), Converted(c.width, 1), {"Files closed"}}));
}

INSTANTIATE_TEST_SUITE_P(At, DiskFullTest, ::testing::ValuesIn(kDiskFullCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- A disk that fills up after any number of bytes ---------------------------

// Takes the first `room` bytes written, then reports a full disk. A file
// system takes the part of a write that fits; some devices refuse a write that
// does not fit as a whole.
struct FillingDisk {
    static inline std::size_t room = 0;
    static inline bool partialWrites = true;

#ifdef _WIN32
    static int Write(native::FileHandle file, const void* data, std::size_t count,
                     std::size_t& written) {
        const std::size_t taken = std::min(count, room);
        if (taken == 0 || (!partialWrites && taken < count)) {
            return ERROR_DISK_FULL;
        }
        DWORD done = 0;
        if (!::WriteFile(file, data, static_cast<DWORD>(taken), &done, nullptr)) {
            return static_cast<int>(::GetLastError());
        }
        room -= done;
        written = done;
        return 0;
    }
#else
    static ssize_t Write(int fd, const void* data, std::size_t count) {
        const std::size_t taken = std::min(count, room);
        if (taken == 0 || (!partialWrites && taken < count)) {
            errno = ENOSPC;
            return -1;
        }
        const ssize_t written = ::write(fd, data, taken);
        if (written > 0) {
            room -= static_cast<std::size_t>(written);
        }
        return written;
    }
#endif
};

struct FillingDiskCase {
    const char* name;
    bool header;
    bool color;
    // False: a front end like the command line's, which the run never pumps.
    bool pumping = true;
    // A first bitmap whose output fills the large buffer several times.
    bool large = false;
};

void PrintTo(const FillingDiskCase& c, std::ostream* out) {
    *out << c.name;
}

const FillingDiskCase kFillingDiskCases[] = {
    {"HeaderColor", true, true},
    {"HeaderMono", true, false},
    {"BinaryColor", false, true},
    {"BinaryMono", false, false},
    {"HeaderColorUnpumped", true, true, false},
    {"HeaderMonoUnpumped", true, false, false},
    {"BinaryColorUnpumped", false, true, false},
    {"BinaryMonoUnpumped", false, false, false},
    {"HeaderColorLarge", true, true, true, true},
    {"BinaryMonoLarge", false, false, true, true},
    {"HeaderColorLargeUnpumped", true, true, false, true},
    {"BinaryMonoLargeUnpumped", false, false, false, true},
};

// For each event of a complete run, the number of output bytes the run has
// produced before it, worked out from the complete output and from where the
// stages write: the prolog after the output's log line, a comment block after
// "number of colors" (the first bitmap's, with the array's declaration, once
// its pixels are read), a bitmap's data after "writing output file...", and
// the rest at the close.
std::vector<std::size_t> ProducedBefore(const std::vector<std::string>& events,
                                        const std::string& output, bool header, bool color) {
    std::vector<std::size_t> produced;
    std::size_t done = 0;
    std::size_t pixels = 0;
    bool declared = false;
    // The end of the first line from `done` on that `isLast` accepts.
    auto throughLine = [&](auto isLast) {
        for (std::size_t from = done, end = 0;
             (end = output.find("\r\n", from)) != std::string::npos; from = end + 2) {
            if (isLast(output.substr(from, end - from))) {
                return end + 2;
            }
        }
        ADD_FAILURE() << "no such line after byte " << done;
        return output.size();
    };
    for (const std::string& event : events) {
        if (event == "Files closed") {
            done = output.size();
        }
        produced.push_back(done);
        if (event.rfind("total pixel size=", 0) == 0) {
            pixels = std::stoul(event.substr(17));
        }
        if (!header) {
            if (event == "writing output file...") {
                done += pixels * (color ? 3 : 1);
            }
        } else if (event.rfind("Output file:", 0) == 0 && done == 0) {
            done = throughLine([](const std::string& line) { return line == " "; });
        } else if (declared ? event.rfind("number of colors", 0) == 0
                            : event == "reading BMP file...") {
            declared = true;
            done = throughLine(
                [](const std::string& line) { return line.rfind("/* FORMAT", 0) == 0; });
        } else if (event == "writing output file...") {
            done =
                throughLine([](const std::string& line) { return line == "}," || line == "} };"; });
        }
    }
    return produced;
}

class FillingDiskTest : public HardeningTest,
                        public ::testing::WithParamInterface<FillingDiskCase> {
  protected:
    void TearDown() override {
        OutputFile::SetWriteForTesting(nullptr);
        HardeningTest::TearDown();
    }
};

// The disk fills up after every number of bytes in turn, for both kinds of
// device. What the operator sees, the error and the bytes on disk are those
// of 128-byte writes: the run stops before the first event that comes after
// the block the disk cannot take was complete, not when some larger buffer
// fills (a bitmap would be reported converted whose bytes never reached the
// disk) and not when the first byte beyond the room was produced.
TEST_P(FillingDiskTest, StopsWhereWritesOf128BytesWould) {
    const FillingDiskCase& c = GetParam();
    // Bitmaps of several sizes, none larger than the first, and an empty file
    // for a box between them.
    const std::vector<std::string> inputs = {
        // Large: over twice the output's buffer in the mode's bytes.
        folder.Write("c.bmp", BuildBitmap(!c.large   ? PatternBitmap(24, 24)
                                          : c.header ? PatternBitmap(100, 100)
                                                     : PatternBitmap(400, 340))),
        folder.Write("empty.bmp", {}),
        folder.Write("b.bmp", BuildBitmap(PatternBitmap(12, 2))),
        folder.Write("a.bmp", BuildBitmap(PatternBitmap(5, 3))),
    };
    const std::string output = folder / (c.header ? "c.h" : "c.dat");

    RecordingFeedback complete;
    complete.pumping = c.pumping;
    ASSERT_FALSE(Run(inputs, c.header, c.color, complete).ioError);
    const std::string whole = ReadFile(output);
    const std::vector<std::size_t> produced =
        ProducedBefore(complete.events, whole, c.header, c.color);
    ASSERT_EQ(complete.events.back(), "Files closed");
    ASSERT_GT(whole.size(), 4 * OutputFile::kBlockSize);
    if (c.large) {
        ASSERT_GT(whole.size(), 2 * OutputFile::kBufferSize);
    }

    // Rooms spread over the whole output, and on either side of the ends of
    // the first blocks, of every seventh of the first 600 and of those on
    // either side of each multiple of the large buffer.
    std::vector<std::size_t> rooms;
    for (std::size_t room = 0; room <= whole.size() + 1; room += 1 + whole.size() / 60) {
        rooms.push_back(room);
    }
    constexpr std::size_t kBlocksPerBuffer = OutputFile::kBufferSize / OutputFile::kBlockSize;
    for (std::size_t block = 1; block * 128 <= whole.size() + 128; ++block) {
        const std::size_t inBuffer = block % kBlocksPerBuffer;
        if (block <= 3 || (block % 7 == 0 && block <= 600) || inBuffer <= 1 ||
            inBuffer == kBlocksPerBuffer - 1) {
            rooms.insert(rooms.end(), {block * 128 - 1, block * 128, block * 128 + 1});
        }
    }
    rooms.push_back(whole.size());

    OutputFile::SetWriteForTesting(FillingDisk::Write);
    for (const bool partialWrites : {true, false}) {
        for (const std::size_t room : rooms) {
            SCOPED_TRACE(::testing::Message()
                         << "room " << room << (partialWrites ? ", partial writes" : ""));
            std::vector<std::string> events = complete.events;
            std::optional<int> error;
            std::string onDisk = whole;
            if (room < whole.size()) {
                // The first block that does not fit; at the close when the
                // output ends before that block is complete.
                const std::size_t failing = (room / 128 + 1) * 128;
                std::size_t stop = events.size() - 1;
                for (std::size_t i = 0; i < events.size(); ++i) {
                    if (produced[i] >= failing) {
                        stop = i;
                        break;
                    }
                }
                events.resize(stop);
                error = 112;
                onDisk = whole.substr(0, partialWrites ? room : room - room % 128);
            }

            FillingDisk::room = room;
            FillingDisk::partialWrites = partialWrites;
            RecordingFeedback feedback;
            feedback.pumping = c.pumping;
            Result result = Run(inputs, c.header, c.color, feedback);

            EXPECT_EQ(feedback.events, events);
            EXPECT_EQ(result.ioError, error);
            EXPECT_EQ(ReadFile(output), onDisk);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(In, FillingDiskTest, ::testing::ValuesIn(kFillingDiskCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- A failing read ----------------------------------------------------------

// Hands out the file's bytes up to a budget, then fails once with the chosen
// errno; an interrupted read fails only once and then reads on.
struct ReadFault {
    static inline std::size_t budget = 0;
    static inline int error = 0;
    static inline bool failed = false;

#ifdef _WIN32
    static int Read(native::FileHandle file, void* buffer, std::size_t count, std::size_t& got) {
        if (budget > 0) {
            DWORD done = 0;
            if (!::ReadFile(file, buffer, static_cast<DWORD>(std::min(count, budget)), &done,
                            nullptr)) {
                return static_cast<int>(::GetLastError());
            }
            budget -= done;
            got = done;
            return 0;
        }
        failed = true;
        return error;
    }
#else
    static ssize_t Read(int fd, void* buffer, std::size_t count) {
        if (budget > 0 || (failed && error == EINTR)) {
            ssize_t got = ::read(fd, buffer, failed ? count : std::min(count, budget));
            if (got > 0 && !failed) {
                budget -= static_cast<std::size_t>(got);
            }
            return got;
        }
        failed = true;
        errno = error;
        return -1;
    }
#endif
};

// The system's code for a failing device: on Windows the table's own code.
#ifdef _WIN32
constexpr int kDeviceFailure = ERROR_IO_DEVICE;
#else
constexpr int kDeviceFailure = EIO;
#endif

struct ReadFaultCase {
    const char* name;
    std::size_t bytesBeforeFault;
    int error;
    std::optional<int> ioError;
    std::vector<std::string> logAfterFrame;
};

void PrintTo(const ReadFaultCase& c, std::ostream* out) {
    *out << c.name;
}

// A 2 x 2 bitmap: 54 header bytes, then two rows of 8 bytes.
const ReadFaultCase kReadFaultCases[] = {
    // An unreadable first byte is neither an empty file nor a wrong signature.
    {"EioAtTheSignature", 0, kDeviceFailure, 1117, {}},
    // Inside the pixels, with bytes left in the file: never its end.
    {"EioInsideThePixels",
     62,
     kDeviceFailure,
     1117,
     {"resolution x=2", "resolution y=2", "total pixel size=4", "number of colors =24",
      "reading BMP file..."}},
    {"EintrIsRetried", 0, EINTR, std::nullopt, Joined({Converted(2, 2), {"Files closed"}})},
};

class ReadFaultTest : public HardeningTest, public ::testing::WithParamInterface<ReadFaultCase> {};

TEST_P(ReadFaultTest, IsAnIoErrorNeverTheEndOfTheFile) {
    const ReadFaultCase& c = GetParam();
#ifdef _WIN32
    if (c.error == EINTR) {
        GTEST_SKIP() << "a read on Windows is never interrupted by a signal";
    }
#endif
    const std::string input = folder.Write("in.bmp", BuildBitmap(PatternBitmap(2, 2)));
    ReadFault::budget = c.bytesBeforeFault;
    ReadFault::error = c.error;
    ReadFault::failed = false;
    InputFile::SetReadForTesting(ReadFault::Read);

    Result result = Run({input}, false, true);
    InputFile::SetReadForTesting(nullptr);

    EXPECT_TRUE(ReadFault::failed);
    EXPECT_EQ(result.ioError, c.ioError);
    if (c.ioError) {
        EXPECT_EQ(result.ioMessage, "E/A-Fehler 1117");
    }
    EXPECT_EQ(result.log,
              Joined({Frame(input, "Output file:" + folder / "in.dat"), c.logAfterFrame}));

    Result next = Run({input}, false, true);
    EXPECT_EQ(next.log, Joined({Frame(input, "Output file:" + folder / "in.dat"),
                                Converted(2, 2),
                                {"Files closed"}}));
    EXPECT_EQ(ReadFile(folder / "in.dat").size(), 12u);
}

INSTANTIATE_TEST_SUITE_P(Reads, ReadFaultTest, ::testing::ValuesIn(kReadFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Files and folders that vanish -------------------------------------------

// The list was made while the first input still existed.
TEST_F(HardeningTest, InputRemovedBeforeConvertGetsTheEmptyBox) {
    const std::string gone = folder.Write("gone.bmp", BuildBitmap(OnePixel()));
    const std::string kept = folder.Write("kept.bmp", BuildBitmap(OnePixel()));
    std::filesystem::remove(gone);

    Result result = Run({gone, kept}, false, true);

    EXPECT_FALSE(result.ioError);
    EXPECT_EQ(result.log, Joined({Frame(gone, "Output file:" + folder / "gone.dat"),
                                  {kEmptyBox},
                                  Frame(kept, kAppended),
                                  Converted(1, 1),
                                  {"Files closed"}}));
    EXPECT_EQ(ReadFile(folder / "gone.dat"), Bytes({0x12, 0x34, 0x56}));
    EXPECT_EQ(Entries(folder.Path()), (std::vector<std::string>{"gone.dat", "kept.bmp"}));
}

// Removes a folder with everything in it at the first pump, which comes while
// the first input's pixels are read.
class FolderRemover : public RecordingFeedback {
  public:
    explicit FolderRemover(std::filesystem::path folder) : folder_(std::move(folder)) {}
    void PumpMessages() override {
        if (pumps++ == 0) {
            std::filesystem::remove_all(folder_);
        }
    }

  private:
    std::filesystem::path folder_;
};

struct FolderRemovedCase {
    const char* name;
    bool header;
    bool secondInputInTheRemovedFolder;
};

void PrintTo(const FolderRemovedCase& c, std::ostream* out) {
    *out << c.name;
}

const FolderRemovedCase kFolderRemovedCases[] = {
    {"SecondInputElsewhereBinary", false, false},
    {"SecondInputElsewhereHeader", true, false},
    {"SecondInputRemovedToo", true, true},
};

class OutputFolderRemovedTest : public HardeningTest,
                                public ::testing::WithParamInterface<FolderRemovedCase> {};

// The open output outlives its folder: the run writes on and closes without
// an error; only an input that went with the folder is refused.
TEST_P(OutputFolderRemovedTest, TheRunFinishesAndTheNextRunWorks) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows does not remove a folder while a file in it is open";
#endif
    const FolderRemovedCase& c = GetParam();
    const std::filesystem::path removed = folder.Path() / "removed";
    const std::filesystem::path other = folder.Path() / "other";
    std::filesystem::create_directory(removed);
    std::filesystem::create_directory(other);
    const std::string first = folder.Write("removed/first.bmp", BuildBitmap(PatternBitmap(2, 2)));
    const std::string second =
        folder.Write(c.secondInputInTheRemovedFolder ? "removed/second.bmp" : "other/second.bmp",
                     BuildBitmap(OnePixel()));
    const std::string output = (removed / (c.header ? "first.h" : "first.dat")).string();

    FolderRemover feedback(removed);
    Result result = Run({first, second}, c.header, true, feedback);

    EXPECT_FALSE(result.ioError);
    const std::vector<std::string> secondLines =
        c.secondInputInTheRemovedFolder ? std::vector<std::string>{kEmptyBox} : Converted(1, 1);
    EXPECT_EQ(result.log, Joined({Frame(first, "Output file:" + output),
                                  Converted(2, 2),
                                  Frame(second, kAppended),
                                  secondLines,
                                  {"Files closed"}}));
    EXPECT_FALSE(std::filesystem::exists(removed));
    EXPECT_EQ(Entries(folder.Path()), (std::vector<std::string>{"other/"}));
    EXPECT_EQ(Entries(other), c.secondInputInTheRemovedFolder
                                  ? std::vector<std::string>{}
                                  : std::vector<std::string>{"second.bmp"});

    const std::string again = folder.Write("other/again.bmp", BuildBitmap(OnePixel()));
    ExpectTheNextRunWritesIt(again);
}

INSTANTIATE_TEST_SUITE_P(During, OutputFolderRemovedTest, ::testing::ValuesIn(kFolderRemovedCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrin::testing
