! Interrupt priority and masking. The test sets r14 to the SR value to run with and drives the
! external line and NMI; every handler appends its number to the list that starts at r12 (r13 is its end). The divider's
! overflow requests level 8 with vector 0x41; the external line uses vector 0x40.
! origin 0x06004000
        .text
_start:
        mova    vectors, r0
        ldc     r0, vbr
        mova    list, r0
        mov     r0, r13
        mov     r0, r12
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
        mov.l   dvdnt, r1
        mov     #1, r0
        mov.l   r0, @r1         ! divide by zero: overflow requested
        ldc     r14, sr
        nop
        nop
        nop
done:
        bra     done
        nop
div_handler:
        mov     #1, r0
        mov.b   r0, @r13
        add     #1, r13
        mov.l   dvcr, r1
        mov     #2, r0
        mov.l   r0, @r1         ! clear the overflow flag
        rte
        nop
ext_handler:
        mov     #2, r0
        mov.b   r0, @r13
        add     #1, r13
        mov.l   @(4, r15), r0   ! return with everything masked: the line stays up
        or      #0xF0, r0
        mov.l   r0, @(4, r15)
        rte
        nop
nmi_handler:
        stc     sr, r5
        mov     #3, r0
        mov.b   r0, @r13
        add     #1, r13
        rte
        nop
        .align 2
ipra:   .long   0xFFFFFEE2
vcrdiv: .long   0xFFFFFF0C
dvcr:   .long   0xFFFFFF08
dvsr:   .long   0xFFFFFF00
dvdnt:  .long   0xFFFFFF04
prio8:  .word   0x8000
        .align 2
list:   .long   0, 0
vectors:
        .rept 11
        .long   0
        .endr
        .long   nmi_handler
        .rept 0x40 - 12
        .long   0
        .endr
        .long   ext_handler
        .long   div_handler
