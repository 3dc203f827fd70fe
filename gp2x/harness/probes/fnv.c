/* fnv.c: host tool for the harness test: the 64-bit FNV-1a of each 320x240 16-bit page in a file, one per line. */
#include <inttypes.h>
#include <stdio.h>

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: fnv FILE\n");
        return 2;
    }
    FILE *f = fopen(argv[1], "rb");
    if (!f) {
        perror(argv[1]);
        return 1;
    }
    static unsigned char page[320 * 240 * 2];
    size_t n;
    while ((n = fread(page, 1, sizeof page, f)) > 0) {
        if (n != sizeof page) {
            fprintf(stderr, "%s: ends in a partial page of %zu bytes\n", argv[1], n);
            return 1;
        }
        uint64_t h = 14695981039346656037ull;
        for (size_t i = 0; i < n; ++i) {
            h ^= page[i];
            h *= 1099511628211ull;
        }
        printf("%016" PRIx64 "\n", h);
    }
    fclose(f);
    return 0;
}
