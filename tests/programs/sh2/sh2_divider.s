! The divider unit. Inputs: r1 divisor, r2 32-bit dividend, r3 control; r8:r9 64-bit dividend.
! Outputs: r4 DVDNT, r5 DVDNTH, r6 DVCR after the 32-bit division; r10 DVDNTL, r11 DVDNTH,
! r12 DVCR, r13 the DVDNTL copy after the 64-bit one.
! origin 0x06004000
        .text
_start:
        mov.l   base, r7
        mov.l   r3, @(8, r7)    ! DVCR
        mov.l   r1, @r7         ! DVSR
        mov.l   r2, @(4, r7)    ! DVDNT: divides
        mov.l   @(4, r7), r4
        mov.l   @(16, r7), r5
        mov.l   @(8, r7), r6
        mov.l   r3, @(8, r7)
        mov.l   r8, @(16, r7)   ! DVDNTH
        mov.l   r9, @(20, r7)   ! DVDNTL: divides
        mov.l   @(20, r7), r10
        mov.l   @(16, r7), r11
        mov.l   @(8, r7), r12
        mov.l   @(28, r7), r13
done:
        bra     done
        nop
        .align 2
base:   .long   0xFFFFFF00
