/* armcycles: a qemu-user plugin that counts the cycles an ARM920T (ARM9TDMI core, caches, write buffer, TLBs, SDRAM) spends on the main thread. */
/*
 * Loaded with
 *   qemu-arm -cpu ti925t -plugin armcycles.so,params=arm920t.txt,memory=typical PROGRAM...
 * it prints six lines on qemu's log when the program ends: instructions,
 * cycles, icache-misses, dcache-misses, write-buffer-stall-cycles and
 * tlb-misses. Optional arguments: uncached=START-END (hex or decimal, as many
 * as wanted) adds a range mapped uncached and buffered (the program's own
 * mmap2 of /dev/fb* and /dev/mem are learned, uncached and unbuffered);
 * phases=TABLE,cycles=FILE make the run a timed one (timed.h): the model's
 * cycles become the program's clock, and each flip a line of FILE.
 * symbols=FILE (lines "START SIZE NAME" in hex, as nm -S prints them) with
 * profile=OUT writes the cycles and instructions of each function to OUT.
 *
 * How the time is kept:
 * - Each translated block is decoded once. Its pipeline cost (issue cycles
 *   and load-use interlocks inside the block) is summed then, so running it
 *   costs one callback that adds a constant and looks up its cache lines.
 * - Every load and store calls back with its address: D-cache, D-TLB, write
 *   buffer and memory are modelled there, at the instruction's own time
 *   within the block (the block's start plus the cycles before it).
 * - One clock, `model.cycles`, holds everything; the write buffer and bus
 *   keep absolute times on that clock, so a stall is a wait until a time.
 *
 * What the plugin cannot see, and the rule it takes instead:
 * - Flags: a conditional ALU instruction is counted as executed. A
 *   conditional load or store is charged 1 cycle, and the rest when its
 *   memory callback fires. A conditional branch (or other PC write) that ends
 *   a block is charged taken, and refunded when the next block starts at
 *   its fall-through address.
 * - Register values: a multiply's early termination needs Rs. When the same
 *   block set Rs with a MOV or MVN of a constant, that value decides;
 *   otherwise the plugin reads Rs from qemu's CPU state, once it has found
 *   where qemu keeps the registers (see calibrate()); until then, or if it
 *   never does, `mul_unknown_m` of the memory setting decides.
 * - Interlocks across blocks: a load near a block's end whose result the next
 *   block's first instructions read is counted at that block's start (the
 *   next block's head is its own; a conditional load's tail is not carried).
 */
#include <inttypes.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "phases.h"
#include "timed.h"

#include "../insncount/qemu_plugin_api.h"

/* qemu-arm exports these: guest address A lives at host address guest_base + A, and
   current_cpu is the running CPU's state, whose register file the plugin finds by itself. */
extern uintptr_t guest_base;
extern __thread void *current_cpu;

__attribute__((visibility("default"))) int qemu_plugin_version = 1;

/* ---- parameters ---- */

struct params {
    int bus_ratio, sync, trcd, trp, cas, word_beats, twr, open_rows, walk_reads, mul_unknown_m;
    /* derived, core cycles */
    int burst_word; /* each word of a burst after the first, read or written */
    int walk;       /* a TLB miss's page walk */
};
static struct params P;

/* ---- the model's state: one clock, everything else times on it ---- */

struct model {
    uint64_t cycles, instructions, icache_misses, dcache_misses, wb_stall, tlb_misses;
};
static struct model model;

#define SEGMENTS 8
#define WAYS 64
struct cache {
    uint32_t tag[SEGMENTS][WAYS]; /* line address | VALID | DIRTY_LO | DIRTY_HI */
    uint32_t next[SEGMENTS];      /* round-robin pointer */
    uint32_t last;                /* the line of the last hit, the common case */
};
#define VALID 1u
#define DIRTY_LO 2u
#define DIRTY_HI 4u
static struct cache icache, dcache;
static bool round_robin; /* CP15 c1 bit 14; Linux 2.4's proc-arm920.S leaves it clear */
static uint32_t lfsr = 0xACE1u;

struct tlb {
    uint32_t page[64];
    uint32_t count, next, last;
};
static struct tlb itlb, dtlb;

/* Write buffer: up to 4 addresses and 16 words, each entry done at a time on the clock. */
static uint64_t wb_done[4];
static int wb_words[4];
static int wb_head, wb_count, wb_total_words;
static uint64_t bus_free; /* when the memory bus is next idle */

/* Uncached ranges: the screen, the device registers and the pages mapped through /dev/mem. */
struct range {
    uint32_t start, end;
    bool bufferable;
};
static struct range uncached[64];
static int n_uncached;

/* ---- per-instruction and per-block records, built at translation ---- */

struct insn_rec {
    uint32_t pre;   /* cycles of the block before this instruction issues */
    uint16_t extra; /* charged at its first memory access: a conditional one's cost beyond 1 */
    uint16_t flags;
    /* where this instruction last found its line and page: most accesses find them there again */
    uint32_t *dslot;
    uint32_t tlb_slot;
};
#define F_STORE_MULTI 1u
#define F_LOAD_MULTI 2u

struct tb_rec {
    uint32_t vaddr, end;
    uint32_t base;      /* pipeline cycles, conditional memory instructions at 1 */
    uint32_t n_insns;
    uint32_t refund;    /* cycles given back when a final conditional PC write falls through */
    uint32_t *islot[4]; /* where its first lines were last found in the I-cache */
    uint32_t tlb_slot;
    int phase_entry;      /* timed runs: the phase this block's function is, or -1 */
    uint32_t call_return; /* timed runs: where the call this block makes returns, or 0 */
    struct symbol *symbol; /* the function it lies in, when a profile is asked for */
    /* Loads whose results are still on their way when the block ends, and what the
       next block's first instructions read: an interlock may straddle the two. */
    uint8_t late[16];      /* cycles after the block's end (its final branch not taken) each register is ready */
    uint16_t head_src[3];  /* registers read by its first three instructions */
    uint8_t head_pre[3];   /* cycles into the block each of them issues */
};

/* ---- the profile: cycles by function, from the unstripped program's symbols ---- */

struct symbol {
    uint32_t start, end;
    char name[100];
    uint64_t cycles, instructions;
};
static struct symbol *symbols;
static size_t n_symbols;
static struct symbol outside = {0, 0, "(no symbol)", 0, 0};
static const char *profile_path;
static struct symbol *charged; /* the function the clock has been running for */
static uint64_t charged_since;

static struct symbol *symbol_at(uint32_t a) {
    size_t lo = 0, hi = n_symbols;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (symbols[mid].start <= a) lo = mid + 1;
        else hi = mid;
    }
    return lo && a < symbols[lo - 1].end ? &symbols[lo - 1] : &outside;
}

static const struct tb_rec *prev_tb;
static uint64_t tb_t0;      /* the clock when the current block started */
static uint64_t tb_stall;   /* what its memory accesses have stalled so far */
static uint32_t *dcache_last_slot;
static const struct insn_rec *last_insn;
static int last_entry;      /* write buffer slot of the last store, for STM's later words */
static uint32_t prev_word;  /* the address of the instruction's previous word */
static bool on_burst;       /* that word went to uncached memory the core waits for */

static int multiplier_m(uint32_t rs, bool is_signed);

static int fail(const char *what) {
    fprintf(stderr, "armcycles: %s\n", what);
    return -1;
}

static void add_range(uint32_t start, uint32_t end, bool bufferable) {
    if (n_uncached == (int)(sizeof uncached / sizeof uncached[0]) || end <= start) return;
    uncached[n_uncached++] = (struct range){start, end, bufferable};
}

static const struct range *uncached_at(uint32_t a) {
    for (int i = 0; i < n_uncached; ++i)
        if (a >= uncached[i].start && a < uncached[i].end) return &uncached[i];
    return NULL;
}

/* ---- TLBs: 64 entries, fully associative, round-robin ---- */

static bool tlb_hit(struct tlb *t, uint32_t a, uint32_t *hint) {
    uint32_t page = a >> 12;
    if (*hint < t->count && t->page[*hint] == page) return true;
    if (t->count && t->page[t->last] == page) {
        *hint = t->last;
        return true;
    }
    for (uint32_t i = 0; i < t->count; ++i)
        if (t->page[i] == page) {
            t->last = *hint = i;
            return true;
        }
    uint32_t slot = t->count < 64 ? t->count++ : t->next;
    if (t->count == 64) t->next = (slot + 1) & 63;
    t->page[slot] = page;
    t->last = *hint = slot;
    return false;
}

/* ---- the SDRAM: 4 banks; a row is 2 KB (512 columns of 32 bits), the bank the 2 bits above ---- */

static uint32_t open_row[4]; /* row + 1 of each bank, 0 when none is open */

/* Bus cycles before the access to a can start, leaving its row open if the controller does. */
static int activate(uint32_t a) {
    if (!P.open_rows) return P.trcd; /* closed after every access: every access opens its row */
    uint32_t bank = (a >> 11) & 3, row = (a >> 13) + 1;
    if (open_row[bank] == row) return 0;
    int c = (open_row[bank] ? P.trp : 0) + P.trcd;
    open_row[bank] = row;
    return c;
}

static int read_cost(uint32_t a, int words) {
    return P.sync + P.bus_ratio * (activate(a) + P.cas + words * P.word_beats);
}

/* The first word of a write, alone or a burst's; each further word of a burst costs P.burst_word. */
static int write_cost(uint32_t a) {
    return P.sync + P.bus_ratio * (activate(a) + (P.open_rows ? 0 : P.twr) + P.word_beats);
}

/* ---- the bus ---- */

/* Waits (from time t) until every buffered write has reached memory; returns the time it is free. */
static uint64_t drain(uint64_t t) {
    wb_count = 0;
    wb_total_words = 0;
    return bus_free > t ? bus_free : t;
}

/* A read of `cost` cycles from memory at time t: returns the stall it causes the core. */
static uint64_t memory_read(uint64_t t, int cost, uint64_t after) {
    uint64_t start = drain(t);
    model.wb_stall += start - t;
    bus_free = start + (uint64_t)cost + after;
    return start - t + (uint64_t)cost;
}

static void retire(uint64_t t) {
    while (wb_count && wb_done[wb_head] <= t) {
        wb_total_words -= wb_words[wb_head];
        wb_head = (wb_head + 1) & 3;
        --wb_count;
    }
}

/* A buffered store of one word at time t: returns the core's stall while the buffer is full. */
static uint64_t buffer_store_at(uint64_t t, uint32_t a, bool continues) {
    uint64_t t0 = t;
    retire(t);
    if (continues && wb_count && last_entry == ((wb_head + wb_count - 1) & 3)) {
        /* the next word of a store multiple: the same address entry grows */
        while (wb_total_words == 16 && wb_count > 1) {
            t = wb_done[wb_head];
            retire(t);
        }
        int e = last_entry;
        wb_words[e]++;
        wb_total_words++;
        wb_done[e] += (uint64_t)P.burst_word;
        bus_free = wb_done[e];
        return t - t0;
    }
    while (wb_count == 4 || wb_total_words == 16) {
        t = wb_done[wb_head];
        retire(t);
    }
    int e = (wb_head + wb_count) & 3;
    uint64_t start = bus_free > t ? bus_free : t;
    wb_done[e] = start + (uint64_t)write_cost(a);
    wb_words[e] = 1;
    bus_free = wb_done[e];
    ++wb_count;
    ++wb_total_words;
    last_entry = e;
    return t - t0;
}

/* The same, counting the wait as the write buffer's. */
static uint64_t buffer_store(uint64_t t, uint32_t a, bool continues) {
    uint64_t stall = buffer_store_at(t, a, continues);
    model.wb_stall += stall;
    return stall;
}

/* A word of uncached memory the core waits for: any load, and a store that is not buffered.
   LDM from uncached memory and STM to unbuffered memory run as one sequential burst, so a
   later word in the same burst costs the bus P.burst_word rather than a whole transaction,
   and a word past a 1 KB boundary starts the next burst at once. Either way the core spends
   a cycle of its own on each later word (its issue cycles count one a register), and that
   cycle runs under the bus's; the first word of the instruction waits for the write buffer
   to empty, as any read and any unbuffered write does. */
static uint64_t uncached_word(uint64_t t, uint32_t a, bool store, bool continues, bool after_burst) {
    on_burst = true;
    if (!after_burst) return memory_read(t, store ? write_cost(a) : read_cost(a, 1), 0);
    int cost = continues ? P.burst_word : store ? write_cost(a) : read_cost(a, 1);
    bus_free = (bus_free > t ? bus_free : t) + (uint64_t)cost;
    return cost > 1 ? (uint64_t)cost - 1 : 0;
}

/* ---- caches ---- */

static uint32_t victim(struct cache *c, uint32_t seg) {
    if (round_robin) {
        uint32_t w = c->next[seg];
        c->next[seg] = (w + 1) & (WAYS - 1);
        return w;
    }
    lfsr = (lfsr >> 1) ^ (-(lfsr & 1u) & 0xB400u);
    return lfsr & (WAYS - 1);
}

/* Looks line a up; on a miss fills it and returns the way's old tag (or 0), else returns UINT32_MAX with *slot set. */
static uint32_t *cache_find(struct cache *c, uint32_t line) {
    uint32_t seg = (line >> 5) & (SEGMENTS - 1);
    uint32_t *tags = c->tag[seg];
    for (int w = 0; w < WAYS; ++w)
        if ((tags[w] & ~31u) == line && (tags[w] & VALID)) return &tags[w];
    return NULL;
}

static uint32_t *cache_fill(struct cache *c, uint32_t line, uint32_t *old) {
    uint32_t seg = (line >> 5) & (SEGMENTS - 1);
    uint32_t *slot = &c->tag[seg][victim(c, seg)];
    *old = *slot;
    *slot = line | VALID;
    return slot;
}

/* ---- the guest's registers, for the multiplier's operand ----
 * The API has no register read. qemu keeps r0-r15 as an array inside the CPU
 * state current_cpu points at, at an offset that depends on the build. The
 * first loads and stores of the form [Rn, #imm] tell where: their address less
 * the offset is Rn's value, so the array is where every such sample finds its
 * Rn. Until 8 samples of 3 different Rn agree on one place, and if they never
 * do, multiplies fall back to mul_unknown_m (with a warning).
 */
static long regs_offset = -1;
static bool regs_lost;
static int calib_samples, calib_registered;
static uint32_t calib_rn_seen;
static uint32_t calib_cand[256];
static int calib_n;
#define CALIB_SPAN 8192 /* bytes of CPU state searched (qemu 7.2 keeps r0 at 832; the state is far larger) */

static void regs_give_up(const char *why) {
    regs_lost = true;
    fprintf(stderr, "armcycles: %s; multiplies whose operand the block does not set count mul_unknown_m\n", why);
}

static void calibrate(unsigned int vcpu, qemu_plugin_meminfo_t info, uint64_t vaddr, void *data) {
    (void)info;
    if (vcpu != 0 || regs_offset >= 0 || regs_lost) return;
    uintptr_t packed = (uintptr_t)data;
    uint32_t rn = packed & 15;
    uint32_t base = (uint32_t)vaddr - (uint32_t)(int32_t)((intptr_t)packed >> 4);
    const unsigned char *cpu = current_cpu;
    if (!cpu) return;
    if (!calib_samples) {
        for (uint32_t o = 0; o + 64 <= CALIB_SPAN && calib_n < 256; o += 4) {
            uint32_t v;
            memcpy(&v, cpu + o + 4 * rn, 4);
            if (v == base) calib_cand[calib_n++] = o;
        }
    } else {
        int k = 0;
        for (int i = 0; i < calib_n; ++i) {
            uint32_t v;
            memcpy(&v, cpu + calib_cand[i] + 4 * rn, 4);
            if (v == base) calib_cand[k++] = calib_cand[i];
        }
        calib_n = k;
    }
    ++calib_samples;
    calib_rn_seen |= 1u << rn;
    if (!calib_n) regs_give_up("the register file was not found in qemu's CPU state");
    else if (calib_n == 1 && calib_samples >= 8 && __builtin_popcount(calib_rn_seen) >= 3) regs_offset = calib_cand[0];
}

struct mul_rec {
    uint8_t rs, is_signed, assumed;
};

/* Before a multiply whose Rs the block does not set: the real early termination, against what the block assumed. */
static void multiply(unsigned int vcpu, void *data) {
    if (vcpu != 0 || regs_offset < 0) return;
    const struct mul_rec *m = data;
    uint32_t v;
    memcpy(&v, (const unsigned char *)current_cpu + regs_offset + 4 * m->rs, 4);
    int64_t delta = multiplier_m(v, m->is_signed) - m->assumed;
    model.cycles += (uint64_t)delta;
    tb_stall += (uint64_t)delta;
}

/* ---- callbacks ---- */

static void fetch_lines(struct tb_rec *tb) {
    uint64_t t = model.cycles;
    uint32_t k = 0;
    for (uint32_t line = tb->vaddr & ~31u; line < tb->end; line += 32, ++k) {
        if (line == icache.last) continue;
        if (!tlb_hit(&itlb, line, &tb->tlb_slot)) {
            ++model.tlb_misses;
            t += memory_read(t, P.walk, 0);
        }
        uint32_t *slot = k < 4 ? tb->islot[k] : NULL;
        if (!slot || *slot != (line | VALID)) {
            slot = cache_find(&icache, line);
            if (!slot) {
                uint32_t old;
                slot = cache_fill(&icache, line, &old);
                ++model.icache_misses;
                t += memory_read(t, read_cost(line, 8), 0);
            }
            if (k < 4) tb->islot[k] = slot;
        }
        icache.last = line;
    }
    model.cycles = t;
}

static void block_entered(unsigned int vcpu, void *data) {
    if (vcpu != 0) return;
    struct tb_rec *tb = data;
    uint32_t fell_through = 0;
    if (prev_tb && prev_tb->refund && tb->vaddr == prev_tb->end) {
        model.cycles -= prev_tb->refund;
        fell_through = prev_tb->refund;
    }
    if (prev_tb) {
        /* a taken branch's extra cycles cover part of the wait */
        uint32_t covered = fell_through ? 0 : prev_tb->refund, wait = 0;
        for (int k = 0; k < 3; ++k)
            for (uint32_t m = tb->head_src[k]; m; m &= m - 1) {
                uint32_t late = prev_tb->late[__builtin_ctz(m)];
                if (late > covered + tb->head_pre[k] + wait) wait = late - covered - tb->head_pre[k];
            }
        model.cycles += wait;
    }
    prev_tb = tb;
    if (timed_on()) timed_block(tb->vaddr, tb->phase_entry, tb->call_return, model.cycles);
    if (tb->symbol) {
        if (charged) charged->cycles += model.cycles - charged_since;
        charged = tb->symbol;
        charged_since = model.cycles;
        charged->instructions += tb->n_insns;
    }
    model.instructions += tb->n_insns;
    fetch_lines(tb);
    tb_t0 = model.cycles;
    model.cycles += tb->base;
    tb_stall = 0;
    last_insn = NULL;
}

static void memory_access(unsigned int vcpu, qemu_plugin_meminfo_t info, uint64_t vaddr, void *data) {
    if (vcpu != 0) return;
    struct insn_rec *in = data;
    bool first = in != last_insn;
    last_insn = in;
    if (first && in->extra) model.cycles += in->extra;
    uint32_t a = (uint32_t)vaddr;
    /* the instruction's time: its place in the block, plus what the block has stalled so far */
    uint64_t t = tb_t0 + in->pre + tb_stall;
    uint64_t stall = 0;
    bool store = qemu_plugin_mem_is_store(info);
    /* multi: a later word of a load or store multiple; more: in the same burst as the word
       before, as the ARM920T's bus splits a sequential burst where it crosses a 1 KB boundary */
    bool multi = !first && (in->flags & (F_STORE_MULTI | F_LOAD_MULTI));
    bool more = multi && (a >> 10) == (prev_word >> 10);
    bool after_burst = multi && on_burst;
    prev_word = a;
    on_burst = false;
    if (!tlb_hit(&dtlb, a, &in->tlb_slot)) {
        ++model.tlb_misses;
        stall += memory_read(t, P.walk, 0);
    }
    const struct range *r = n_uncached ? uncached_at(a) : NULL;
    uint32_t line = a & ~31u;
    if (r) {
        if (store && r->bufferable) stall += buffer_store(t + stall, a, more);
        else stall += uncached_word(t + stall, a, store, more, after_burst);
    } else {
        uint32_t *slot = line == dcache.last ? dcache_last_slot
                         : in->dslot && (*in->dslot & ~(DIRTY_LO | DIRTY_HI)) == (line | VALID) ? in->dslot
                                                                                     : cache_find(&dcache, line);
        if (slot) {
            dcache.last = line;
            dcache_last_slot = in->dslot = slot;
            if (store) *slot |= (a & 16) ? DIRTY_HI : DIRTY_LO;
        } else if (store) {
            /* read-allocate: a store miss goes to memory through the write buffer */
            stall += buffer_store(t + stall, a, more);
        } else {
            uint32_t old;
            slot = cache_fill(&dcache, line, &old);
            ++model.dcache_misses;
            int halves = ((old & VALID) && (old & DIRTY_LO)) + ((old & VALID) && (old & DIRTY_HI));
            /* the castout leaves through its own buffer after the fill, keeping the bus busy */
            int fill = read_cost(line, 8);
            int castout = halves ? write_cost(old & ~31u) + (4 * halves - 1) * P.burst_word : 0;
            stall += memory_read(t + stall, fill, (uint64_t)castout);
            dcache.last = line;
            dcache_last_slot = in->dslot = slot;
        }
    }
    model.cycles += stall;
    tb_stall += stall;
}

/* ---- the decoder: the ARM9TDMI's timing per instruction ---- */

static int multiplier_m(uint32_t rs, bool is_signed) {
    uint32_t top8 = rs >> 8, top16 = rs >> 16, top24 = rs >> 24;
    if (top8 == 0 || (is_signed && top8 == 0xFFFFFFu)) return 1;
    if (top16 == 0 || (is_signed && top16 == 0xFFFFu)) return 2;
    if (top24 == 0 || (is_signed && top24 == 0xFFu)) return 3;
    return 4;
}

struct timing {
    int mul_rs;        /* a multiply's Rs when the block does not know it, else -1 */
    bool mul_signed;
    int cost;          /* issue cycles when it executes */
    uint32_t src, dst; /* register masks */
    int latency;       /* cycles after issue before dst is ready (0: at the end of issue) */
    bool memory, pc_write, store_multi, load_multi;
};

static uint32_t rotated_imm(uint32_t insn) {
    uint32_t imm = insn & 0xFF, rot = ((insn >> 8) & 15) * 2;
    return rot ? (imm >> rot) | (imm << (32 - rot)) : imm;
}

static struct timing decode(uint32_t insn, const uint32_t *known_val, uint32_t known) {
    struct timing t = {-1, false, 1, 0, 0, 0, false, false, false, false};
    uint32_t rn = (insn >> 16) & 15, rd = (insn >> 12) & 15, rs = (insn >> 8) & 15, rm = insn & 15;
    uint32_t b = 1u;
    if ((insn >> 28) == 0xF) return t;
    switch ((insn >> 25) & 7) {
    case 0:
        if ((insn & 0x0FFFFFF0u) == 0x012FFF10u) { /* BX */
            t.cost = 3;
            t.src = b << rm;
            t.pc_write = true;
            return t;
        }
        if ((insn & 0x0FC000F0u) == 0x00000090u || (insn & 0x0F8000F0u) == 0x00800090u) { /* multiplies */
            bool is_long = insn & (1u << 23), accumulate = insn & (1u << 21);
            bool is_signed = !is_long || (insn & (1u << 22));
            int m = (known >> rs) & 1 ? multiplier_m(known_val[rs], is_signed) : P.mul_unknown_m;
            if (!((known >> rs) & 1)) {
                t.mul_rs = (int)rs;
                t.mul_signed = is_signed;
            }
            t.cost = (is_long ? 2 : 1) + m;
            t.src = (b << rm) | (b << rs);
            t.dst = b << rn;
            if (is_long) t.dst |= b << rd;
            if (accumulate) t.src |= is_long ? (b << rd) | (b << rn) : b << rd;
            return t;
        }
        if ((insn & 0x0FB00FF0u) == 0x01000090u) { /* SWP, SWPB */
            t.cost = 2;
            t.src = (b << rn) | (b << rm);
            t.dst = b << rd;
            t.latency = (insn & (1u << 22)) ? 4 : 3;
            t.memory = true;
            return t;
        }
        if ((insn & 0x0E000090u) == 0x00000090u) { /* halfword and signed transfers */
            bool load = insn & (1u << 20);
            t.memory = true;
            t.src = b << rn;
            if (!(insn & (1u << 22))) t.src |= b << rm;
            if (!(insn & (1u << 24)) || (insn & (1u << 21))) t.dst |= b << rn;
            if (load) {
                t.dst |= b << rd;
                t.latency = 3;
            } else {
                t.src |= b << rd;
            }
            return t;
        }
        if ((insn & 0x0FB00000u) == 0x01000000u || (insn & 0x0FB00000u) == 0x01200000u) return t; /* MRS, MSR */
        /* fall through: data processing, register operand */
        /* fallthrough */
    case 1: {
        if ((insn & 0x0FB00000u) == 0x03200000u) return t; /* MSR immediate */
        uint32_t op = (insn >> 21) & 15;
        bool imm = insn & (1u << 25);
        if (op != 13 && op != 15) t.src |= b << rn;
        if (!imm) {
            t.src |= b << rm;
            if (insn & (1u << 4)) {
                t.src |= b << rs;
                t.cost = 2;
            }
        }
        if (op < 8 || op > 11) {
            t.dst = b << rd;
            if (rd == 15) {
                t.cost += 2;
                t.pc_write = true;
            }
        }
        return t;
    }
    case 2:
    case 3: {
        bool load = insn & (1u << 20), byte = insn & (1u << 22);
        if ((insn & (1u << 25)) && (insn & (1u << 4))) return t; /* undefined space */
        t.memory = true;
        t.src = b << rn;
        if (insn & (1u << 25)) t.src |= b << rm;
        if (!(insn & (1u << 24)) || (insn & (1u << 21))) t.dst |= b << rn;
        if (load) {
            t.dst |= b << rd;
            t.latency = byte ? 3 : 2;
            if (rd == 15) {
                t.cost = 5;
                t.pc_write = true;
                t.latency = 0;
            }
        } else {
            t.src |= b << rd;
        }
        return t;
    }
    case 4: {
        uint32_t list = insn & 0xFFFF;
        int n = __builtin_popcount(list);
        bool load = insn & (1u << 20);
        t.memory = true;
        t.cost = n < 2 ? 2 : n;
        t.src = b << rn;
        if (insn & (1u << 21)) t.dst |= b << rn;
        if (load) {
            t.dst |= list;
            t.load_multi = true;
            t.latency = t.cost + 1; /* the last register loaded is a cycle late */
            if (list & 0x8000) {
                t.cost += 4;
                t.pc_write = true;
            }
        } else {
            t.src |= list;
            t.store_multi = true;
        }
        return t;
    }
    case 5: /* B, BL */
        t.cost = 3;
        t.pc_write = true;
        if (insn & (1u << 24)) t.dst = b << 14;
        return t;
    case 6: /* LDC, STC: none on this core */
        return t;
    default:
        if ((insn & 0x0F000000u) == 0x0F000000u) t.cost = 3; /* SWI */
        return t;
    }
}

static void translated(qemu_plugin_id_t id, struct qemu_plugin_tb *tb) {
    (void)id;
    size_t n = qemu_plugin_tb_n_insns(tb);
    struct tb_rec *rec = calloc(1, sizeof *rec);
    struct insn_rec *ins = calloc(n ? n : 1, sizeof *ins);
    if (!rec || !ins) {
        fprintf(stderr, "armcycles: out of memory decoding a block\n");
        exit(1);
    }
    rec->vaddr = (uint32_t)qemu_plugin_tb_vaddr(tb);
    rec->n_insns = (uint32_t)n;
    rec->phase_entry = timed_on() ? phases_entry(rec->vaddr) : -1;
    uint64_t ready[16] = {0};
    int producer[16]; /* the conditional load a register waits for, or -1 */
    for (int r = 0; r < 16; ++r) producer[r] = -1;
    uint32_t known = 0, known_val[16] = {0};
    uint64_t t = 0;
    uint32_t end = rec->vaddr;
    for (size_t i = 0; i < n; ++i) {
        struct qemu_plugin_insn *qi = qemu_plugin_tb_get_insn(tb, i);
        uint32_t insn = 0;
        size_t size = qemu_plugin_insn_size(qi);
        memcpy(&insn, qemu_plugin_insn_data(qi), size < 4 ? size : 4);
        const uint32_t call = phases_call_return(&insn, 1, end);
        if (call) rec->call_return = call;
        end += (uint32_t)size;
        struct timing tm = decode(insn, known_val, known);
        bool conditional = (insn >> 28) < 0xE;
        /* A wait on a conditional load's result belongs to that load: charged only if it executes. */
        uint64_t issue = t, issue_all = t;
        int waits_on = -1;
        for (int r = 0; r < 16; ++r) {
            if (!((tm.src >> r) & 1)) continue;
            if (producer[r] < 0 && ready[r] > issue) issue = ready[r];
            if (ready[r] > issue_all) {
                issue_all = ready[r];
                waits_on = producer[r];
            }
        }
        if (issue_all > issue && waits_on >= 0) ins[waits_on].extra += (uint16_t)(issue_all - issue);
        else issue = issue_all;
        uint32_t interlock = (uint32_t)(issue - t);
        ins[i].pre = (uint32_t)issue;
        if (i < 3) {
            rec->head_src[i] = (uint16_t)tm.src;
            rec->head_pre[i] = (uint8_t)(issue < 255 ? issue : 255);
        }
        if (tm.memory && conditional) {
            ins[i].extra = (uint16_t)(tm.cost - 1 + interlock);
            t += 1;
        } else {
            t = issue + (uint64_t)tm.cost;
        }
        for (int r = 0; r < 16; ++r)
            if ((tm.dst >> r) & 1) {
                ready[r] = issue + (uint64_t)(tm.latency ? tm.latency : tm.cost);
                producer[r] = tm.memory && conditional ? (int)i : -1;
            }
        if (tm.store_multi) ins[i].flags |= F_STORE_MULTI;
        if (tm.load_multi) ins[i].flags |= F_LOAD_MULTI;
        /* constants a later multiply may use */
        uint32_t op = (insn >> 21) & 15;
        bool mov_imm = ((insn >> 25) & 7) == 1 && (op == 13 || op == 15) && (insn >> 28) == 0xE;
        known &= ~tm.dst;
        if (mov_imm) {
            uint32_t v = rotated_imm(insn);
            known_val[(insn >> 12) & 15] = op == 15 ? ~v : v;
            known |= 1u << ((insn >> 12) & 15);
        }
        if (tm.memory)
            qemu_plugin_register_vcpu_mem_cb(qi, memory_access, QEMU_PLUGIN_CB_NO_REGS, QEMU_PLUGIN_MEM_RW, &ins[i]);
        if (tm.mul_rs >= 0 && !regs_lost) {
            struct mul_rec *m = malloc(sizeof *m);
            if (!m) {
                fprintf(stderr, "armcycles: out of memory decoding a block\n");
                exit(1);
            }
            *m = (struct mul_rec){(uint8_t)tm.mul_rs, tm.mul_signed, (uint8_t)P.mul_unknown_m};
            qemu_plugin_register_vcpu_insn_exec_cb(qi, multiply, QEMU_PLUGIN_CB_R_REGS, m);
        }
        /* [Rn, #imm] without write-back, Rn neither the PC nor the loaded register: a calibration sample */
        uint32_t crn = (insn >> 16) & 15;
        if (regs_offset < 0 && !regs_lost && calib_registered < 256 && (insn >> 28) == 0xE &&
            (insn & 0x0F200000u) == 0x05000000u && crn != 15 &&
            !((insn & (1u << 20)) && crn == ((insn >> 12) & 15))) {
            int32_t off = (int32_t)(insn & 0xFFF) * ((insn & (1u << 23)) ? 1 : -1);
            ++calib_registered;
            qemu_plugin_register_vcpu_mem_cb(qi, calibrate, QEMU_PLUGIN_CB_R_REGS, QEMU_PLUGIN_MEM_RW,
                                             (void *)(((intptr_t)off << 4) | (intptr_t)crn));
        }
        if (i + 1 == n && conditional && tm.pc_write) rec->refund = (uint32_t)(tm.memory ? 0 : tm.cost - 1);
    }
    rec->base = (uint32_t)t;
    uint64_t end_t = t - rec->refund;
    for (int r = 0; r < 16; ++r)
        if (ready[r] > end_t && producer[r] < 0) rec->late[r] = (uint8_t)(ready[r] - end_t);
    if (profile_path) rec->symbol = symbol_at(rec->vaddr);
    rec->end = end;
    qemu_plugin_register_vcpu_tb_exec_cb(tb, block_entered, QEMU_PLUGIN_CB_NO_REGS, rec);
}

/* ---- uncached ranges learned from the program's own mmap calls ---- */

/* 1: a device whose mapping Linux 2.4 makes uncached and unbuffered (pgprot_noncached): the
   framebuffer, through fbmem.c's fb_mmap as mmsp2fb has no mmap of its own, and /dev/mem past
   the kernel's memory. 0: anything else. */
static int fd_kind[1024];
static int pending_kind;
static uint32_t pending_len;
static int64_t pending_call;

static int path_kind(uint32_t guest_path) {
    if (!guest_path) return 0;
    const char *p = (const char *)(guest_base + guest_path);
    char path[256];
    size_t i = 0;
    for (; i + 1 < sizeof path && p[i]; ++i) path[i] = p[i];
    path[i] = '\0';
    const char *name = strrchr(path, '/');
    name = name ? name + 1 : path;
    if (!strstr(path, "dev/")) return 0;
    return !strncmp(name, "fb", 2) || !strcmp(name, "mem");
}

static void syscall_entered(qemu_plugin_id_t id, unsigned int vcpu, int64_t num, uint64_t a1, uint64_t a2,
                            uint64_t a3, uint64_t a4, uint64_t a5, uint64_t a6, uint64_t a7, uint64_t a8) {
    (void)id, (void)vcpu, (void)a3, (void)a4, (void)a6, (void)a7, (void)a8;
    pending_call = num;
    pending_kind = 0;
    if (num == 5) pending_kind = path_kind((uint32_t)a1); /* open */
    if (num == 192 && a5 < 1024) { /* mmap2 */
        pending_kind = fd_kind[a5];
        pending_len = (uint32_t)a2;
    }
    if (num == 90 && a1) { /* old mmap: its six arguments in guest memory */
        const uint32_t *args = (const uint32_t *)(guest_base + (uint32_t)a1);
        if (args[4] < 1024) pending_kind = fd_kind[args[4]];
        pending_len = args[1];
    }
    if (num == 6 && a1 < 1024) fd_kind[a1] = 0; /* close */
    if (num == 91) { /* munmap: whatever was uncached there is gone */
        uint32_t s = (uint32_t)a1, e = (uint32_t)(a1 + a2);
        for (int i = 0; i < n_uncached; ++i)
            if (uncached[i].start < e && s < uncached[i].end) uncached[i--] = uncached[--n_uncached];
    }
}

static void syscall_returned(qemu_plugin_id_t id, unsigned int vcpu, int64_t num, int64_t ret) {
    (void)id, (void)vcpu;
    if (num != pending_call || !pending_kind) return;
    uint32_t r = (uint32_t)ret;
    if (num == 5 && ret >= 0 && ret < 1024) fd_kind[ret] = pending_kind;
    if ((num == 192 || num == 90) && r < 0xFFFFF000u) add_range(r, r + pending_len, false);
}

/* ---- start and end ---- */

static void finished(qemu_plugin_id_t id, void *unused) {
    (void)id, (void)unused;
    timed_finish(model.cycles);
    char out[512];
    snprintf(out, sizeof out,
             "instructions %" PRIu64 "\ncycles %" PRIu64 "\nicache-misses %" PRIu64 "\ndcache-misses %" PRIu64
             "\nwrite-buffer-stall-cycles %" PRIu64 "\ntlb-misses %" PRIu64 "\n",
             model.instructions, model.cycles, model.icache_misses, model.dcache_misses, model.wb_stall,
             model.tlb_misses);
    qemu_plugin_outs(out);
    if (!profile_path) return;
    if (charged) charged->cycles += model.cycles - charged_since;
    charged = NULL;
    FILE *f = fopen(profile_path, "w");
    if (!f) {
        fprintf(stderr, "armcycles: cannot write the profile %s\n", profile_path);
        return;
    }
    /* heaviest first; selection is fine for the few hundred functions that ran */
    fprintf(f, "# cycles instructions function\n");
    for (;;) {
        struct symbol *best = outside.cycles || outside.instructions ? &outside : NULL;
        for (size_t i = 0; i < n_symbols; ++i)
            if ((symbols[i].cycles || symbols[i].instructions) && (!best || symbols[i].cycles > best->cycles))
                best = &symbols[i];
        if (!best) break;
        fprintf(f, "%" PRIu64 " %" PRIu64 " %s\n", best->cycles, best->instructions, best->name);
        best->cycles = best->instructions = 0;
    }
    if (fclose(f)) fprintf(stderr, "armcycles: cannot write the profile %s\n", profile_path);
}

static int by_start(const void *a, const void *b) {
    const struct symbol *x = a, *y = b;
    return x->start < y->start ? -1 : x->start > y->start;
}

/* "START SIZE NAME" lines, hex, as `nm -S` gives them for functions. */
static int load_symbols(const char *path) {
    FILE *f = fopen(path, "r");
    if (!f) {
        fprintf(stderr, "armcycles: cannot open the symbols file %s\n", path);
        return -1;
    }
    size_t cap = 0;
    char line[512];
    while (fgets(line, sizeof line, f)) {
        unsigned long start, size;
        char name[100];
        if (sscanf(line, "%lx %lx %99s", &start, &size, name) != 3) {
            fprintf(stderr, "armcycles: %s: a line is not START SIZE NAME: %s", path, line);
            fclose(f);
            return -1;
        }
        if (n_symbols == cap) {
            cap = cap ? cap * 2 : 1024;
            struct symbol *grown = realloc(symbols, cap * sizeof *symbols);
            if (!grown) {
                fclose(f);
                return fail("out of memory reading symbols");
            }
            symbols = grown;
        }
        struct symbol *sym = &symbols[n_symbols++];
        *sym = (struct symbol){(uint32_t)start, (uint32_t)(start + size), "", 0, 0};
        snprintf(sym->name, sizeof sym->name, "%s", name);
    }
    fclose(f);
    if (!n_symbols) return fail("the symbols file holds no function: is the program stripped?");
    qsort(symbols, n_symbols, sizeof *symbols, by_start);
    return 0;
}


static int load_params(const char *path, const char *setting) {
    int column = !strcmp(setting, "fast") ? 0 : !strcmp(setting, "typical") ? 1 : !strcmp(setting, "slow") ? 2 : -1;
    if (column < 0) return fail("memory= must be fast, typical or slow");
    FILE *f = fopen(path, "r");
    if (!f) return fail("cannot open the parameters file (params=PATH)");
    static const char *names[] = {"bus_ratio", "sync",      "trcd",       "trp",          "cas",
                                  "word_beats", "twr", "open_rows", "walk_reads", "mul_unknown_m"};
    int *fields[] = {&P.bus_ratio,  &P.sync, &P.trcd,      &P.trp,        &P.cas,
                     &P.word_beats, &P.twr,  &P.open_rows, &P.walk_reads, &P.mul_unknown_m};
    const size_t n_names = sizeof names / sizeof names[0];
    int found = 0;
    char line[512];
    while (fgets(line, sizeof line, f)) {
        char name[64];
        int v[3];
        if (line[0] == '#' || line[0] == '\n') continue;
        if (sscanf(line, "%63s %d %d %d", name, &v[0], &v[1], &v[2]) != 4) {
            fclose(f);
            fprintf(stderr, "armcycles: %s: a line is not NAME FAST TYPICAL SLOW: %s", path, line);
            return -1;
        }
        size_t k = 0;
        while (k < n_names && strcmp(names[k], name)) ++k;
        if (k == n_names || v[column] < 0 || v[column] > 1000) {
            fclose(f);
            fprintf(stderr, "armcycles: %s: unknown name or value out of range: %s", path, line);
            return -1;
        }
        *fields[k] = v[column];
        found |= 1 << k;
    }
    fclose(f);
    if (found != (1 << n_names) - 1) return fail("the parameters file lacks a setting");
    if (P.mul_unknown_m < 1 || P.mul_unknown_m > 4) return fail("mul_unknown_m must be 1 to 4");
    int r = P.bus_ratio;
    if (P.open_rows > 1) return fail("open_rows must be 0 or 1");
    P.burst_word = r * P.word_beats;
    /* the tables lie elsewhere in memory: each descriptor read opens a row of its own, leaving the others */
    P.walk = P.walk_reads * (P.sync + r * ((P.open_rows ? P.trp : 0) + P.trcd + P.cas + P.word_beats));
    return 0;
}

__attribute__((visibility("default"))) int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t *info,
                                                               int argc, char **argv) {
    (void)info;
    const char *params = NULL, *setting = "typical", *symbols_path = NULL, *phases = NULL, *cycles = NULL;
    for (int i = 0; i < argc; ++i) {
        if (!strncmp(argv[i], "params=", 7)) params = argv[i] + 7;
        else if (!strncmp(argv[i], "memory=", 7)) setting = argv[i] + 7;
        else if (!strncmp(argv[i], "phases=", 7)) phases = argv[i] + 7;
        else if (!strncmp(argv[i], "cycles=", 7)) cycles = argv[i] + 7;
        else if (!strcmp(argv[i], "replacement=round-robin")) round_robin = true;
        else if (!strcmp(argv[i], "replacement=random")) round_robin = false;
        else if (!strncmp(argv[i], "symbols=", 8)) symbols_path = argv[i] + 8;
        else if (!strncmp(argv[i], "profile=", 8)) profile_path = argv[i] + 8;
        else if (!strncmp(argv[i], "uncached=", 9)) {
            char *dash;
            unsigned long s = strtoul(argv[i] + 9, &dash, 0), e;
            if (*dash != '-' || (e = strtoul(dash + 1, NULL, 0)) <= s) return fail("uncached= wants START-END");
            add_range((uint32_t)s, (uint32_t)e, true);
        } else {
            fprintf(stderr, "armcycles: unknown argument %s\n", argv[i]);
            return -1;
        }
    }
    if (!params) return fail("params=PATH to arm920t.txt is required");
    if (load_params(params, setting)) return -1;
    if (!phases != !cycles) return fail("a timed run takes both phases=TABLE and cycles=FILE");
    if (phases && timed_start(phases, cycles, setting)) return -1;
    if (!profile_path != !symbols_path) return fail("profile=OUT and symbols=FILE go together");
    if (symbols_path && load_symbols(symbols_path)) return -1;
    icache.last = dcache.last = 1; /* no line: lines are 32-byte aligned */
    qemu_plugin_register_vcpu_tb_trans_cb(id, translated);
    qemu_plugin_register_vcpu_syscall_cb(id, syscall_entered);
    qemu_plugin_register_vcpu_syscall_ret_cb(id, syscall_returned);
    qemu_plugin_register_atexit_cb(id, finished, NULL);
    return 0;
}
