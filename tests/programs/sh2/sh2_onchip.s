! On-chip registers: the timer's byte latch, BCR1, the DMA controller.
! origin 0x06004000
        .text
_start:
        mov.l   tcr, r1
        mov     #2, r0
        mov.b   r0, @r1         ! clock / 128: no tick during this program's first steps
        mov.l   frc, r1
        mov.w   v12ff, r0
        mov.w   r0, @r1         ! two byte writes through the latch
        mov.w   @r1, r2         ! high byte, then the latched low byte
        mov.b   @r1, r3
        mov.w   ocr, r0
        mov.w   @r0, r4         ! OCRA after reset
        mov.l   bcr1, r1
        mov.l   @r1, r5
        ! DMA: 4 words from src to dst, both incrementing
        mov.l   sar0, r1
        mova    src, r0
        mov.l   r0, @r1
        mova    dst, r0
        mov.l   r0, @(4, r1)
        mov     #4, r0
        mov.l   r0, @(8, r1)
        mov.l   chcr, r0
        mov.l   r0, @(12, r1)
        mov.l   dmaor, r1
        mov     #1, r0
        mov.l   r0, @r1         ! starts the transfer
        mov.l   sar0, r1
        mov.l   @(8, r1), r6    ! TCR after the transfer
        mov.l   @(12, r1), r7   ! CHCR with the end flag
        mova    dst, r0
        mov.l   @r0+, r8
        mov.l   @r0, r9
done:
        bra     done
        nop
v12ff:  .word   0x12FF
ocr:    .word   0xFE14
        .align 2
tcr:    .long   0xFFFFFE16
frc:    .long   0xFFFFFE12
bcr1:   .long   0xFFFFFFE0
sar0:   .long   0xFFFFFF80
dmaor:  .long   0xFFFFFFB0
chcr:   .long   0x5401          ! destination +, source +, 16-bit units, enabled
src:    .word   0x1111, 0x2222, 0x3333, 0x4444
dst:    .long   0, 0
