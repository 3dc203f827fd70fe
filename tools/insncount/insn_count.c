/* insn_count: a qemu-user plugin that counts the guest instructions the main thread executes. */
/*
 * Built for the host and loaded with
 *   qemu-arm -plugin insn_count.so PROGRAM...
 * it prints "instructions N" on qemu's log (stderr) when the program ends.
 * Each translated block adds its instruction count when it is entered; a
 * block always runs to its end in user mode (calls and system calls end
 * blocks), so the sum is exact. Only vcpu 0, the main thread, is counted:
 * SDL's helper threads run on wall time.
 *
 * Debian's qemu 7.2 supports plugins but ships neither plugins nor the API
 * header; qemu_plugin_api.h declares the few calls of that API (version 1)
 * that our plugins use, as 7.2 exports them.
 */
#include <inttypes.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "qemu_plugin_api.h"

__attribute__((visibility("default"))) int qemu_plugin_version = 1;

static uint64_t executed;

static void entered(unsigned int vcpu_index, void *insns) {
    if (vcpu_index == 0) executed += (uintptr_t)insns;
}

static void translated(qemu_plugin_id_t id, struct qemu_plugin_tb *tb) {
    (void)id;
    qemu_plugin_register_vcpu_tb_exec_cb(tb, entered, QEMU_PLUGIN_CB_NO_REGS,
                                         (void *)(uintptr_t)qemu_plugin_tb_n_insns(tb));
}

static void finished(qemu_plugin_id_t id, void *unused) {
    (void)id;
    (void)unused;
    char line[64];
    snprintf(line, sizeof line, "instructions %" PRIu64 "\n", executed);
    qemu_plugin_outs(line);
}

__attribute__((visibility("default"))) int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t *info,
                                                               int argc, char **argv) {
    (void)info;
    (void)argc;
    (void)argv;
    qemu_plugin_register_vcpu_tb_trans_cb(id, translated);
    qemu_plugin_register_atexit_cb(id, finished, NULL);
    return 0;
}
