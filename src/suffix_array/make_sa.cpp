// Builds the suffix array of a text and stores it as a suffix array file or hands it back.
//
// The file is written under a temporary name in its own directory and renamed into place only
// after every write and the close succeeded, so a reader never finds a short or half-written
// file (a full disk, a killed run), and two processes building the same file at once each
// rename a complete copy. Entries are encoded little-endian by hand, in large blocks, so the
// bytes are the same on every platform.
#include "suffix_array/make_sa.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "suffix_array/construct_suffix_array.hpp"
#include "suffix_array/progress_line.hpp"

namespace {

// Entries encoded per write call.
constexpr std::size_t block_entries = 1 << 16;

// message starts with a line end when it must end the progress text before it; a quiet run
// printed none.
[[noreturn]] void fail(const std::string& message) {
    const bool endsLog = !message.empty() && message[0] == '\n';
    velmor::console::Failure() << (endsLog && velmor::console::Quiet() ? message.substr(1)
                                                                       : message)
                               << std::endl;
    std::exit(1);
}

void refuse_if_too_long(std::uint32_t n) {
    if (n > longest_text) {
        fail("\nmake_sa: a text of " + std::to_string(n) +
             " bytes is too long for a suffix array; the limit is " + std::to_string(longest_text) +
             " bytes");
    }
}

// Sorts the suffixes of text into sa; returns the message of a failed construction, or an empty
// text. The caller reports it once any progress line of the sort is gone from the terminal.
std::string sort_suffixes(const std::vector<unsigned char>& text, std::vector<std::int32_t>& sa,
                          velmor::ProgressLine* progress = nullptr) {
    try {
        construct_suffix_array(text.begin(), text.end(), sa.begin(), sa.end(), progress);
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::string();
}

// Sorts like sort_suffixes; a failure prints its message on a line of its own and ends the
// process.
void build(const std::vector<unsigned char>& text, std::vector<std::int32_t>& sa) {
    const std::string failure = sort_suffixes(text, sa);
    if (!failure.empty()) fail("\n" + failure);
}

// file_name followed by suffix, within the longest name its folder allows: a file whose own
// name is close to that limit lends only the start of it to its temporary file.
std::string temporary_name(const std::string& file_name, const std::string& suffix) {
    const std::size_t slash = file_name.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : file_name.substr(0, slash + 1);
    std::string name = file_name.substr(folder.size());
    long longest = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    if (longest <= 0) longest = 255;
    const auto room = static_cast<std::size_t>(longest);
    if (name.size() + suffix.size() > room && room > suffix.size())
        name.resize(room - suffix.size());
    return folder + name + suffix;
}

// Creates a new file beside file_name for writing and names it in temp_name; -1 on failure. The
// name is unique to this process and call, so concurrent builds never share a temporary file,
// and the file gets the permissions fopen would give it (0666 less the umask).
int create_temporary(const std::string& file_name, std::string& temp_name) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_name = temporary_name(
            file_name, "." + std::to_string(getpid()) + "." + std::to_string(counter++) + ".tmp");
        const int fd = open(temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Writes sa to the stream as 4-byte little-endian records; false on the first failed write.
bool write_records(const std::vector<std::int32_t>& sa, std::FILE* file) {
    std::vector<unsigned char> block(4 * std::min(sa.size(), block_entries));
    for (std::size_t first = 0; first < sa.size(); first += block_entries) {
        const std::size_t count = std::min(block_entries, sa.size() - first);
        unsigned char* out = block.data();
        for (std::size_t i = first; i < first + count; ++i) {
            const auto value = static_cast<std::uint32_t>(sa[i]);
            *out++ = static_cast<unsigned char>(value);
            *out++ = static_cast<unsigned char>(value >> 8);
            *out++ = static_cast<unsigned char>(value >> 16);
            *out++ = static_cast<unsigned char>(value >> 24);
        }
        if (std::fwrite(block.data(), 4, count, file) != count) return false;
    }
    return true;
}

// Stores sa as file_name, replacing any file of that name only once the new one is complete.
void write_file(const std::vector<std::int32_t>& sa, const std::string& file_name) {
    std::string temp_name;
    const int fd = create_temporary(file_name, temp_name);
    if (fd < 0) fail("ERROR: Unable to open text file " + file_name);
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        unlink(temp_name.c_str());
        fail("ERROR: Unable to open text file " + file_name);
    }

    bool ok = write_records(sa, file);
    ok = ok && std::fflush(file) == 0;
    ok = ok && fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(temp_name.c_str(), file_name.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(temp_name.c_str());
        fail("ERROR: Unable to write suffix array file " + file_name + ": " + std::strerror(error));
    }
}

}  // namespace

int make_sa(std::uint32_t n, const unsigned char* text, const char* name) {
    std::ostream& log = velmor::console::Log();
    if (n > longest_text) log << "Constructing suffix array..." << std::flush;
    refuse_if_too_long(n);
    // The text is copied so that the caller's buffer is never touched. Both vectors exist before
    // any progress text, so a failure to allocate them propagates without output.
    std::vector<std::int32_t> sa(n, 0);
    std::string failure;
    {
        const std::vector<unsigned char> copy(text, text + n);
        log << "Constructing suffix array..." << std::flush;
        velmor::ProgressLine progress("Sorting suffixes", n);
        failure = sort_suffixes(copy, sa, progress.Shown() ? &progress : nullptr);
    }
    if (!failure.empty()) fail("\n" + failure);
    const std::string file_name = std::string(name) + ".array";
    log << "Writing to file..." << std::flush;
    write_file(sa, file_name);
    log << "Done." << std::endl;
    return 0;
}

int make_sa(std::uint32_t n, const unsigned char* text, std::uint32_t* out) {
    refuse_if_too_long(n);
    std::vector<std::int32_t> sa(n, 0);
    build(std::vector<unsigned char>(text, text + n), sa);
    std::transform(sa.begin(), sa.end(), out,
                   [](std::int32_t entry) { return static_cast<std::uint32_t>(entry); });
    return 0;
}
