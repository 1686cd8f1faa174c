! A function with 70 calls: its entries are its start and every return point, 71 in all, and
! it is translated as one function however many entries it has.
! origin 0x06004000
        .text
_start:
        bsr     many
        mov     #0, r1
stop:
        bra     stop
        nop
leaf:
        rts
        add     #3, r2
many:
        sts.l   pr, @-r15
        mov     #0, r2
        .rept   70
        bsr     leaf
        add     #1, r1
        .endr
        lds.l   @r15+, pr
        rts
        nop
