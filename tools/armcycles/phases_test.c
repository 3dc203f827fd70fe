/* phases_test: the phase stack on made-up blocks: nesting, returns, tail calls and the table's faults. */
#include "phases.h"

#include <stdio.h>
#include <string.h>

static int failed;
#define CHECK(cond, ...)                                                                                          \
    do {                                                                                                          \
        if (!(cond)) {                                                                                            \
            printf("FAIL %s:%d: ", __FILE__, __LINE__);                                                           \
            printf(__VA_ARGS__);                                                                                  \
            printf("\n");                                                                                         \
            ++failed;                                                                                             \
        }                                                                                                         \
    } while (0)

static const char *write_file(const char *text) {
    static char path[64];
    snprintf(path, sizeof path, "phases_test.txt"); /* in the folder it runs in: the test's own scratch */
    FILE *f = fopen(path, "w");
    fputs(text, f);
    fclose(f);
    return path;
}

int main(void) {
    char err[256];
    static const struct {
        const char *name, *text, *message;
    } bad[] = {
        {"unknown phase", "8000 paint\n", ":1: expected"},
        {"odd address", "8001 flip\n", ":1: expected"},
        {"no address", "flip\n", ":1: expected"},
        {"second line", "# comment\n8000 flip\nzz draw\n", ":3: expected"},
    };
    for (size_t i = 0; i < sizeof bad / sizeof bad[0]; ++i) {
        err[0] = 0;
        CHECK(phases_load(write_file(bad[i].text), err, sizeof err) < 0, "%s: accepted", bad[i].name);
        CHECK(strstr(err, bad[i].message), "%s: message \"%s\"", bad[i].name, err);
    }
    CHECK(phases_load("/nonexistent/phases.txt", err, sizeof err) < 0 && strstr(err, "cannot open"), "missing file");

    /* The calls each block makes: bl at the end, mov lr, pc before an indirect branch, none. */
    const uint32_t bl_block[] = {0xe3a00001, 0xeb000010};              /* mov r0, #1; bl */
    const uint32_t indirect[] = {0xe1a0e00f, 0xe12fff13};              /* mov lr, pc; bx r3 */
    const uint32_t plain[] = {0xe2800001, 0xe12fff1e};                 /* add; bx lr */
    const uint32_t blne[] = {0x1b000004};                              /* blne */
    CHECK(phases_call_return(bl_block, 2, 0x8000) == 0x8008, "bl returns after it");
    CHECK(phases_call_return(indirect, 2, 0x9000) == 0x9008, "mov lr, pc returns after the branch");
    CHECK(phases_call_return(plain, 2, 0xa000) == 0, "no call");
    CHECK(phases_call_return(blne, 1, 0xb000) == 0xb004, "a conditional bl is a call");

    /* A frame: draw at 0x1000, a call to SDL_Flip (0x2000, flip) which calls the sound feed
     * (0x3000, sound) which calls the mixer (0x4000, music), then an idle wait reached by a
     * tail call from the flip, then back to the caller. */
    CHECK(phases_load(write_file("2000 flip\n3000 sound\n4000 music\n5000 idle\n"), err, sizeof err) == 0, "%s", err);
    CHECK(phases_entry(0x3000) == PHASE_SOUND && phases_entry(0x3004) == -1, "entries");
    uint64_t t = 0;
    const uint64_t *tot = phases_totals();
    phases_block(0x1000, -1, 0x1010, t);           /* draws, then calls the flip */
    t += 100;
    phases_block(0x2000, PHASE_FLIP, 0x2010, t);   /* the flip, which calls the feed */
    t += 10;
    phases_block(0x3000, PHASE_SOUND, 0x3010, t);  /* the feed, which calls the mixer */
    t += 5;
    phases_block(0x4000, PHASE_MUSIC, 0, t);
    t += 1000;
    CHECK(phases_block(0x3010, -1, 0, t) == PHASE_MUSIC, "the mixer returns to the feed");
    t += 7;
    CHECK(phases_block(0x2010, -1, 0x2020, t) == PHASE_SOUND, "the feed returns to the flip");
    t += 3;
    phases_block(0x5000, PHASE_IDLE, 0, t);        /* reached by a tail call: pushed with 0x2020 */
    t += 50;
    CHECK(phases_depth() == 2, "flip and idle on the stack, depth %u", phases_depth());
    CHECK(phases_block(0x1010, -1, 0, t) == PHASE_FLIP, "the caller reached again ends the flip");
    CHECK(phases_depth() == 0, "the idle frame left by the tail call is dropped, depth %u", phases_depth());
    t += 20;
    phases_block(0x1020, -1, 0, t);
    CHECK(tot[PHASE_DRAW] == 120, "draw %llu", (unsigned long long)tot[PHASE_DRAW]);
    CHECK(tot[PHASE_FLIP] == 13, "flip %llu", (unsigned long long)tot[PHASE_FLIP]);
    CHECK(tot[PHASE_SOUND] == 12, "sound %llu", (unsigned long long)tot[PHASE_SOUND]);
    CHECK(tot[PHASE_MUSIC] == 1000, "music %llu", (unsigned long long)tot[PHASE_MUSIC]);
    CHECK(tot[PHASE_IDLE] == 50, "idle %llu", (unsigned long long)tot[PHASE_IDLE]);
    /* The show's frame mark: its cycles are its caller's, and a flip inside it is the show's. */
    CHECK(phases_load(write_file("6000 frame\n2000 flip\n"), err, sizeof err) == 0, "%s", err);
    const uint64_t draw_before = tot[PHASE_DRAW];
    phases_block(0x1100, -1, 0x1110, t);
    CHECK(!phases_within(PHASE_FRAME), "no frame yet");
    phases_block(0x6000, PHASE_FRAME, 0x6010, t);  /* the loop's turn, which calls the flip */
    t += 40;
    phases_block(0x2000, PHASE_FLIP, 0, t);
    CHECK(phases_within(PHASE_FRAME) && phases_within(PHASE_FLIP), "a flip inside the frame");
    t += 6;
    CHECK(phases_block(0x6010, -1, 0, t) == PHASE_FLIP, "the flip returns into the frame");
    t += 4;
    CHECK(phases_block(0x1110, -1, 0, t) == PHASE_FRAME, "the frame returns to the loop");
    CHECK(tot[PHASE_DRAW] - draw_before == 44 && tot[PHASE_FRAME] == 0, "the frame's own cycles are draw: %llu",
          (unsigned long long)(tot[PHASE_DRAW] - draw_before));
    printf("phases: %s\n", failed ? "FAILED" : "ok");
    return failed != 0;
}
