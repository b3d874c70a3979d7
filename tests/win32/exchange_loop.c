/* A Linux program for the Windows tests and the race benchmark: exchanges
 * pairs of entries of a folder (renameat2 with RENAME_EXCHANGE, atomically,
 * so each name always exists), one pair after the other, as fast as it
 * can, until a stop file appears. With a folder and a link to somewhere
 * outside, every path through that folder's name leads in and out of the
 * tree in turn.
 *
 * usage: exchange_loop DIRECTORY STOPFILE DONEFILE NAME1 NAME2 [NAME1 NAME2]...
 * A pair one of whose entries has gone (the cleaner removed it) is left
 * from then on. It ends with every other pair as it began and writes the
 * number of exchanges to DONEFILE, or "error: ..." when an exchange fails
 * otherwise. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

static int exchange(const char* a, const char* b)
{
    return (int)syscall(SYS_renameat2, AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE);
}

static void finish(const char* done, const char* text)
{
    char part[4096];
    snprintf(part, sizeof part, "%s.part", done);
    FILE* out = fopen(part, "w");
    if (out == NULL) return;
    fputs(text, out);
    fclose(out);
    rename(part, done);
}

int main(int argc, char** argv)
{
    char text[256];
    unsigned long count = 0;
    if (argc < 6 || (argc - 4) % 2 != 0 || chdir(argv[1]) != 0) {
        finish(argc >= 4 ? argv[3] : "/dev/null", "error: usage or directory\n");
        return 2;
    }
    /* Each pair is exchanged twice a round, so a round ends as it began. */
    char gone[256] = {0};
    while (access(argv[2], F_OK) != 0) {
        for (int round = 0; round < 100; ++round) {
            for (int twice = 0; twice < 2; ++twice) {
                for (int pair = 4; pair + 1 < argc && pair < 256; pair += 2) {
                    if (gone[pair]) continue;
                    if (exchange(argv[pair], argv[pair + 1]) == 0) {
                        ++count;
                    } else if (errno == ENOENT) {
                        gone[pair] = 1;
                    } else {
                        snprintf(text, sizeof text, "error: %s\n", strerror(errno));
                        finish(argv[3], text);
                        return 1;
                    }
                }
            }
        }
    }
    snprintf(text, sizeof text, "%lu\n", count);
    finish(argv[3], text);
    return 0;
}
