// Reading the clean files and making sure of the suffix array files that a pair needs: the
// loading steps shared by the per-pair calculator and the run-level replay of its pair loop.
// Failures print "CPWDistanceCalculator: " and their message on standard output and throw a
// plain character string.
#ifndef VELMOR_ENGINE_DERIVED_FILES_HPP
#define VELMOR_ENGINE_DERIVED_FILES_HPP

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// Reads a clean file whole into a new array; length receives its size.
std::unique_ptr<unsigned char[]> ReadCleanFile(const std::string& name, std::uint32_t& length);

// The suffix array files of a run, each checked against its clean text once per run.
class CSuffixArrayFiles {
  public:
    // Makes sure cleanName + ".array" holds the suffix array of text[0..length-1], building it
    // (with make_sa's messages) when it is missing, of the wrong size or not that suffix array.
    // Returns its entries when read is set or they had to be read anyway, else nothing.
    std::unique_ptr<std::int32_t[]> Ensure(const std::string& cleanName, const unsigned char* text,
                                           std::uint32_t length, bool read);

  private:
    // Which file a name stands for and in what state: device, inode, size and change time.
    struct FileStamp {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t changedSeconds = 0;
        std::int64_t changedNanoseconds = 0;
        bool operator==(const FileStamp& other) const {
            return device == other.device && inode == other.inode && size == other.size &&
                   changedSeconds == other.changedSeconds &&
                   changedNanoseconds == other.changedNanoseconds;
        }
    };
    // The stamp of the named file as it is now; all zero when it cannot be found.
    static FileStamp StampOf(const std::string& name);

    // Files found to hold the suffix array of their clean text in this run, with the state
    // they were in then.
    std::map<std::string, FileStamp> m_checked;
};

#endif
