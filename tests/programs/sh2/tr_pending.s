! Accesses that make an interrupt pending end the translation right after them: a store to the
! divider (overflow interrupt) and an LDS.L popping PR from the timer registers (output compare).
! origin 0x06004000
        .text
_start:
        mova    vectors, r0
        ldc     r0, vbr
        mov.l   ipra, r1
        mov.w   prio8, r0
        mov.w   r0, @r1
        mov.l   vcrdiv, r1
        mov     #0x41, r0
        mov.l   r0, @r1
        mov.l   dvcr, r1
        mov     #2, r0
        mov.l   r0, @r1
        mov.l   dvsr, r1
        mov     #0, r0
        mov.l   r0, @r1
        ldc     r0, sr
        mov.l   dvdnt, r1
        mov     #1, r0
        mov.l   r0, @r1         ! the divider's interrupt is pending from here
        add     #1, r5
        ! timer: output compare A at 1, level 5, vector 0x42
        mov.l   iprb, r2
        mov     #0x42, r0
        mov.b   r0, @(7, r2)    ! VCRC low byte
        mov     #0x05, r0
        mov.b   r0, @(0, r2)    ! IPRB high byte
        mov.l   frt, r1
        mov     #0, r0
        mov.b   r0, @(6, r1)    ! TCR: clock / 8
        mov.b   r0, @(4, r1)    ! OCR high (latched)
        mov     #1, r0
        mov.b   r0, @(5, r1)    ! OCRA = 1
        mov     #0, r0
        mov.b   r0, @(2, r1)
        mov.b   r0, @(3, r1)    ! FRC = 0
        mov     #8, r0
        mov.b   r0, @r1         ! TIER: output compare A interrupt
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        mov     r15, r9
        mov     r1, r15
        lds.l   @r15+, pr       ! reads FTCSR: the compare flag rises
        mov     r9, r15
        add     #1, r6
done:
        bra     done
        nop
div_handler:
        mov.l   dvcr, r1
        mov     #2, r0
        mov.l   r0, @r1
        add     #1, r7
        rte
        nop
frt_handler:
        mov.l   frt, r1
        mov     #0, r0
        mov.b   r0, @(1, r1)    ! clear the flags
        add     #1, r8
        mov.l   @(4, r15), r0
        or      #0xF0, r0
        mov.l   r0, @(4, r15)
        rte
        nop
        .align 2
ipra:   .long   0xFFFFFEE2
vcrdiv: .long   0xFFFFFF0C
dvcr:   .long   0xFFFFFF08
dvsr:   .long   0xFFFFFF00
dvdnt:  .long   0xFFFFFF04
frt:    .long   0xFFFFFE10
iprb:   .long   0xFFFFFE60
prio8:  .word   0x8000
        .align 2
vectors:
        .rept 0x41
        .long   0
        .endr
        .long   div_handler
        .long   frt_handler
