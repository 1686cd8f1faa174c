! The multiply instructions, results read back through MACH and MACL.
! origin 0x06004000
        .text
_start:
        mov     #-2, r0
        mov     #3, r1
        mul.l   r0, r1
        sts     macl, r2
        muls.w  r0, r1
        sts     macl, r3
        mulu.w  r0, r1
        sts     macl, r4
        dmuls.l r0, r1
        sts     mach, r5
        sts     macl, r6
        dmulu.l r0, r1
        sts     mach, r7
        sts     macl, r8
done:
        bra     done
        nop
