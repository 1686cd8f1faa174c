! A function of several blocks, translated as one: a backward branch (the loop) and a forward
! branch to its own entries, a load, and a return through RTS to the stop stub.
! origin 0x06004000
        .text
_start:
        bsr     func
        nop
stop:
        bra     stop
        nop
func:
        mov     #0, r0
        mov     #10, r1
loop:
        add     r1, r0
        cmp/eq  #34, r0
        bt      skip
        add     #1, r2
skip:
        dt      r1
        bf      loop
        mova    lit, r0
        mov.l   @r0, r3
        rts
        nop
        .align 2
lit:    .long   0xCAFEF00D
