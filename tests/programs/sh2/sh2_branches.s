! Delayed branches and their slots: the slot runs before the target; BT/S and BF/S only delay
! when taken; a BF in a BRA's slot does not branch; a PC-relative access in a slot uses the
! branch target as its base; calls through BSR, JSR and BSRF return through RTS.
! origin 0x06004000
        .text
_start:
        mov     #0, r1
        bsr     sub
        add     #1, r1          ! slot: runs before the call
        mov     r1, r2          ! 1 + 10
        mov     #1, r0
        cmp/eq  #1, r0
        bt/s    t1
        mov     #5, r3          ! slot of a taken BT/S
        mov     #99, r3
t1:
        bf/s    t2              ! not taken: the next instruction is an ordinary one
        mov     #6, r4
        mov     #7, r5
t2:
        clrt
        bra     t3
        bf      never           ! in a slot: does nothing
        mov     #1, r6
never:
        mov     #2, r6
        bra     done
        nop
        .align 2
t3:
        bra     t4
        .word   0xC701          ! mova with displacement 1 in the slot
        nop
        .align 2
t4:
        mov     r0, r7
        mov.l   t4addr, r8
        mov.l   sub2addr, r9
        jsr     @r9
        mov     #3, r10         ! slot
        mov     r10, r11
        mov.l   braf_off, r0
        braf    r0
        mov     #9, r12
after_braf:
        mov     #100, r12
braf_to:
        mov.l   bsrf_off, r0
        bsrf    r0
        nop
bsrf_ret:
        mov     #42, r14
done:
        bra     done
        nop
sub:
        rts
        add     #10, r1
sub2:
        rts
        add     #4, r10
sub3:
        rts
        mov     #13, r13
        .align 2
t4addr:   .long   t4
sub2addr: .long   sub2
braf_off: .long   braf_to - after_braf
bsrf_off: .long   sub3 - bsrf_ret
