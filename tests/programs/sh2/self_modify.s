! Calls a routine three times and rewrites the routine's first instruction after the first call:
! r3 = 1 + 5 + 5 = 11 when the rewritten code runs, 3 when stale code runs.
! origin 0x06004000
        .text
        .global _start
_start:
        mov.l   patch_addr, r1
        mov.w   new_insn, r2
        mov     #0, r3
        mov     #3, r4
loop:
        bsr     target
        nop
        add     r0, r3
        mov.w   r2, @r1
        dt      r4
        bf      loop
done:
        bra     done
        nop
target:
        mov     #1, r0
        rts
        nop
        .align 2
patch_addr:
        .long   target
new_insn:
        mov     #5, r0
