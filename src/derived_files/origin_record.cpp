/*
 * Turns a FastaOrigin into a few lines of text and back. StageOrigin builds the whole record in
 * memory and leaves it synced under a temporary name, WriteOrigin adds the Commit that puts it in
 * place, and ReadOrigin gives nothing unless the fields parse and the fixed words match. Writer
 * and reader must keep the same field order.
 */
#include "derived_files/origin_record.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <sstream>

#include "atomic_file/atomic_file.hpp"
#include "console/console.hpp"
#include "derived_files/trusted_file.hpp"

namespace {

constexpr const char* kMagic = "velmor-origin";
constexpr int kVersion = 1;
// A record is a few lines; anything larger is no record of ours.
constexpr std::size_t kLargestRecord = 1 << 16;

}  // namespace

// Fills in the FASTA side only; the clean stamp keeps its default until a caller sets it.
FastaOrigin OriginOf(const struct stat& status, const std::string& realPath) {
    FastaOrigin origin;
    origin.fasta = velmor::StampOf(status);
    // Escaped, so that a line end in the path cannot break the record into other lines.
    origin.realPath = realPath == "-" ? realPath : velmor::Printable(realPath);
    return origin;
}

std::optional<FastaOrigin> ReadOrigin(const std::string& name, uid_t owner) {
    std::string text;
    if (!ReadTrustedFile(name, owner, kLargestRecord, text)) return std::nullopt;
    std::istringstream in(text);
    std::string magic, fasta, clean, path;
    int version = 0;
    FastaOrigin origin;
    auto identity = [&](velmor::FileStamp& id) {
        return static_cast<bool>(in >> id.device >> id.inode >> id.size >> id.modifiedSeconds >>
                                 id.modifiedNanoseconds);
    };
    // The reads follow the order StageOrigin writes and stop at the first that fails. The words
    // are compared only afterwards, so a record that parses but gives version 2 is refused as
    // well.
    if (!(in >> magic >> version >> fasta) || !identity(origin.fasta) || !(in >> clean) ||
        !identity(origin.clean) || !(in >> path) || magic != kMagic || version != kVersion ||
        fasta != "fasta" || clean != "clean" || path != "path")
        return std::nullopt;
    in.get();  // the blank before the path, which is the rest of the line
    // From "path /data/my file" this takes "/data/my file" whole, where >> would stop at the
    // blank.
    if (!std::getline(in, origin.realPath) || origin.realPath.empty()) return std::nullopt;
    return origin;
}

std::unique_ptr<velmor::AtomicFile> StageOrigin(const std::string& name, const FastaOrigin& origin,
                                                mode_t mode) {
    std::ostringstream text;
    auto identity = [&](const char* what, const velmor::FileStamp& id) {
        text << what << " " << id.device << " " << id.inode << " " << id.size << " "
             << id.modifiedSeconds << " " << id.modifiedNanoseconds << "\n";
    };
    text << kMagic << " " << kVersion << "\n";
    identity("fasta", origin.fasta);
    identity("clean", origin.clean);
    text << "path " << origin.realPath << "\n";
    auto file = std::make_unique<velmor::AtomicFile>(name);
    // The chain stops at the first failure, so a file that is returned is complete and synced and
    // lacks only its Commit.
    if (!file->Open(mode) || !file->Write(text.str()) || !file->Sync()) return nullptr;
    return file;
}

bool WriteOrigin(const std::string& name, const FastaOrigin& origin, mode_t mode) {
    const std::unique_ptr<velmor::AtomicFile> file = StageOrigin(name, origin, mode);
    return file && file->Commit();
}
