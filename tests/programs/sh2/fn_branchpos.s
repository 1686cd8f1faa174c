! Functions of a run of straight-line code and then a BRA, the branch at instruction 45 to 50: the
! length limit of a block falls just before, on or just after the branch and its slot. Each branch
! target lies 0x80 bytes into its function, and each function leaves its own mark in r4..r9.
! origin 0x06004000
        .text
_start:
        mov     #0, r1
        mov     #0, r2
        mov     #0, r3
        bsr     f45
        nop
        bsr     f46
        nop
        bsr     f47
        nop
        bsr     f48
        nop
        bsr     f49
        nop
        bsr     f50
        nop
stop:
        bra     stop
        nop

! `count` instructions that are not all alike (a run of one word would count as filler).
        .macro  straight count
        .rept   (\count) / 2
        add     #1, r1
        add     #3, r2
        .endr
        .if     (\count) & 1
        add     #1, r1
        .endif
        .endm

        .macro  branch_at count, mark, reg
        straight \count
        bra     1f
        add     #5, r3
        .org    (. - _start + 0x7F) & ~0x7F
1:      mov     #\mark, \reg
        rts
        add     r3, \reg
        .endm

        .org    0x100
f45:    branch_at 45, 45, r4
        .org    0x200
f46:    branch_at 46, 46, r5
        .org    0x300
f47:    branch_at 47, 47, r6
        .org    0x400
f48:    branch_at 48, 48, r7
        .org    0x500
f49:    branch_at 49, 49, r8
        .org    0x600
f50:    branch_at 50, 50, r9
