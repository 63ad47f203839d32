/* Writes a file's bytes to standard output with as little work as a program can do: the file
   mapped, then written in 1 MiB pieces. What writing a log costs when nothing computes it. */
#include <fcntl.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fputs("usage: write-bytes FILE\n", stderr);
        return 2;
    }
    const int in = open(argv[1], O_RDONLY);
    struct stat status;
    if (in < 0 || fstat(in, &status) != 0) {
        perror(argv[1]);
        return 1;
    }
    const size_t size = (size_t)status.st_size;
    if (size == 0) return 0;
    const char* bytes = mmap(NULL, size, PROT_READ, MAP_PRIVATE, in, 0);
    if (bytes == MAP_FAILED) {
        perror(argv[1]);
        return 1;
    }
    for (size_t done = 0; done < size;) {
        const size_t piece = size - done < (1u << 20) ? size - done : (1u << 20);
        const ssize_t written = write(STDOUT_FILENO, bytes + done, piece);
        if (written < 0) {
            perror("write-bytes");
            return 1;
        }
        done += (size_t)written;
    }
    return 0;
}
