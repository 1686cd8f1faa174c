! TRAPA enters its vector with SR and the address after it pushed; RTE comes back there.
! origin 0x06004000
        .text
_start:
        mova    vectors, r0
        ldc     r0, vbr
        mov     #0, r5
        trapa   #0x21
        add     #1, r5
done:
        bra     done
        nop
handler:
        mov.l   @r15, r6        ! the pushed PC
        mov.l   @(4, r15), r7   ! the pushed SR
        add     #10, r5
        rte
        nop
        .align 2
vectors:
        .rept 0x21
        .long   0
        .endr
        .long   handler
