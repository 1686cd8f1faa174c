! A loop that only computes in registers and branches back to its start, for good: R1 counts
! passes round 256, R0 moves on only when R1 comes round to 0, so R0 stays the same through long
! runs of passes in which the other registers still change.
! origin 0x06004000
        .text
_start:
        mov     #0, r0
        mov     #0, r1
loop:
        add     #1, r1
        extu.b  r1, r1
        tst     r1, r1
        movt    r2
        add     r2, r0
        bra     loop
        nop
