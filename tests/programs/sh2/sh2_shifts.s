! Rotates, shifts, byte and word swaps and extensions.
! origin 0x06004000
        .text
_start:
        mov.l   v1, r0
        mov     r0, r1
        rotl    r1
        movt    r2
        mov     r0, r3
        rotr    r3
        clrt
        mov     r0, r4
        rotcl   r4              ! T from bit 31
        mov     r0, r5
        rotcr   r5              ! T (1) enters at the top
        mov     r0, r6
        shar    r6
        mov     r0, r7
        shlr    r7
        mov     r0, r8
        shll    r8
        mov     r0, r9
        shlr16  r9
        mov.l   v2, r10
        swap.b  r10, r11
        swap.w  r10, r12
        extu.b  r10, r13
        mov     #-128, r14
        extu.w  r14, r14
        not     r10, r10
done:
        bra     done
        nop
        .align 2
v1:     .long   0x80000001
v2:     .long   0x12345678
