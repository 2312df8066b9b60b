#pragma once
#include <string>

namespace vintrel::system {

// The standard streams a program the launcher starts is given, so that it never writes into
// the launcher's own terminal: input from /dev/null; output and errors to the user's journal,
// tagged with `identifier`, where systemd's journal listens, else to /dev/null. The descriptors
// are the caller's until this object goes (a started program holds its own copies). A stream
// that cannot be opened at all is -1: the program then keeps the launcher's.
class ChildStreams {
public:
    explicit ChildStreams(const std::string& identifier);
    ~ChildStreams();
    ChildStreams(const ChildStreams&) = delete;
    ChildStreams& operator=(const ChildStreams&) = delete;

    int input() const { return input_; }
    int output() const { return output_; }
    int error() const { return error_; }

    // Where the journal takes streams; tests point it elsewhere.
    static void setJournalSocketPathForTesting(std::string path);

private:
    int input_ = -1, output_ = -1, error_ = -1;
};

}  // namespace vintrel::system
