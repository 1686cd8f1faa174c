! Stores and a load through the sound area: out of line, 39 wait cycles each.
! origin 0x06004000
        .text
_start:
        mov.l   snd, r1
        mov     #7, r0
        mov.w   r0, @r1
        add     #1, r0
        mov.l   r0, @(4, r1)
        mov.w   @r1, r2
        add     r2, r0
        bra     done
        nop
done:
        bra     done
        nop
        .align 2
snd:    .long   0x25A00100
