! DIV0U/DIV0S/DIV1 sequences computing real quotients.
! Inputs: r8 = unsigned dividend, r9 = 16-bit divisor, r10:r11 = 64-bit dividend, r12 = divisor,
! r13 = signed dividend, r14 = signed divisor.
! origin 0x06004000
        .text
_start:
        ! unsigned 32 / 16: quotient in the low half of r1
        mov     r8, r1
        mov     r9, r0
        shll16  r0
        div0u
        .rept 16
        div1    r0, r1
        .endr
        rotcl   r1
        extu.w  r1, r1
        ! unsigned 64 / 32: quotient r3
        mov     r10, r2
        mov     r11, r3
        div0u
        .rept 32
        rotcl   r3
        div1    r12, r2
        .endr
        rotcl   r3
        ! signed 32 / 32: quotient r5
        mov     r13, r5
        mov     r5, r6
        rotcl   r6
        subc    r4, r4
        mov     #0, r6
        subc    r6, r5
        div0s   r14, r4
        .rept 32
        rotcl   r5
        div1    r14, r4
        .endr
        rotcl   r5
        addc    r6, r5
done:
        bra     done
        nop
