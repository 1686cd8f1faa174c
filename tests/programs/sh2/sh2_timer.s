! The free-running timer: output compare A at 0x10 with clear-on-match raises its interrupt; the
! handler keeps FTCSR in r9 and, from FRC (high byte, then the latched low byte), r10 = 1 when the
! counter had not restarted below OCRA (the exact count depends on when the interrupt is taken).
! origin 0x06004000
        .text
_start:
        mova    vectors, r0
        ldc     r0, vbr
        mov.l   frt, r1
        mov.l   iprb, r2
        mov     #0x42, r0
        mov.b   r0, @(7, r2)    ! VCRC low byte: output compare vector
        mov     #0x03, r0
        mov.b   r0, @(0, r2)    ! IPRB: timer priority 3
        mov     #0, r0
        mov.b   r0, @(6, r1)    ! TCR: clock / 8
        mov.b   r0, @(4, r1)
        mov     #0x10, r0
        mov.b   r0, @(5, r1)    ! OCRA = 0x0010
        mov     #1, r0
        mov.b   r0, @(1, r1)    ! FTCSR: clear the counter on compare match A
        mov     #0, r0
        mov.b   r0, @(2, r1)
        mov.b   r0, @(3, r1)    ! FRC = 0
        mov     #8, r0
        mov.b   r0, @r1         ! TIER: output compare A interrupt
        mov     #0, r9
        ldc     r9, sr
wait:
        tst     r9, r9
        bt      wait
        mov     r15, r2         ! forget the pushed PC and SR: where the wait was cut is timing
        add     #-8, r2
        mov     #0, r0
        mov.l   r0, @r2
        mov.l   r0, @(4, r2)
done:
        bra     done
        nop
handler:
        mov.l   frt, r1
        mov.b   @(1, r1), r0
        extu.b  r0, r9
        mov.b   @(2, r1), r0
        extu.b  r0, r10
        mov.b   @(3, r1), r0
        extu.b  r0, r11
        shll8   r10
        or      r11, r10
        mov     #0x10, r11
        cmp/hs  r11, r10
        movt    r10
        mov     #0, r11
        mov     #1, r0
        mov.b   r0, @(1, r1)    ! clear the flag, keep clear-on-match
        mov.l   @(4, r15), r0
        or      #0xF0, r0
        mov.l   r0, @(4, r15)
        rte
        nop
        .align 2
frt:    .long   0xFFFFFE10
iprb:   .long   0xFFFFFE60
vectors:
        .rept 0x42
        .long   0
        .endr
        .long   handler
