// Opening netlists and cutting them into the pieces the reader parses.
#include "netlist_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zentrivox {

NetlistFile openNetlist(const char* path) {
    NetlistFile file(std::fopen(path, "rb"));
    if (!file) return file;
    struct stat info {};
    if (fstat(fileno(file.get()), &info) != 0 || S_ISDIR(info.st_mode)) file.reset();
    return file;
}

NetlistFile openStandardInput() {
    const int copy = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return NetlistFile();
    NetlistFile file(fdopen(copy, "rb"));
    if (!file) close(copy);
    return file;
}

bool readLinePiece(std::FILE* file, LinePiece& piece) {
    int length = 0;
    while (length < kLinePieceLength) {
        int ch = getc_unlocked(file);
        if (ch == EOF) break;
        if (ch == '\r') {
            const int after = getc_unlocked(file);
            if (after == '\n') {
                ch = '\n';
            } else if (after != EOF) {
                ungetc(after, file);
            }
        }
        piece[length++] = static_cast<char>(ch);
        if (ch == '\n') break;
    }
    piece[length] = '\0';
    return length > 0;
}

}  // namespace zentrivox
