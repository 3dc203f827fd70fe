/* rand_digest: a 64-bit FNV-1a digest of six million rand() values, unseeded and after five srand() seeds.
 * Built once against the C library's rand() and once with src/platform/glibc_rand.c;
 * on glibc the two digests must be equal. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

int main(void)
{
	static const unsigned seeds[] = {0, 1, 2, 12345, 4294967295u};
	uint64_t h = 14695981039346656037ull;
	int k;
	long i;
	for (k = -1; k < 5; ++k) {
		if (k >= 0) srand(seeds[k]);
		for (i = 0; i < 1000000; ++i) {
			h ^= (uint32_t)rand();
			h *= 1099511628211ull;
		}
	}
	printf("%016llx\n", (unsigned long long)h);
	return 0;
}
