// Where a merge takes the bytes of a tile file from. A tile's checksum guards it against damage,
// not against someone who can write a new one with its checksum, so a merge takes only a regular
// file that no user but the one running (or root) can change, in a folder of the same kind.
#ifndef VELMOR_TILES_TILE_FILE_SOURCE_HPP
#define VELMOR_TILES_TILE_FILE_SOURCE_HPP

#include <string>

// The bytes of tile file name, opened without blocking (a FIFO or a device is refused, never
// waited on) and read whole once the file and its folder are known to be trusted: a regular
// file owned by us or root and writable by neither its group nor others, in such a folder (both
// the folder of name and that of the file it leads to, when it is a symbolic link). Throws
// CTileError naming the file and why it is refused.
std::string ReadTrustedTileFile(const std::string& name);

#endif
