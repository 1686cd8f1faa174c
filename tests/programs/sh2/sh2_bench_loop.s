! A mixed loop for the interpreter benchmark: loads, stores, arithmetic, compares and branches.
! Each pass of the outer loop runs 116 instructions in 133 cycles.
! origin 0x06004000
        .text
_start:
        mova    data, r0
        mov     r0, r4
        mov     #0, r3
outer:
        mov     r4, r1
        mov     #16, r6
inner:
        mov.l   @r1+, r2
        add     r2, r3
        mov.l   r3, @(4, r4)
        xor     r3, r5
        cmp/hi  r5, r3
        dt      r6
        bf      inner
        bra     outer
        add     #1, r7
        .align 2
data:
        .rept 20
        .long   0x01020304
        .endr
