! SLEEP waits for an interrupt; the handler keeps the pushed PC in r6 and returns masked.
! origin 0x06004000
        .text
_start:
        mova    vectors, r0
        ldc     r0, vbr
        mov.l   sleep_at, r7
        mov     #0, r0
        ldc     r0, sr
        nop
        sleep
        mov     #1, r8
done:
        bra     done
        nop
handler:
        mov.l   @r15, r6
        mov.l   @(4, r15), r0
        or      #0xF0, r0
        mov.l   r0, @(4, r15)
        rte
        nop
        .align 2
sleep_at: .long _start + 12
vectors:
        .rept 0x40
        .long   0
        .endr
        .long   handler
