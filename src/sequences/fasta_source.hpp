// The bytes of a FASTA file as the cleaner reads them: the file itself, or, when it starts with
// the gzip magic bytes, its decompressed content (every member of a multi-member file in turn,
// as gzip -d gives it). Genomes are mostly downloaded gzipped; reading the compressed bytes as
// letters would give a distance without any sign that something is wrong.
#ifndef VELMOR_SEQUENCES_FASTA_SOURCE_HPP
#define VELMOR_SEQUENCES_FASTA_SOURCE_HPP

#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <string>

class CFastaSource {
  public:
    CFastaSource();
    ~CFastaSource();
    CFastaSource(const CFastaSource&) = delete;
    CFastaSource& operator=(const CFastaSource&) = delete;

    // Opens the named file for reading; false when it cannot be opened or is neither a regular
    // file nor a folder (which opens but fails at reading), as its descriptor shows. Closes any
    // file open before and clears the last problem.
    bool Open(const std::string& name);
    // What fstat reported of the file open (all zero when none).
    const struct stat& Status() const { return m_status; }
    void Close();

    // Reads up to size bytes of FASTA text into buffer. Returns how many; 0 at the end and after
    // any failure, which Problem then names.
    std::size_t Read(char* buffer, std::size_t size);
    // Null while all is well; otherwise what went wrong, as a plain text.
    const char* Problem() const { return m_problem; }
    // Whether the bytes read so far came out of gzip data: they may far exceed the file's size.
    bool Compressed() const { return m_compressed; }

  private:
    // Raw bytes of the file into m_raw; false at its end or on a read error (m_problem set).
    bool Refill();
    std::size_t ReadPlain(char* buffer, std::size_t size);
    std::size_t ReadCompressed(char* buffer, std::size_t size);

    struct Inflater;  // zlib's state, kept out of this header
    int m_fd = -1;
    struct stat m_status {};
    const char* m_problem = nullptr;
    bool m_started = false;                  // the first bytes have been looked at
    bool m_compressed = false;               // the file starts with the gzip magic bytes
    bool m_memberEnded = false;              // the last gzip member read has ended
    std::unique_ptr<unsigned char[]> m_raw;  // bytes read from the file, not yet used
    std::size_t m_rawBegin = 0;
    std::size_t m_rawEnd = 0;
    std::unique_ptr<Inflater> m_inflater;
};

#endif
