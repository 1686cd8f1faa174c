! Guest calls made as host calls: a function calls a routine twice and each call comes back to it.
! origin 0x06004000
        .text
_start:
        bsr     caller
        nop
stop:
        bra     stop
        nop
caller:
        sts.l   pr, @-r15
        mov     #1, r1
        bsr     callee
        add     #1, r1
        add     #10, r1
        bsr     callee
        nop
        add     #100, r1
        lds.l   @r15+, pr
        rts
        nop
callee:
        rts
        add     #2, r1
