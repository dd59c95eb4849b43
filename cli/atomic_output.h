#pragma once

#include <sys/types.h>

#include <string>

namespace kestrin::cli {

// Keeps a run's output away from its target until the run has ended well:
// the run writes a temporary file in the target's folder, which Commit
// renames onto the target in one step, and Discard removes. A target that
// exists and is not a regular file (a device, a FIFO, a folder) cannot be
// replaced that way and is written in place.
class AtomicOutput {
  public:
    AtomicOutput() = default;
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;
    ~AtomicOutput() { Discard(); }

    // Where the run creates the output known as `target`: a new, empty
    // temporary file; or `target` itself when it is no regular file (see
    // above) or its name cannot be used, so that the creation fails there for
    // the reason it would; or empty, so that the creation fails, when no
    // temporary file can be made beside it.
    std::string CreationPathFor(const std::string& target);

    // Gives the finished temporary file the target's permissions (or those
    // of a new file; POSIX only) and renames it onto the target. A failure is
    // an IoError naming the target; the temporary file is removed then.
    void Commit();

    // Removes the temporary file, if there is one.
    void Discard() noexcept;

    // The temporary file, while there is one.
    const std::string& Temporary() const { return temporary_; }

    // Why CreationPathFor gave an empty path: the system's code.
    int CreationError() const { return creationError_; }

  private:
    std::string target_;       // as the user named it
    std::string destination_;  // the file that is replaced: the target, symbolic links followed
    std::string temporary_;
    bool targetExisted_ = false;
    int creationError_ = 0;
    mode_t targetMode_ = 0;  // POSIX only
};

}  // namespace kestrin::cli
