! Calls a small routine seven times for tests that replace it by a rewrite: the routine stores
! r4 + 1 at 0x06070000 and writes r0 and r4 to video RAM, leaving r0 = r4 + 1.
! origin 0x06004000
        .text
        .global _start
_start:
        mov.l   stack, r15
        mov     #7, r8
        mov     #0, r4
loop:
        bsr     routine
        nop
        add     #1, r4
        dt      r8
        bf      loop
done:
        bra     done
        nop

routine:
        mov     r4, r0
        add     #1, r0
        mov.l   result, r1
        mov.l   r0, @r1
        mov.l   video, r2
        mov.l   r0, @r2
        mov.l   r4, @(4,r2)
        rts
        nop
        .align 2
stack:  .long   0x06080000
result: .long   0x06070000
video:  .long   0x25E00000
