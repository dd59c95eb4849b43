// Files that another program holds open and shares with no one: the system
// refuses them with its own code 32, and the run treats them as it treats
// any file it cannot open or create.

#include <windows.h>

#include "hardening_fixture.h"
#include "platform/native_file.h"

namespace kestrin::testing {
namespace {

// Starts kestrin_hold_file on a path and waits until it holds the file; the
// file is let go when this ends.
class HeldByAnotherProgram {
  public:
    explicit HeldByAnotherProgram(const std::string& path) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE childIn = nullptr;
        HANDLE childOut = nullptr;
        ::CreatePipe(&childIn, &toChild_, &inherit, 0);
        ::CreatePipe(&fromChild_, &childOut, &inherit, 0);
        ::SetHandleInformation(toChild_, HANDLE_FLAG_INHERIT, 0);
        ::SetHandleInformation(fromChild_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childIn;
        startup.hStdOutput = childOut;
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        std::string commandLine = std::string("\"") + KESTRIN_HOLD_FILE + "\" \"" + path + "\"";
        started_ = ::CreateProcessA(KESTRIN_HOLD_FILE, commandLine.data(), nullptr, nullptr, TRUE,
                                    0, nullptr, nullptr, &startup, &process_) != 0;
        ::CloseHandle(childIn);
        ::CloseHandle(childOut);
        char answer[16] = {};
        DWORD got = 0;
        ::ReadFile(fromChild_, answer, sizeof answer - 1, &got, nullptr);
        held_ = started_ && std::string(answer, got).rfind("held", 0) == 0;
    }
    ~HeldByAnotherProgram() {
        ::CloseHandle(toChild_);
        if (started_) {
            ::WaitForSingleObject(process_.hProcess, INFINITE);
            ::CloseHandle(process_.hThread);
            ::CloseHandle(process_.hProcess);
        }
        ::CloseHandle(fromChild_);
    }
    HeldByAnotherProgram(const HeldByAnotherProgram&) = delete;
    HeldByAnotherProgram& operator=(const HeldByAnotherProgram&) = delete;

    bool Held() const { return held_; }

  private:
    HANDLE toChild_ = nullptr;
    HANDLE fromChild_ = nullptr;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
    bool held_ = false;
};

TEST_F(HardeningTest, TheSystemRefusesAFileInUseWithItsOwnCode) {
    const std::string path = folder.Write("held.bmp", BuildBitmap(OnePixel()));
    HeldByAnotherProgram holder(path);
    ASSERT_TRUE(holder.Held());

    native::FileHandle file = native::kNoFile;
    std::int64_t size = 0;
    EXPECT_EQ(native::OpenForReading(path, file, size), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(native::CreateForWriting(path, file), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(native::SystemError(ERROR_SHARING_VIOLATION).Message(), "E/A-Fehler 32");
}

TEST_F(HardeningTest, AnInputInUseIsRefusedAsEmptyAndTheRunGoesOn) {
    const std::string held = folder.Write("held.bmp", BuildBitmap(OnePixel()));
    const std::string good = folder.Write("good.bmp", BuildBitmap(OnePixel()));
    HeldByAnotherProgram holder(held);
    ASSERT_TRUE(holder.Held());

    Result result = Run({held, good}, false, true);

    EXPECT_FALSE(result.ioError);
    EXPECT_EQ(result.log, Joined({Frame(held, "Output file:" + folder / "held.dat"),
                                  {kEmptyBox},
                                  Frame(good, kAppended),
                                  Converted(1, 1),
                                  {"Files closed"}}));
    EXPECT_EQ(ReadFile(folder / "held.dat"), Bytes({0x12, 0x34, 0x56}));
}

// The output name held by another program: the creation fails, as for a
// read-only file; what that program holds is left as it was.
TEST_F(HardeningTest, AnOutputInUseIsNotCreated) {
    const std::string good = folder.Write("good.bmp", BuildBitmap(OnePixel()));
    const std::string before = "kept as it was";
    std::ofstream(folder / "good.dat", std::ios::binary) << before;
    std::ofstream(folder / "good.h", std::ios::binary) << before;
    {
        HeldByAnotherProgram binaryHolder(folder / "good.dat");
        HeldByAnotherProgram headerHolder(folder / "good.h");
        ASSERT_TRUE(binaryHolder.Held());
        ASSERT_TRUE(headerHolder.Held());

        ExpectBothOutputsRefused(good);
    }
    EXPECT_EQ(ReadFile(folder / "good.dat"), before);
    EXPECT_EQ(ReadFile(folder / "good.h"), before);

    // Let go, the file is written.
    ExpectTheNextRunWritesIt(good);
}

}  // namespace
}  // namespace kestrin::testing
