! Waits while the word at R1, masked with R2, equals R3: the shape of a wait on a device's status.
! origin 0x06004000
        .text
_start:
        mov.w   @r1, r0
        and     r2, r0
        cmp/eq  r3, r0
        bt      _start
        mov     #1, r4
done:
        bra     done
        nop
