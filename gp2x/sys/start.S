/* start.S: the process's first instruction. Linux lays argc, then argv's
 * pointers and a NULL, then the environment's and a NULL, on the stack. */
    .text
    .arm
    .align 2
    .global _start
    .type _start, %function
_start:
    mov fp, #0              @ the outermost frame, for a debugger's backtrace
    mov lr, #0
    ldr r0, [sp]            @ argc
    add r1, sp, #4          @ argv
    add r2, r1, r0, lsl #2
    add r2, r2, #4          @ the environment, after argv's NULL
    bic sp, sp, #7          @ calls expect an 8-byte aligned stack
    bl gp2x_start           @ never returns
    .size _start, . - _start
