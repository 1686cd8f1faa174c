! Every addressing mode: loads with sign extension, post-increment (also with m = n),
! pre-decrement, displacement, indexed, GBR-relative and PC-relative forms.
! origin 0x06004000
        .text
_start:
        mova    data, r0
        mov     r0, r8          ! r8 = &data
        mov.l   @r8, r1
        mov.w   @r8, r2
        mov.b   @r8, r3
        mov     #4, r0
        mov.b   @(r0, r8), r4   ! 0x80, sign-extended
        mov     r8, r9
        mov.w   @r9+, r5        ! r9 moves on by 2
        mov.l   @(4, r8), r6
        mov.b   @(5, r8), r0
        mov     r0, r7
        mov     r8, r10
        add     #24, r10
        mov.l   r1, @-r10       ! data+20
        mov.w   r2, @-r10       ! data+18
        mov.b   r3, @-r10       ! data+17, r10 = data+17
        mov     r8, r11
        add     #12, r11
        mov     #0x5A, r0
        mov.b   r0, @(1, r11)   ! data+13
        mov     r8, r12
        mov.l   @r12+, r12      ! m = n: the loaded value stays
        ldc     r8, gbr
        mov.l   @(4, gbr), r0   ! data+4
        mov     r0, r13
        mov     #0x77, r0
        mov.b   r0, @(12, gbr)  ! data+12
        mov     #8, r0
        mov.w   r2, @(r0, r11)  ! data+20 high word
        mov.w   wlit, r14       ! sign-extended PC-relative word
done:
        bra     done
        nop
wlit:   .word   0x8001
        .align 2
data:   .long   0x11223344
        .long   0x80FF7F01
        .long   0
        .long   0
        .long   0
        .long   0
