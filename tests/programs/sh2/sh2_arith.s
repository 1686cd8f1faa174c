! Carry, overflow and negate-with-carry results, each flag captured with MOVT.
! origin 0x06004000
        .text
_start:
        clrt
        mov     #-1, r0
        mov     #1, r1
        addc    r1, r0          ! r0 = 0, carry out
        movt    r2
        mov     #0, r3
        addc    r3, r3          ! 0 + 0 + T
        mov.l   max, r4
        mov     #1, r5
        addv    r5, r4          ! signed overflow
        movt    r5
        clrt
        mov     #0, r6
        mov     #1, r7
        subc    r7, r6          ! borrow out
        movt    r7
        mov.l   min, r8
        mov     #1, r9
        subv    r9, r8          ! signed overflow
        movt    r9
        sett
        mov     #5, r10
        negc    r10, r10        ! 0 - 5 - 1
        movt    r11
        clrt
        mov     #0, r12
        negc    r12, r12        ! 0 - 0 - 0 leaves T clear
        movt    r13
        mov     #-3, r14
        neg     r14, r14
done:
        bra     done
        nop
        .align 2
max:    .long   0x7FFFFFFF
min:    .long   0x80000000
