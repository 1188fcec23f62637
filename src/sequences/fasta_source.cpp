// Plain or gzip-compressed FASTA bytes through one reader. A gzip stream that is cut short or
// damaged is a failure of its own, never an early end: a genome silently cut would still give
// a distance.
#include "sequences/fasta_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t kRawBlock = 1 << 16;
constexpr unsigned char kGzipMagic[2] = {0x1f, 0x8b};
// zlib's window bits for the largest window, plus 16: accept the gzip wrapper only.
constexpr int kGzipWindowBits = 15 + 16;

const char* const kReadError = "Error reading fasta file";
const char* const kTruncated = "Truncated gzip data in fasta file";
const char* const kDamaged = "Damaged gzip data in fasta file";

}  // namespace

struct CFastaSource::Inflater {
    z_stream stream{};
    bool ready = false;
    ~Inflater() {
        if (ready) inflateEnd(&stream);
    }
};

CFastaSource::CFastaSource() = default;

CFastaSource::~CFastaSource() { Close(); }

bool CFastaSource::Open(const std::string& name) {
    Close();
    m_problem = nullptr;
    m_started = m_compressed = m_memberEnded = false;
    m_rawBegin = m_rawEnd = 0;
    // Allocated before the cleaner creates its output, so that running short of memory here
    // leaves nothing behind.
    if (!m_raw) m_raw.reset(new unsigned char[kRawBlock]);
    m_status = {};
    if (name.find('\0') != std::string::npos) return false;
    // Without blocking, so that a pipe swapped in for the file does not hold the open; what was
    // opened is judged by its descriptor: a device never ends, a pipe may never end.
    m_fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) return false;
    if (fstat(m_fd, &m_status) != 0 || !(S_ISREG(m_status.st_mode) || S_ISDIR(m_status.st_mode))) {
        Close();
        return false;
    }
    return true;
}

void CFastaSource::Close() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_inflater.reset();
}

bool CFastaSource::Refill() {
    m_rawBegin = m_rawEnd = 0;
    for (;;) {
        const ssize_t got = read(m_fd, m_raw.get(), kRawBlock);
        if (got > 0) {
            m_rawEnd = static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) return false;
        if (errno != EINTR) {
            m_problem = kReadError;
            return false;
        }
    }
}

std::size_t CFastaSource::Read(char* buffer, std::size_t size) {
    if (m_fd < 0 || m_problem != nullptr || size == 0) return 0;
    if (!m_started) {
        m_started = true;
        // The magic needs two bytes; a first read may deliver fewer.
        while (m_rawEnd < sizeof kGzipMagic) {
            const ssize_t got = read(m_fd, m_raw.get() + m_rawEnd, kRawBlock - m_rawEnd);
            if (got == 0) break;
            if (got < 0) {
                if (errno == EINTR) continue;
                m_problem = kReadError;
                return 0;
            }
            m_rawEnd += static_cast<std::size_t>(got);
        }
        m_compressed = m_rawEnd >= sizeof kGzipMagic &&
                       std::memcmp(m_raw.get(), kGzipMagic, sizeof kGzipMagic) == 0;
    }
    return m_compressed ? ReadCompressed(buffer, size) : ReadPlain(buffer, size);
}

std::size_t CFastaSource::ReadPlain(char* buffer, std::size_t size) {
    if (m_rawBegin == m_rawEnd && !Refill()) return 0;
    const std::size_t count = std::min(size, m_rawEnd - m_rawBegin);
    std::memcpy(buffer, m_raw.get() + m_rawBegin, count);
    m_rawBegin += count;
    return count;
}

std::size_t CFastaSource::ReadCompressed(char* buffer, std::size_t size) {
    if (!m_inflater) {
        m_inflater = std::make_unique<Inflater>();
        if (inflateInit2(&m_inflater->stream, kGzipWindowBits) != Z_OK) {
            m_problem = kDamaged;
            return 0;
        }
        m_inflater->ready = true;
    }
    z_stream& zs = m_inflater->stream;
    std::size_t produced = 0;
    while (produced < size) {
        if (m_rawBegin == m_rawEnd && !Refill()) {
            // The file ends: fine between members, a cut stream inside one.
            if (m_problem == nullptr && !m_memberEnded) m_problem = kTruncated;
            break;
        }
        if (m_memberEnded) {
            // More bytes after a member: another member follows (anything else is damage,
            // which inflate reports at its header).
            if (inflateReset(&zs) != Z_OK) {
                m_problem = kDamaged;
                break;
            }
            m_memberEnded = false;
        }
        zs.next_in = m_raw.get() + m_rawBegin;
        zs.avail_in = static_cast<uInt>(m_rawEnd - m_rawBegin);
        zs.next_out = reinterpret_cast<Bytef*>(buffer + produced);
        zs.avail_out = static_cast<uInt>(size - produced);
        const int status = inflate(&zs, Z_NO_FLUSH);
        m_rawBegin = m_rawEnd - zs.avail_in;
        produced = size - zs.avail_out;
        if (status == Z_STREAM_END) {
            m_memberEnded = true;
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            m_problem = kDamaged;
            break;
        }
    }
    if (m_problem != nullptr) return 0;
    return produced;
}
