! Illegal instructions: one standing alone (vector 4) and one in a delay slot (vector 6); the
! handlers count how often they ran in r1 and r2 and keep the pushed PCs in r3 and r4; r10
! counts how many more times to run the first one.
! origin 0x06004000
        .text
_start:
        mova    vectors, r0
        ldc     r0, vbr
        mov     #0, r1
        mov     #0, r2
again:
        .word   0x0000
        dt      r10
        bf      again
        bra     slot_done
        .word   0xFFFF
slot_done:
        nop
done:
        bra     done
        nop
general:
        add     #1, r1
        mov.l   @r15, r3
        add     #2, r3
        mov.l   r3, @r15        ! continue after the illegal word
        add     #-2, r3
        rte
        nop
in_slot:
        add     #1, r2
        mov.l   @r15, r4
        mov.l   done_at, r0
        mov.l   r0, @r15
        rte
        nop
        .align 2
done_at: .long  done
vectors:
        .long   0, 0, 0, 0
        .long   general
        .long   0
        .long   in_slot
