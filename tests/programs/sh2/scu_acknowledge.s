! The control unit's mask after the master takes one of its interrupts. The program opens the mask
! for VBlank-in only and waits; the test raises VBlank-in. The handler keeps the mask it reads in r4;
! back in the program, r3 holds the mask read after the handler, r6 the mask read after writing it
! again, and r10 counts the handler's runs.
! origin 0x06004000
        .text
_start:
        mova    vectors, r0
        ldc     r0, vbr
        mov.l   ims, r1
        mov.l   vblank_only, r0
        mov.l   r0, @r1
        mov     #0, r10
        mov     #1, r12         ! ready: the test may raise the interrupt
        mov     #0, r0
        ldc     r0, sr
wait:
        tst     r10, r10
        bt      wait
        mov.l   @r1, r3
        mov.l   vblank_only, r0
        mov.l   r0, @r1
        mov.l   @r1, r6
done:
        bra     done
        nop
vblank:
        mov.l   @r1, r4
        add     #1, r10
        rte
        nop
        .align 2
ims:    .long   0x25FE00A0
vblank_only: .long 0x0000FFFE
vectors:
        .rept 0x40
        .long   0
        .endr
        .long   vblank
