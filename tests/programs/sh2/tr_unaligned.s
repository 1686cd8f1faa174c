! Word and long reads of addresses whose low bits are set read the aligned location.
! origin 0x06004000
        .text
_start:
        mova    data, r0
        mov     r0, r1
        add     #3, r1
        mov.l   @r1, r2
        mov.w   @r1, r3
        mov     r1, r4
        add     #-2, r4
        mov.l   @r4, r5
done:
        bra     done
        nop
        .align 2
data:   .long   0x11223344
