! MAC.W and MAC.L with and without saturation (S bit).
! origin 0x06004000
        .text
_start:
        mov.l   sr_s, r0
        ldc     r0, sr
        ! MAC.W, S set: 0x7FFFFFF0 + 0x100 saturates high
        clrmac
        mov.l   k7ff0, r1
        lds     r1, macl
        mova    w10, r0
        mov     r0, r2
        mov     r0, r3
        mac.w   @r3+, @r2+
        sts     macl, r4
        sts     mach, r5
        ! MAC.W, S set: 0x80000010 - 0x100 saturates low
        clrmac
        mov.l   k8010, r1
        lds     r1, macl
        mova    wm10, r0
        mov     r0, r2
        mova    w10, r0
        mov     r0, r3
        mac.w   @r3+, @r2+
        sts     macl, r6
        sts     mach, r7
        ! MAC.W, S set, in range: 5 + 2 x 3
        clrmac
        mov     #5, r1
        lds     r1, macl
        mova    w2, r0
        mov     r0, r2
        add     #2, r0
        mov     r0, r3
        mac.w   @r3+, @r2+
        sts     macl, r8
        sts     mach, r9
        ! MAC.L, S set: clamps to 48 bits
        mov.l   k7fff, r1
        lds     r1, mach
        mov     #-16, r1
        lds     r1, macl
        mova    l10, r0
        mov     r0, r2
        mov     r0, r3
        mac.l   @r3+, @r2+
        sts     mach, r10
        sts     macl, r11
        ! S clear: the whole 64 bits accumulate
        mov.l   sr_n, r0
        ldc     r0, sr
        mov.l   k7fff, r1
        lds     r1, mach
        mov     #-16, r1
        lds     r1, macl
        mova    w10, r0
        mov     r0, r2
        mov     r0, r3
        mac.w   @r3+, @r2+
        sts     mach, r12
        sts     macl, r13
        mova    l10, r0
        mov     r0, r2
        mov     r0, r3
        mac.l   @r3+, @r2+
        sts     macl, r14
done:
        bra     done
        nop
        .align 2
sr_s:   .long   0xF2
sr_n:   .long   0xF0
k7ff0:  .long   0x7FFFFFF0
k8010:  .long   0x80000010
k7fff:  .long   0x7FFF
l10:    .long   0x10
w10:    .word   0x10
        .word   0
wm10:   .word   0xFFF0
        .word   0
w2:     .word   2
        .word   3
