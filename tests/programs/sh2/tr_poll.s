! Polls the byte at R1 until it is nonzero.
! origin 0x06004000
        .text
_start:
        mov.b   @r1, r0
        tst     r0, r0
        bt      _start
        mov     #1, r2
done:
        bra     done
        nop
