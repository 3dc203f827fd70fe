#!/usr/bin/env python3
"""binary.py: what the handheld's CPU and kernel can run, read off the program's disassembly.

    binary.py ELF_DISASSEMBLY

Reads `arm-none-eabi-objdump -d` of the unstripped program and prints one line
per fault, nothing when all is well:
  - an instruction newer than ARMv4T, except in libgcc's unwinder helpers that
    save and restore VFP and iWMMXt registers (soft-float code never reaches them);
  - Thumb code (the program is ARM state throughout);
  - a system call outside the old form's 0x900000-0x9fffff;
  - a reference to the kernel's user helpers at 0xffff0fxx, or to the thread register.
"""
import re
import sys

# Mnemonics (without condition) that ARMv4T lacks: v5 (blx, clz, bkpt, the
# coprocessor "2" forms), v5TE (ldrd, strd, pld, mcrr, mrrc, DSP multiplies and
# saturating adds), v6 and later (exclusives, packing, extends, barriers,
# movw/movt, divides), and every VFP/NEON instruction (v...).
NEWER = re.compile(
    r"^(blx|clz|bkpt|cdp2|ldc2l?|stc2l?|mcr2|mrc2|ldrd|strd|pld|pli|mcrr2?|mrrc2?"
    r"|smla[bt][bt]|smlal[bt][bt]|smlaw[bt]|smul[bt][bt]|smulw[bt]|q(d?add|d?sub)"
    r"|ldrex[bhd]?|strex[bhd]?|clrex|lda|stl|rev|rev16|revsh|rbit|sxt|uxt|sel|ssat|usat|pkh|setend|cps|srs|rfe"
    r"|movw|movt|bfi|bfc|ubfx|sbfx|mls|udiv|sdiv|dmb|dsb|isb|sev|wfe|wfi|yield|nop\.w|v[a-z0-9.]+)$")
CONDITIONS = r"(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?"
# libgcc's unwinder saves and restores coprocessor registers (VFP, iWMMXt)
# only when a frame's unwind table names them, which soft-float ARMv4T code never does.
ALLOWED_FUNCTIONS = re.compile(r"^__gnu_Unwind_(Save|Restore)_(VFP|WMMX)")

def main(path):
    faults = []
    function = "?"
    for line in open(path, encoding="utf-8", errors="replace"):
        head = re.match(r"^[0-9a-f]+ <(.+)>:$", line)
        if head:
            function = head.group(1)
            continue
        if "$t" in line and re.match(r"^[0-9a-f]+ <\$t", line):
            faults.append(f"Thumb code at {line.strip()}")
        ins = re.match(r"^\s+([0-9a-f]+):\s+([0-9a-f]{8}|[0-9a-f]{4}(?: [0-9a-f]{4})?)\s+(\S+)\s*(.*)$", line)
        if not ins:
            continue
        addr, raw, mnemonic, operands = ins.groups()
        if len(raw) != 8:
            faults.append(f"{function}: {addr}: a 16-bit (Thumb) instruction {raw}")
            continue
        # The literal pools: a word holding a user helper's address.
        if mnemonic == ".word" and re.match(r"0xffff0f[0-9a-f]{2}$", operands.strip()):
            faults.append(f"{function}: {addr}: a literal {operands} is a user helper's address")
        if mnemonic.startswith(".") or mnemonic == "<UNDEFINED>":
            continue
        m = mnemonic.lower()
        # "svc" and "mvn" are whole names, not "s"/"m" with a condition.
        plain = m if m in ("svc", "swi", "mvn", "mrc", "mcr") else re.sub(CONDITIONS + r"$", "", m)
        if (NEWER.match(m) or NEWER.match(plain)) and not ALLOWED_FUNCTIONS.match(function):
            faults.append(f"{function}: {addr}: {mnemonic} {operands} is newer than ARMv4T")
        if plain in ("svc", "swi"):
            number = int(operands.split()[0].lstrip("#"), 0)
            if not 0x900000 <= number <= 0x9FFFFF:
                faults.append(f"{function}: {addr}: system call {operands} is not the old form 0x900000+n")
        if re.search(r"0xffff0f[0-9a-f]{2}\b", operands) or (plain == "mvn" and re.search(r"#(61440|0xf000)\b", operands)):
            faults.append(f"{function}: {addr}: {mnemonic} {operands} reaches for the kernel's user helpers")
        if plain in ("mrc", "mcr") and re.search(r"c?r?13, c?r?0, \{?3\}?", operands):
            faults.append(f"{function}: {addr}: {mnemonic} {operands} uses the thread register")
    for line in faults:
        print(line)

if __name__ == "__main__":
    main(sys.argv[1])
